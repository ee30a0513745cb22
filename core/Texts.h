// Every text the installer shows or writes for a person: the windows' words, the log's lines, the boxes and
// the command line's messages, in one table, so that a wording is found and changed in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Destination.h"

namespace core::text {

// ---- The product ------------------------------------------------------------------------------------
inline constexpr const char* kProduct = "Tarnwick";
// The destination a window starts with when no earlier installation is known, and the example messages
// give.
inline constexpr const char* kDefaultDestination = "C:\\Program Files\\Tarnwick";

// ---- The main window --------------------------------------------------------------------------------
inline constexpr const char* kMainCaption = "Tarnwick Setup";
inline constexpr const char* kUtilitiesHeading = "The suite holds these utilities:";
inline constexpr std::size_t kUtilityCount = 15;
extern const char* const kUtilityLines[kUtilityCount];
extern const char* const kIntroduction;
extern const char* const kTerms;
extern const char* const kMaker;
inline constexpr const char* kDestinationLabel = "Destination Path :";
inline constexpr const char* kInstallButton = "&Install";
inline constexpr const char* kUpdateButton = "&Update";
inline constexpr const char* kExitButton = "&Exit";
// What screen readers call the log and the bar.
inline constexpr const char* kLogName = "Setup log";
inline constexpr const char* kBarName = "Setup progress";
// The destination field's folder dialog: its title, what it says when a typed path is not a full one,
// its question before it makes a folder, and its report when it cannot.
inline constexpr const char* kBrowseTitle = "Select the destination directory";
inline constexpr const char* kFullPathHint = "Please type a full path, such as C:\\Program Files\\Tarnwick.";
std::string CreateFolderQuestion(const std::string& folder);
std::string FolderNotCreated(const std::string& folder);

// ---- The completion dialog --------------------------------------------------------------------------
inline constexpr const char* kCompletionCaption = "Setup complete";
inline constexpr const char* kFinishButton = " &Finish";
inline constexpr const char* kDesktopBox = "Put Tarnwick icon to Desktop";
inline constexpr const char* kGroupBox = "Create Tarnwick program group";
inline constexpr const char* kRunBox = "Run Tarnwick now";

// ---- Shortcuts made after a clean run ---------------------------------------------------------------
inline constexpr const char* kDesktopShortcutDescription = "Tarnwick";
// "Tarnwick version 1.06": the version as the version resource holds it.
std::string ProgramShortcutDescription();
inline constexpr const char* kEnglishHelpDescription = "Tarnwick Help (English)";
inline constexpr const char* kRussianHelpDescription = "Tarnwick Help (Russian)";

// ---- The log ----------------------------------------------------------------------------------------
inline constexpr const char* kCreateFolderLine = "Create sub-dir \"";  // + full path + kQuotedLineEnd
inline constexpr const char* kQuotedLineEnd = "\" .. ";
inline constexpr const char* kCopyFileLine = "copying file ";  // + path + kLineEnd
inline constexpr const char* kRemoveShortcutLine = "Remove shortcut ";
inline constexpr const char* kRemoveFileLine = "Remove file ";
inline constexpr const char* kRemoveFolderLine = "Remove sub-dir \"";
// A folder the run worked in that was moved away or replaced while it went on: its files are not in place.
inline constexpr const char* kCheckFolderLine = "Check sub-dir \"";
inline constexpr const char* kLineEnd = " .. ";
// What a run undoes or finishes of itself, or of one a kill or a crash interrupted: one line per file or
// folder, then one for the whole.
inline constexpr const char* kRestoreFileLine = "Restore file ";
inline constexpr const char* kRemoveTemporaryLine = "Remove temporary file ";
inline constexpr const char* kUndoInterruptedLine = "Undo interrupted setup in \"";
inline constexpr const char* kFinishInterruptedLine = "Finish interrupted setup in \"";
inline constexpr const char* kUndoRunLine = "Undo this setup in \"";
// A file in use whose new bytes wait beside it, or an old file that cannot go yet: Windows carries it out
// when it restarts.
inline constexpr const char* kReplaceAtRestartLine = "Replace at restart ";
inline constexpr const char* kRemoveAtRestartLine = "Remove at restart ";
inline constexpr const char* kDone = "Done";
inline constexpr const char* kNothingRemoved = "Nothing was removed.";
// "setup.ini lists 2 files, found 0 .. ", to which "Error" is appended.
std::string ManifestShortLine(std::int32_t count, int found);
// The line after a file item that setup.sha256 kept from being installed.
inline constexpr const char* kNotInChecksumsLine = "setup.sha256 does not list this file: it was not installed.";
// "Check room on C:\\ .. Error", then how much the run needs and how much is free.
inline constexpr const char* kCheckRoomLine = "Check room on ";
std::string RoomShortLine(unsigned long long needed, unsigned long long free);
// The journal a run writes before it changes anything, when it cannot be written.
inline constexpr const char* kBeginJournalLine = "Write setup journal ";
inline constexpr const char* kChecksumDiffersLine =
    "The file differs from its checksum in setup.sha256 (damaged or replaced): it was not installed.";

// ---- Boxes and their log lines ----------------------------------------------------------------------
// The warning after a run with errors; \r puts "See log" on a line of its own.
inline constexpr const char* kSetupErrorsWarning = "Warning : during setup was some errors !\rSee log";
inline constexpr const char* kAnotherSetupRunning =
    "Another Tarnwick setup is running. Wait until it has finished, then try again.";
// No mark of one setup at a time could be taken: a second setup would not be kept out.
inline constexpr const char* kSetupMarkUnusable =
    "Setup cannot make sure that no other Tarnwick setup is running: the mark it holds while it runs "
    "cannot be made. Nothing was changed.";
// "Error : " and the system's text, after a task that failed.
std::string TaskError(const std::string& systemText);
inline constexpr const char* kNoDesktopFolder =
    "The desktop folder of this user is not known: the Tarnwick icon was not put on the desktop.";
inline constexpr const char* kNoProgramsFolder =
    "The Start menu folder of this user is not known: the Tarnwick program group was not created.";
std::string UninstallQuestion(const std::string& destination);
// setup.sha256 that cannot be used: the reason stops the run.
std::string ChecksumFileUnreadable(const std::string& reason);
std::string ChecksumFileMalformed(int line, const std::string& problem);

// ---- The destination refused: as a box says it, and as the command line's error goes on ---------------
inline constexpr const char* kEmptyDestinationMessage =
    "Please enter the destination path, for example C:\\Program Files\\Tarnwick.";
inline constexpr const char* kRelativeDestinationMessage =
    "The destination path must start with a drive (C:\\) or a network share (\\\\server\\share\\), for example "
    "C:\\Program Files\\Tarnwick.";
inline constexpr const char* kBadCharacterMessage =
    "The destination path cannot contain \" * ? < > | or control characters, nor a colon after the drive.";
inline constexpr const char* kDotFolderMessage =
    "The destination path cannot contain \".\" or \"..\" folders. Please type the folder itself, for example "
    "C:\\Program Files\\Tarnwick.";
std::string TooLongMessage(std::size_t maxLength);
inline constexpr const char* kRootMessage = "The destination cannot be the root of a drive or a network share.";
// The box's text for a refused destination, and the command line's reason (which names the text given).
std::string DestinationMessage(const DestinationCheck& check);
std::string DestinationReason(const DestinationCheck& check);

// ---- The command line and the log file --------------------------------------------------------------
inline constexpr const char* kCommandLineError = "Command line error: ";
std::string LogFileNotWritten(const std::string& problem);
std::string LogFileCannotBeWritten(const std::string& path, const std::string& systemText);
std::string LogFileOverwritesDistribution(const std::string& path);
std::string LogFileIsInstalled(const std::string& path);
std::string LogFileIsShortcut(const std::string& path);
std::string LogFileThroughLink(const std::string& path);
std::string LogFileHasOtherNames(const std::string& path);

}  // namespace core::text
