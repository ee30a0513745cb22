// Process utilities: starting another program and the system's text for an error code.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

#include "core/ProgramStart.h"
#include "utils/Result.h"

namespace utils {

// Starts commandLine (the program is the first token of the line; quote a path with blanks) in
// currentDir (empty: this process's current directory), in a new console when it is a console program,
// with this process's environment and no inherited handles, its first window shown as showCommand
// (SW_...). With wait, returns only after the program has ended. Succeeds when the process was created; a
// failure carries the system's code (ERROR_FILE_NOT_FOUND for a missing program).
SysResult RunProgram(const std::string& commandLine, const std::string& currentDir, bool wait, WORD showCommand);

// The system's message text for an error code, as the system gives it (system texts end with CR LF), at
// most 199 characters: a longer text is cut. A code without a system text gives
// "Unknown error <code> (0x<code in hex>)." rather than an empty text. Never changes GetLastError().
std::string SysErrorText(DWORD code);

// SysErrorText with another limit for the system's text: at most maxLength bytes of it (a double-byte
// character of the ANSI code page is never split, so a cut text may be one byte shorter).
std::string SysErrorText(DWORD code, std::size_t maxLength);

// The kind of this process's access token (elevated, limited or never split); Unknown when the system does
// not tell.
core::Elevation ProcessElevation();

}  // namespace utils
