// The paths a start is given, checked once at the edge: the destination, and the log file against the
// distribution and what the run installs or removes.
#pragma once

#include <string>
#include <vector>

#include "core/Destination.h"
#include "core/SetupCodes.h"
#include "platform/Handles.h"
#include "utils/Result.h"
#include "run/SetupManifest.h"

namespace run {

// The destination a run of this mode may use, from what the user typed or /DIR gave: core's one check
// (core::CheckDestination) with the system's full form of the path and the limit the manifest's paths set.
core::DestinationCheck MakeDestination(const std::string& typed, const SetupManifest& manifest, core::RunMode mode);

// What the log file is checked against.
struct LogFileRules {
  std::string sourceDir;  // the distribution, ending with a backslash
  std::string program;    // the running setup.exe
  const SetupManifest* manifest = nullptr;    // the files it names; may be unreadable
  const core::Destination* destination = nullptr;  // where the run installs; null: nothing is installed
  std::vector<std::string> shortcuts;         // the shortcut files the run makes or removes
};

// Why the log file must not be written, or "" when it may: it would overwrite a file of the distribution
// (setup.exe, setup.ini, setup.sha256 or a file the manifest names) or a file that the run installs or
// removes. Paths are compared in their full, long form without regard to case; resolved, when given, is
// the path the system resolved the log to, judged in logPath's place (the message names logPath).
std::string LogFileProblem(const std::string& logPath, const LogFileRules& rules, const std::string& resolved = "");

// The log file opened for writing, or why not. It is opened relative to its folder's handle, made when
// missing, and judged before a byte of it changes: refused when it or a folder on its way is a link (it
// would write elsewhere than it names), when it has another name as well (a hard link: it is another
// file too), when it is the running setup.exe, setup.ini or setup.sha256 by its identity, or by
// LogFileProblem on the path the system resolves it to. A refused file is left as it was (one made for
// it is removed again). An accepted one is emptied.
struct OpenedLog {
  platform::FileHandle file;  // valid when accepted
  utils::SysResult result;    // the system's code when it cannot be opened at all
  std::string problem;        // why it is refused (then result fails too)
};
OpenedLog OpenLogFile(const std::string& logPath, const LogFileRules& rules);

}  // namespace run
