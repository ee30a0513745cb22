// The paths a start is given, checked once at the edge: the destination, and the log file against the
// distribution and what the run installs or removes.
#include "run/PathGuards.h"

#include "core/PathText.h"
#include "run/InstallRun.h"
#include "utils/Files.h"

namespace run {

namespace {

// True only when something follows the prefix: a text equal to it gives false, so the substr calls
// in LogFileProblem always leave a non-empty relative path.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

core::Destination MakeDestination(const std::string& typed) {
  // The typed text is judged first, so a refused one goes back with its own fault and never
  // reaches the system call. The system's reading is then judged again from the start, because it
  // can differ from what passed here; callers must still test Ok() on the result.
  const core::Destination checked = core::Destination::FromText(typed);
  if (!checked.Ok()) return checked;
  // The system may still read it otherwise (trailing dots and blanks of a name dropped): take its reading.
  return core::Destination::FromText(utils::FullPathName(checked.Path()));
}

// Gives an empty text when there is no fault. maxLength matters only for TooLong and should be the
// limit the destination was checked against, or the message names the wrong number.
std::string DestinationMessage(const core::Destination& destination, std::size_t maxLength) {
  switch (destination.Fault()) {
    case core::DestinationFault::None: break;
    case core::DestinationFault::Empty: return kEmptyDestinationMessage;
    case core::DestinationFault::NotFull: return kRelativeDestinationMessage;
    case core::DestinationFault::BadCharacter:
      return "The destination path cannot contain \" * ? < > | or control characters, nor a colon after the drive.";
    case core::DestinationFault::DotFolder:
      return "The destination path cannot contain \".\" or \"..\" folders. Please type the folder itself, for "
             "example C:\\Program Files\\Tarnwick.";
    case core::DestinationFault::TooLong:
      return "The destination path is too long for the files of this setup. Please choose a path of at most " +
             std::to_string(maxLength) + " characters.";
    case core::DestinationFault::Root: return "The destination cannot be the root of a drive or a network share.";
  }
  return std::string();
}

std::string DestinationReason(const core::Destination& destination, const std::string& shown, std::size_t maxLength) {
  // The text as given may hold a line break, which would split the log line, so it is made
  // printable before being quoted.
  const std::string quoted = "the destination \"" + core::PrintableText(shown) + "\"";
  switch (destination.Fault()) {
    case core::DestinationFault::None: break;
    case core::DestinationFault::Empty: return "the destination is empty";
    case core::DestinationFault::NotFull: return quoted + " is not a full path (C:\\... or \\\\server\\share\\...)";
    case core::DestinationFault::BadCharacter:
      return quoted + " contains a character a folder name cannot hold (\" * ? < > |, a colon or a control character)";
    case core::DestinationFault::DotFolder: return quoted + " contains a \".\" or \"..\" folder";
    case core::DestinationFault::TooLong:
      return quoted + " is too long for the files of setup.ini (at most " + std::to_string(maxLength) +
             " characters with its backslash)";
    // The wording speaks of removal because UsableDestination applies NotRoot only to an
    // uninstall.
    case core::DestinationFault::Root: return quoted + " is the root of a drive or a share, which is never removed";
  }
  return std::string();
}

// The first match decides the reason, with the distribution's own files tested before installed
// files and shortcuts.
std::string LogFileProblem(const std::string& logPath, const LogFileRules& rules) {
  const std::string log = utils::ComparablePath(logPath);
  const std::string source = utils::ComparablePath(rules.sourceDir);
  const std::string shown = core::PrintableText(logPath);
  const std::string distributionFile = "the log file " + shown + " would overwrite a file of the distribution";
  if (!rules.program.empty() && log == utils::ComparablePath(rules.program)) return distributionFile;
  // The closing backslash keeps a sibling folder out: with source D:\SETUP, a log at
  // D:\SETUP2\A.LOG does not match, while D:\SETUP\SETUP.INI leaves SETUP.INI. The literals below
  // are upper case to match the folded path.
  if (StartsWith(log, core::WithTrailingBackslash(source))) {
    const std::string relative = log.substr(core::WithTrailingBackslash(source).size());
    if (relative == "SETUP.INI" || relative == "SETUP.SHA256") return distributionFile;
    if (rules.manifest && rules.manifest->Names(relative)) return distributionFile;
  }
  // Manifest paths are relative, so the same lookup serves below the destination. Names also
  // matches directory items, and passes over refused ones.
  if (!rules.destination.empty() && rules.manifest) {
    const std::string destination = core::WithTrailingBackslash(utils::ComparablePath(rules.destination));
    if (StartsWith(log, destination) && rules.manifest->Names(log.substr(destination.size()))) {
      return "the log file " + shown + " is a file that setup installs or removes";
    }
  }
  // Shortcuts are compared as whole paths, since they need not lie below the source or the
  // destination.
  for (const std::string& shortcut : rules.shortcuts) {
    if (log == utils::ComparablePath(shortcut))
      return "the log file " + shown + " is a shortcut that setup makes or removes";
  }
  return std::string();
}

}  // namespace run
