// Drives the real setup.exe from a GoogleTest program running under the same Wine: files, processes,
// windows of another process, message boxes and the current user's registry.
//
// Functions return what they found and leave the asserting to the test; a wait that runs out returns
// nullptr/false rather than throwing. Describe() texts make failure messages readable:
//
//   e2e::Distribution dist("1\r\nD bin\r\n");
//   e2e::SetupProcess setup;
//   ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", dist.Dir())) << setup.Error();
//   HWND main = setup.WaitForWindow("Tarnwick Setup", e2e::kWaitMs);
//   ASSERT_NE(main, nullptr) << setup.Describe();
//   HWND install = e2e::FindChild(main, "Button", "Install");
//   ASSERT_NE(install, nullptr) << e2e::DescribeWindows(setup.Id());
//   ASSERT_TRUE(e2e::PostClick(install));
//
// Setup failures of the test itself (no temporary folder, setup.exe not built) throw std::runtime_error
// with the reason; GoogleTest reports the text.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Handles.h"

namespace e2e {

// Generous: Wine on a loaded machine is slow to show a window; a passing test never waits this long.
constexpr DWORD kWaitMs = 20000;
// The installer's window captions, and that of its message boxes: the application's title, which is the
// program file's name.
constexpr char kMainCaption[] = "Tarnwick Setup";
constexpr char kCompletionCaption[] = "Setup complete";
constexpr char kBoxCaption[] = "setup";
// The window class of the main window's log.
constexpr char kLogClass[] = "TarnwickLog";
// How long a whole run of the installer may take before a test gives up on it.
constexpr DWORD kRunMs = 60000;
// A file of this size takes long enough to copy under Wine for a test to catch the run in the middle.
constexpr LONGLONG kLongCopySize = 300LL << 20;

// Seconds on the performance counter.
double Seconds();

// The system's text for an error code, without the trailing line break; ErrorText adds the code itself.
std::string SystemText(DWORD error);
std::string ErrorText(DWORD error);

// For failure messages: the text with every character below a blank written as \xNN, so that a failure
// shows what was there; and a list of names as "[a, b]" in that form.
std::string Visible(const std::string& text);
std::string Names(const std::vector<std::string>& names);

// ---- Files --------------------------------------------------------------------------------------------

// Folder of the running test program, ending with a backslash. All programs of a build sit together in
// the build root, so the installer under test is ModuleDirectory() + "setup.exe".
std::string ModuleDirectory();
std::string SetupExePath();

// The folder path with one trailing backslash, as the installer writes a destination.
std::string WithBackslash(std::string dir);

// Writes exactly these bytes (no line-end translation), creating missing parent folders. False when the
// file cannot be written, e.g. an existing read-only file.
bool WriteFile(const std::string& path, const std::string& bytes);
// The file's bytes; nullopt when it cannot be opened or read.
std::optional<std::string> ReadFile(const std::string& path);
bool FileExists(const std::string& path);  // exists and is not a folder
bool DirExists(const std::string& path);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateDirectories(const std::string& path);
// The names in a folder, sorted, without "." and ".."; empty when the folder cannot be read.
std::vector<std::string> ListFolder(const std::string& path);
// Deletes a file or a whole folder tree, clearing read-only attributes on the way. True when nothing is
// left (also when there was nothing).
bool RemoveTree(const std::string& path);

// A new, empty folder under the user's temporary folder, removed with everything in it on destruction.
class TempDir {
 public:
  TempDir();  // throws std::runtime_error
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&&) = delete;

  // Without a trailing backslash.
  const std::string& Path() const { return path_; }
  // Path() + "\\" + relative.
  std::string Join(const std::string& relative) const;

 private:
  std::string path_;
};

// A distribution folder as users get it: a copy of setup.exe, its manifest "setup.ini" and payload files.
class Distribution {
 public:
  // setupIni: the manifest's exact bytes (CRLF, bare CR or LF, Ctrl+Z all kept), or nullopt for a
  // distribution without one. installer: the program to copy in as setup.exe.
  // Throws std::runtime_error when a file cannot be written (e.g. setup.exe was not built).
  explicit Distribution(const std::optional<std::string>& setupIni, const std::string& installer = SetupExePath());

  // The folder, ending with a backslash (what the installer computes as its own directory).
  std::string Dir() const { return folder_.Path() + "\\"; }
  std::string SetupExe() const { return Dir() + "setup.exe"; }
  std::string IniPath() const { return Dir() + "setup.ini"; }
  void WriteIni(const std::string& bytes) const;  // throws std::runtime_error
  // A payload file below the folder, e.g. AddFile("bin\\tarnwick.exe", "MZ"). Throws std::runtime_error.
  void AddFile(const std::string& relativePath, const std::string& bytes) const;

 private:
  TempDir folder_;
};

// ---- Links (under Wine) ----------------------------------------------------------------------------------
// Wine makes no link through the system's calls (CreateSymbolicLink does nothing), so a test that needs one
// makes a symbolic link on the Unix side, as a hostile user of the machine could.

// The Unix path of a Windows path in the prefix; "" when not under Wine or not mapped.
std::string UnixPath(const std::string& windowsPath);
// The prefix's folder of drive letters and shares ("<prefix>/dosdevices/", Unix); "" when not under Wine.
std::string DosDevicesFolder();

// Makes link a second name (a Unix hard link) of the existing file target, both Windows paths; true once
// link is there.
bool UnixHardLink(const std::string& target, const std::string& link);

// Renames a file or folder on the Unix side, as a user of the machine could while a Windows program holds
// it (Wine enforces sharing only between its own programs); true once the new name is there.
bool UnixRename(const std::string& from, const std::string& to);

// A Unix symbolic link at linkUnix pointing to targetUnix (both Unix paths), made when constructed and
// removed (the link itself, never what it points to) on destruction. visibleAs: a Windows path that exists
// exactly while the link does (the link itself, a path through it, or the drive it maps), waited for
// both ways. Throws std::runtime_error when the link cannot be made.
class UnixLink {
 public:
  UnixLink(const std::string& targetUnix, const std::string& linkUnix, const std::string& visibleAs);
  // A link at the Windows path link to the Windows path target (which must exist).
  UnixLink(const std::string& target, const std::string& link);
  ~UnixLink();
  UnixLink(const UnixLink&) = delete;
  UnixLink& operator=(const UnixLink&) = delete;

 private:
  std::string link_;
  std::string visibleAs_;
};

// ---- Processes and windows ------------------------------------------------------------------------------

// A started program (normally setup.exe); a program still running at destruction is terminated.
class SetupProcess {
 public:
  SetupProcess() = default;
  ~SetupProcess();
  SetupProcess(const SetupProcess&) = delete;
  SetupProcess& operator=(const SetupProcess&) = delete;

  // Starts `"program" arguments` in workingDir (empty: the test's own). False on failure, see Error().
  bool Start(const std::string& program, const std::string& arguments, const std::string& workingDir);
  const std::string& Error() const { return error_; }
  DWORD Id() const { return id_; }
  HANDLE Get() const { return process_.Get(); }
  bool IsRunning() const;

  // A visible top-level window of this process with exactly this caption; nullptr when none appeared
  // within timeoutMs or the process ended first. Assert with: ASSERT_NE(w, nullptr) << p.Describe();
  HWND WaitForWindow(const char* caption, DWORD timeoutMs = kWaitMs) const;
  // True when the process ended within timeoutMs; exitCode (optional) receives its exit code.
  bool WaitForExit(DWORD timeoutMs = kWaitMs, DWORD* exitCode = nullptr) const;
  // Ends a running process and waits for it (no-op when not running).
  void Terminate();
  // "process 12 running; windows: ..." or "process 12 exited with code 1", for failure messages.
  std::string Describe() const;

 private:
  platform::KernelHandle process_;
  DWORD id_ = 0;
  std::string program_;
  std::string error_;
};

// Top-level windows of a process, visible or not, in Z order.
std::vector<HWND> TopLevelWindows(DWORD processId);
// A visible top-level "#32770" window (message box, common dialog) of the process, with this caption when
// caption is not null; nullptr when none appeared within timeoutMs.
HWND WaitForDialog(DWORD processId, const char* caption, DWORD timeoutMs = kWaitMs);
// Polls condition every 20 ms until it is true (returns true) or timeoutMs ran out (returns false).
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs);
// Every top-level window of the process with its descendants (class, text, id, visible/enabled), one a
// line: for failure messages.
std::string DescribeWindows(DWORD processId);

// ---- Reading windows (work across processes) ----------------------------------------------------------

// All descendants in EnumChildWindows order (depth first).
std::vector<HWND> Children(HWND parent);
// The first descendant whose class matches className (case-insensitive) and whose text is exactly text;
// a null className or text matches anything. nullptr when there is none.
HWND FindChild(HWND parent, const char* className, const char* text);
// The window's text through WM_GETTEXT, which the system copies across processes (GetWindowTextA does
// not read another process's controls). "" when the window does not answer within timeoutMs.
std::string Text(HWND window, DWORD timeoutMs = kWaitMs);
std::string ClassName(HWND window);
// The first "Edit" descendant that is multi-line or single-line (a text field); nullptr if none.
HWND FindEdit(HWND parent, bool multiLine);
// The main window's log (class kLogClass); nullptr if none.
HWND FindLog(HWND main);
bool IsEnabled(HWND window);
bool IsVisible(HWND window);  // the window and all its parents are visible
bool IsMaximized(HWND window);
int GetCheck(HWND button);  // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE
inline bool IsChecked(HWND button) { return GetCheck(button) == BST_CHECKED; }
struct ProgressRange {
  int low;
  int high;
};
ProgressRange GetProgressRange(HWND progressBar);
int GetProgressPos(HWND progressBar);
// The colour the screen shows at a point of the window's client area (what the window painted, as far as
// nothing covers it). CLR_INVALID when the point is off the screen.
COLORREF ScreenPixel(HWND window, int clientX, int clientY);

// ---- Acting ---------------------------------------------------------------------------------------------

// Clicks a button and returns after its handler ran (BM_CLICK through SendMessage). False without
// clicking when the button is disabled or hidden (a user could not click it either), or when the handler
// did not return within timeoutMs. A handler that opens a modal box never returns while the box is open:
// use PostClick for those.
bool Click(HWND button, DWORD timeoutMs = kWaitMs);
// Queues a click and returns at once; false when the button is disabled or hidden or the post failed.
bool PostClick(HWND button);
// Replaces the window's text (WM_SETTEXT); true when the window accepted it.
bool SetText(HWND window, const std::string& text);
// Clicks a check box when its state differs from `checked`, as a user would (its handlers run); true
// when it ends up in that state.
bool SetCheck(HWND checkBox, bool checked);

// Keys as a person presses them, to the window with the keyboard focus: each (virtual key, released)
// pair is one event. Under Wine, events sent together in one SendInput call reach the program too close
// to each other for Ctrl to count for the key after it; one event at a time, about 40 ms apart and with
// its scan code, they arrive as typed.
void TypeKeys(const std::vector<std::pair<WORD, bool>>& keys);

// The clipboard's text (CF_TEXT); nullopt when there is none or the clipboard cannot be opened.
std::optional<std::string> ClipboardText();
// Puts text on the clipboard; false when the clipboard cannot be opened or refuses it.
bool SetClipboardText(const std::string& text);

// ---- Message boxes --------------------------------------------------------------------------------------

// The message text of a MessageBox (its static control, id 0xFFFF).
std::string MessageBoxText(HWND box);
// Presses the box's OK button (posted, so a caller inside the box's owner is not blocked); false when
// the box has no OK button.
bool PressOk(HWND box);
// Presses the box's button with this id and caption, posted as PressOk does; false unless that button is
// there and shown (Wine's box holds hidden buttons of every kind).
bool PressButton(HWND box, int id, const char* caption);

// ---- Current user's registry ----------------------------------------------------------------------------
// key is a path below HKEY_CURRENT_USER, e.g. "Software\\Velmor\\Tarnwick". The screen DPI Wine uses for
// programs started afterwards is SetUserDword("Control Panel\\Desktop", "LogPixels", 144) (96 = 100 %);
// scripts/test sets it back to 96 for every run.

// Creates the key when missing; true on success.
bool SetUserString(const std::string& key, const std::string& name, const std::string& value);
bool SetUserDword(const std::string& key, const std::string& name, DWORD value);
// The string value (REG_SZ or REG_EXPAND_SZ, unexpanded); nullopt when the key or value is missing.
std::optional<std::string> GetUserString(const std::string& key, const std::string& name);
// True when the value (or the key with all its subkeys) is gone afterwards, also when it never existed.
bool DeleteUserValue(const std::string& key, const std::string& name);
bool DeleteUserKey(const std::string& key);

// ---- System colours ------------------------------------------------------------------------------------

// Sets system colours (COLOR_... index, colour) for as long as it lives, then puts the former ones back.
// The system keeps them in the user's settings: every program sees them, also those started later.
class SystemColours {
 public:
  explicit SystemColours(const std::vector<std::pair<int, COLORREF>>& colours);
  ~SystemColours();
  SystemColours(const SystemColours&) = delete;
  SystemColours& operator=(const SystemColours&) = delete;
  bool Ok() const { return ok_; }

 private:
  std::vector<int> indexes_;
  std::vector<COLORREF> former_;
  bool ok_ = false;
};

}  // namespace e2e
