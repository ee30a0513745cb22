// The installer's texts for a person, and the few that are put together from parts.
#include "core/Texts.h"

#include "core/PathText.h"
#include "resources/version.h"

namespace core::text {

// A const at namespace scope is private to its source file unless an extern declaration comes
// first, so these tables link elsewhere only because Texts.h, included above, declares them. The
// size is fixed at kUtilityCount: an extra line does not compile, but a line removed without
// lowering the count leaves a null pointer at the end.
const char* const kUtilityLines[kUtilityCount] = {
    "- Ping Monitor: watches your hosts and tells you when one stops answering",
    "- Trace Route: shows every hop between your computer and a remote host",
    "- Port Scanner: lists the open TCP ports of a computer on your network",
    "- Whois Lookup: finds who holds a domain name or a block of addresses",
    "- DNS Inspector: asks any name server for any kind of record",
    "- Network Neighbourhood: lists the computers and shares of your workgroup",
    "- Bandwidth Meter: measures what your connection really carries",
    "- Traffic Counter: counts the traffic of each protocol on each adapter",
    "- Subnet Calculator: splits address ranges into subnets and masks",
    "- Connection Viewer: shows which programs hold which connections open",
    "- Time Sync: sets your clock from a network time server",
    "- Wake on LAN: switches on remote computers with a magic packet",
    "- HTTP Checker: tests web servers and shows their response headers",
    "- Mail Checker: tests POP3 and SMTP servers with your account settings",
    "- Net Messenger: sends short notes to other computers on your network",
};

// "fifteen" is spelled out here and does not follow kUtilityCount, so change both together.
const char* const kIntroduction =
    "Tarnwick is a suite of fifteen small network utilities for administrators and for everyone who wants "
    "to know what their network is doing. It runs on Windows 7, 8, 10 and 11, needs no extra libraries "
    "and leaves your system settings alone.";

const char* const kTerms =
    "Tarnwick is shareware: you may try it free of charge for 30 days and pass this distribution on to "
    "others as long as it stays complete and unchanged. If you go on using it after the trial, please "
    "register your copy. The software is provided as is, without warranty of any kind; the maker is not "
    "liable for any damage arising from its use.";

const char* const kMaker = "Tarnwick is made by Velmor. Copyright (C) Velmor. All rights reserved.";

// The folder goes in exactly as passed; the question stands on its own line after \r\n.
std::string CreateFolderQuestion(const std::string& folder) {
  return "The directory \"" + folder + "\" does not exist.\r\nCreate it?";
}

std::string FolderNotCreated(const std::string& folder) { return "The directory \"" + folder + "\" could not be created."; }

// The std::string around the first literal is what makes + join text: two plain literals cannot be
// added.
std::string ProgramShortcutDescription() { return std::string("Tarnwick version ") + TARNWICK_VERSION_TEXT; }

// The wording promises that nothing was changed, so it is true only when the check comes before
// the run's first change. Counts are plain digits: 5000 and 1200 give "needs 5000 bytes on this
// drive, 1200 are free".
std::string RoomShortLine(unsigned long long needed, unsigned long long free) {
  return "The setup needs " + std::to_string(needed) + " bytes on this drive, " + std::to_string(free) +
         " are free: nothing was changed.";
}

// Only a count of exactly 1 takes the singular; 0 reads "0 files". The conditional needs its
// parentheses because + binds tighter than ?:. The line stays open after kLineEnd for the result
// word.
std::string ManifestShortLine(std::int32_t count, int found) {
  return "setup.ini lists " + std::to_string(count) + (count == 1 ? " file" : " files") + ", found " +
         std::to_string(found) + kLineEnd;
}

std::string TaskError(const std::string& systemText) { return "Error : " + systemText; }

// \r\r leaves an empty line between the question and its explanation.
std::string UninstallQuestion(const std::string& destination) {
  return "Remove Tarnwick from " + destination +
         " ?\r\rThe files setup installed there and its shortcuts are removed; files you changed, and files and "
         "folders of your own, are kept.";
}

std::string ChecksumFileUnreadable(const std::string& reason) { return "setup.sha256 cannot be read: " + reason; }

// The line number is printed as passed, with no adjustment for counting from zero.
std::string ChecksumFileMalformed(int line, const std::string& problem) {
  return "setup.sha256, line " + std::to_string(line) + ": " + problem;
}

std::string TooLongMessage(std::size_t maxLength) {
  return "The destination path is too long for the files of this setup. Please choose a path of at most " +
         std::to_string(maxLength) + " characters.";
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new DestinationFault here. The same fault needs a case in DestinationReason too.
std::string DestinationMessage(const DestinationCheck& check) {
  switch (check.Fault()) {
    case DestinationFault::None: break;
    case DestinationFault::Empty: return kEmptyDestinationMessage;
    case DestinationFault::NotFull: return kRelativeDestinationMessage;
    case DestinationFault::BadCharacter: return kBadCharacterMessage;
    case DestinationFault::DotFolder: return kDotFolderMessage;
    case DestinationFault::TooLong: return TooLongMessage(check.MaxLength());
    case DestinationFault::Root: return kRootMessage;
  }
  // Reached for None: an accepted destination gives an empty text.
  return std::string();
}

// Unlike the box's text, this one repeats what was typed, passed through PrintableText first. It
// starts in lower case and has no full stop, so it can follow a lead-in. Typing Tarnwick with
// fault NotFull gives: the destination "Tarnwick" is not a full path, then the two accepted forms.
std::string DestinationReason(const DestinationCheck& check) {
  const std::string quoted = "the destination \"" + PrintableText(check.Typed()) + "\"";
  switch (check.Fault()) {
    case DestinationFault::None: break;
    // Leaves out the quoted text, which would show nothing useful between its quotes.
    case DestinationFault::Empty: return "the destination is empty";
    case DestinationFault::NotFull: return quoted + " is not a full path (C:\\... or \\\\server\\share\\...)";
    case DestinationFault::BadCharacter:
      return quoted + " contains a character a folder name cannot hold (\" * ? < > |, a colon or a control character)";
    case DestinationFault::DotFolder: return quoted + " contains a \".\" or \"..\" folder";
    case DestinationFault::TooLong:
      return quoted + " is too long for the files of setup.ini (at most " + std::to_string(check.MaxLength()) +
             " characters with its backslash)";
    case DestinationFault::Root: return quoted + " is the root of a drive or a share, which is never removed";
  }
  return std::string();
}

// Adds the full stop itself, so the problem must be a clause without one, such as those the
// LogFile functions from LogFileOverwritesDistribution on return.
std::string LogFileNotWritten(const std::string& problem) { return "The log file is not written: " + problem + "."; }

// A complete message with the system's text on a second line, not a clause to put inside
// LogFileNotWritten.
std::string LogFileCannotBeWritten(const std::string& path, const std::string& systemText) {
  return "The log file " + path + " cannot be written.\r" + systemText;
}

std::string LogFileOverwritesDistribution(const std::string& path) {
  return "the log file " + path + " would overwrite a file of the distribution";
}

std::string LogFileIsInstalled(const std::string& path) {
  return "the log file " + path + " is a file that setup installs or removes";
}

std::string LogFileIsShortcut(const std::string& path) {
  return "the log file " + path + " is a shortcut that setup makes or removes";
}

// One wording covers a link at the file itself and one at a folder above it, so the text does not
// tell which was found.
std::string LogFileThroughLink(const std::string& path) {
  return "the log file " + path + " is a link, or a folder on its way is one: it would write elsewhere";
}

// Hard links are equal names for the same data, so writing through one changes what the others
// show.
std::string LogFileHasOtherNames(const std::string& path) {
  return "the log file " + path + " has another name as well (a hard link): it would overwrite another file";
}

}  // namespace core::text
