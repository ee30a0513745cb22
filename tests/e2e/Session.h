// What the installer's end-to-end tests share on top of the driver: unattended starts and what they
// showed, the log file, the shortcut folders, the stand-in program, large files, texts made of lines and a run
// held still.
//
// Unlike the driver, these helpers check as they go (GoogleTest's EXPECT/ADD_FAILURE; those returning void
// may also ASSERT, so call them inside ASSERT_NO_FATAL_FAILURE where the test must stop):
//
//   const DWORD code = e2e::RunUnattended(dist, "/VERYSILENT /DIR=" + dest + " /LOG=" + log);
//   EXPECT_EQ(code, 0u);
//   EXPECT_EQ(e2e::LogBody(log), (std::vector<std::string>{"copying file a.txt .. Ok", "Done", "Exit code: 0"}));
//   e2e::ExpectShortcuts(e2e::Place::User, e2e::Place::None, dest + "\\");
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Handles.h"
#include "tests/support/Driver.h"
#include "tests/support/Snapshot.h"

namespace e2e {

// ---- Texts made of lines --------------------------------------------------------------------------------

bool StartsWith(const std::string& text, const std::string& prefix);
// The text with every mark in it replaced by value (a test's "<dest>" by the destination).
std::string Replaced(std::string text, const std::string& mark, const std::string& value);
// The text without the line breaks and blanks at its end.
std::string TrimEnd(std::string text);

// The lines of a text broken at CR or LF, without empty ones: how the log file records a box's text.
std::vector<std::string> Lines(const std::string& text);
// The lines of a text written with CR LF, without their CR LF; a last line without one counts too. A lone
// CR or LF stays inside its line, so that a check can find it.
std::vector<std::string> CrLfLines(const std::string& text);
// One line each, each with "\n" after it: a failure shows two lists side by side.
std::string Joined(const std::vector<std::string>& lines);
// The main window's log as it shows these lines: CR LF between them, none after the last.
std::string LogWindowText(const std::vector<std::string>& lines);

// The lines followed by more. Found by name only: write `using e2e::operator+;` where it is used.
std::vector<std::string> operator+(std::vector<std::string> lines, const std::vector<std::string>& more);

// ---- The log file (/LOG=) -------------------------------------------------------------------------------

// The log file's lines without their CR LF; {"<no log file PATH>"} when there is none.
std::vector<std::string> LogFileLines(const std::string& path);
// What the log holds after its five header lines (the last of which is "Command line: ..."), the last line
// ("Exit code: N") included. A log without that header comes back whole, after a line saying so.
std::vector<std::string> LogBody(const std::string& path);

// The header lines as a run writes them. Setup is compared without regard to case (the system may spell
// the path otherwise); an empty destination or mode is checked by its prefix only.
struct LogHeader {
  std::string setup;
  std::string destination;
  std::string mode;
  std::string commandLine;
};

// Checks the log file's line ends (CR LF after every line, the last too), its header and its last line
// ("Exit code: N"); returns the lines between the two, or nothing when the file is missing or too short.
std::vector<std::string> CheckLogFile(const std::string& path, const LogHeader& header, DWORD exitCode);

// ---- Unattended starts ----------------------------------------------------------------------------------

// What a start may show: a /VERYSILENT one nothing at all, a /SILENT one its main window.
enum class Shown { Nothing, MainWindow };

// What a start showed from its beginning to its end.
struct Seen {
  std::string end = "still running";  // "exit code N" once it ended by itself
  std::vector<std::string> windows;   // every visible top-level window, once each: class "caption"
  bool maximized = false;             // the main window was seen maximised
  bool logShown = false;              // the main window's log was seen visible with text in it
  std::string log;                    // the last text read from that log
  std::string Describe() const;
};

// Watches the process until it ends or timeoutMs ran out: its visible windows every 10 ms or, once there
// is a main window, after each reading of that window's log, which is read as often as the installer
// answers. Stops early at a window that must not be there (any, for Shown::Nothing; a message box or the
// completion dialog otherwise), since nobody would answer it; the process is then left running.
Seen Watch(const SetupProcess& process, Shown shown, DWORD timeoutMs = kRunMs);
// Nobody is there to answer: a /VERYSILENT start showed no window at all, a /SILENT one no message box and
// no completion dialog.
void ExpectNoQuestions(const Seen& seen, Shown shown);

// Runs the distribution's setup.exe with these arguments to its end, in the distribution unless another
// working folder is given, and returns its exit code. It must show no window (nobody would close it): one
// that does fails the test and is ended. A start that fails or does not end in time fails the test; ~0u.
DWORD RunUnattended(const Distribution& dist, const std::string& arguments, const std::string& workingDir = {});

// ---- After a run ----------------------------------------------------------------------------------------

// The stand-in program at program (its full path) recorded its start: in folder, with its own quoted path as
// its command line. Fails (fatally) when it left no start record.
void ExpectStartedFrom(const std::string& program, const std::string& folder);
// Clears every box of the completion dialog, so that nothing lands on the desktop or starts, and presses
// Finish (posted). False when a box would not clear (Finish is then left alone) or Finish cannot be pressed.
bool FinishWithNothingChecked(HWND completion);

// ---- Shortcut folders -----------------------------------------------------------------------------------

// Whose shortcut folders: the current user's or those all users of the machine see; None for neither.
enum class Place { None, User, AllUsers };

// Where a place's shortcuts go, found as the installer finds them: the Shell Folders value (the user's
// "Desktop" and "Programs", the machine's "Common Desktop" and "Common Programs" from the machine's own key,
// not the copy WoW64 shows a 32-bit program), else the shell's answer.
struct ShortcutFolders {
  std::string desktop;   // ending with a backslash; empty when neither names a folder
  std::string programs;  // likewise
  std::string DesktopLink() const { return desktop + "Tarnwick.lnk"; }
  std::string Group() const { return programs + "Tarnwick"; }
};
ShortcutFolders FoldersOf(Place place);

// Removes every shortcut a run may have made, for the user and for all users, so that what a test finds is
// what its own run made.
void RemoveShortcuts();
// Does that when made and again when it goes.
class ShortcutCleanup {
 public:
  ShortcutCleanup() { RemoveShortcuts(); }
  ~ShortcutCleanup() { RemoveShortcuts(); }
  ShortcutCleanup(const ShortcutCleanup&) = delete;
  ShortcutCleanup& operator=(const ShortcutCleanup&) = delete;
};

// Saves a shortcut to target the way any other program makes one (COM must be initialised).
HRESULT SaveShortcut(const std::string& file, const std::string& target);

// The installer's shortcuts into the destination dest (with its trailing backslash): the desktop shortcut
// at link, and the program group's three (the program and its two help pages) in the folder group.
void ExpectDesktopShortcut(const std::string& link, const std::string& dest);
void ExpectGroupShortcuts(const std::string& group, const std::string& dest);
// The desktop shortcut and the program group are where they were asked for and nowhere else; the group
// holds its three shortcuts and nothing more.
void ExpectShortcuts(Place desktop, Place group, const std::string& dest);

// ---- Holding a run still -------------------------------------------------------------------------------

// Holds every thread of a process still, so that a run caught in the middle stays there - holding
// whatever it holds - however fast the machine would finish it; lets go when it goes.
class Frozen {
 public:
  explicit Frozen(DWORD processId);
  ~Frozen() { Release(); }
  Frozen(const Frozen&) = delete;
  Frozen& operator=(const Frozen&) = delete;

  bool Holds() const { return !threads_.empty(); }
  void Release();

 private:
  std::vector<platform::KernelHandle> threads_;
};

// ---- Test material --------------------------------------------------------------------------------------

// The stand-in program (tw_marker.exe, built beside the tests): installed as tarnwick.exe, it records how it
// was started. Throws std::runtime_error when it was not built.
const std::string& MarkerProgram();

// A file of size bytes made in an instant: it is extended without writing its middle, which reads as
// zeros; marks at both ends tell a complete copy from a cut one.
void MakeLargeFile(const std::string& path, LONGLONG size = kLongCopySize);
// FileSize and Fingerprint (tests/support/Snapshot.h) tell a complete copy of it from a cut one.

}  // namespace e2e
