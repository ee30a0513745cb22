// Process-wide values: the installer's own directory and its command line.
#include "app/Globals.h"

#include <windows.h>

#include <cstdlib>

#include "core/PathText.h"
#include "toolkit/Application.h"

namespace app {

std::string SourceDir;

namespace globals {

void Initialize() { SourceDir = core::DirectoryPart(tk::ModuleFileName()); }

std::string ProgramPath() { return tk::ModuleFileName(); }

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

}  // namespace app
