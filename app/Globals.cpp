// Process-wide values: the installer's own directory and its command line.
#include "app/Globals.h"

#include <windows.h>

#include "core/PathText.h"
#include "core/SetupSwitches.h"
#include "platform/Module.h"

namespace app {

std::string SourceDir;

namespace globals {

void Initialize() { SourceDir = core::DirectoryPart(platform::ModuleFileName()); }

std::string ProgramPath() { return platform::ModuleFileName(); }

std::string CommandLineText() {
  const char* line = ::GetCommandLineA();
  return line ? line : "";
}

void Finalize() { SourceDir.clear(); }

std::vector<std::string> CommandLineArgs() { return core::SplitCommandLine(CommandLineText()); }

}  // namespace globals

}  // namespace app
