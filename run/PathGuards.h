// The paths a start is given, checked once at the edge: the destination, and the log file against the
// distribution and what the run installs or removes.
#pragma once

#include <string>
#include <vector>

#include "core/Destination.h"
#include "run/SetupManifest.h"

namespace run {

// The destination as every later step takes it: core's text rules, then the system's full form of the
// path (GetFullPathName), ending with a backslash.
core::Destination MakeDestination(const std::string& typed);

// Why a destination cannot be used: as a message box says it to a person, and as the log file's
// "Command line error: " line goes on (shown: the destination as given).
std::string DestinationMessage(const core::Destination& destination, std::size_t maxLength);
std::string DestinationReason(const core::Destination& destination, const std::string& shown, std::size_t maxLength);

// What the log file is checked against. manifest may be null (it could not be read: then only the
// distribution's own files are known); destination may be empty (not usable: nothing is installed).
struct LogFileRules {
  std::string sourceDir;  // the distribution, ending with a backslash
  std::string program;    // the running setup.exe
  const SetupManifest* manifest = nullptr;
  std::string destination;             // ending with a backslash
  std::vector<std::string> shortcuts;  // the shortcut files the run makes or removes
};

// Why the log file must not be written, or "" when it may be: it would overwrite a file of the
// distribution (setup.exe, setup.ini, setup.sha256 or a file the manifest names) or a file that the run
// installs or removes. Paths are compared in their full, long form without regard to case.
std::string LogFileProblem(const std::string& logPath, const LogFileRules& rules);

}  // namespace run
