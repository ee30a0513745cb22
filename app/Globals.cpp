// Process-wide values: the installer's own directory and its command line.
#include "app/Globals.h"

#include <windows.h>

#include <cstdlib>

#include "core/PathText.h"

std::string SourceDir;

namespace globals {

namespace {

std::string ModuleFileName() {
  // A path may be longer than MAX_PATH: grow until the name fits.
  std::string name(MAX_PATH, '\0');
  for (;;) {
    const DWORD got = ::GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (got == 0) return {};
    if (got < name.size()) {
      name.resize(got);
      return name;
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace

void Initialize() { SourceDir = core::DirectoryPart(ModuleFileName()); }

std::string ProgramPath() { return ModuleFileName(); }

std::string CommandLineText() {
  const char* line = ::GetCommandLineA();
  return line ? line : "";
}

void Finalize() { SourceDir.clear(); }

std::vector<std::string> CommandLineArgs() {
  std::vector<std::string> args;
  for (int i = 1; i < __argc; ++i) args.emplace_back(__argv[i] ? __argv[i] : "");
  return args;
}

}  // namespace globals
