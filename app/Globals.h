// Process-wide values: the installer's own directory and its command line.
#pragma once

#include <string>
#include <vector>

namespace app {

// The directory of the running program file, ending with a backslash: where setup.ini and every file to
// install are taken from. Set once at start, before any window exists; cleared at shutdown.
extern std::string SourceDir;

namespace globals {

// Computes SourceDir from the running module's file name.
void Initialize();
void Finalize();

// The program's arguments after its name, split by core::SplitCommandLine (a backslash before a quote
// is an ordinary character).
std::vector<std::string> CommandLineArgs();

// The command line as the program was given it, and the running program file's full path.
std::string CommandLineText();
std::string ProgramPath();

}  // namespace globals

}  // namespace app
