// What the installer's end-to-end tests share on top of the driver (see Session.h).
#include "tests/e2e/Session.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "tests/win/ShellTestSupport.h"

namespace e2e {

// ---- Texts made of lines --------------------------------------------------------------------------------

bool StartsWith(const std::string& text, const std::string& prefix) {
  // compare clamps the range to the text's end, so a text shorter than the prefix gives false
  // instead of throwing: "Da" does not start with "Date: ".
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The mark must not be empty: an empty one is found at every position and the loop would not end.
// With the mark "X" and the value "XX", "aXb" becomes "aXXb" and the search goes on at "b".
std::string Replaced(std::string text, const std::string& mark, const std::string& value) {
  // Searched on after the value put in, so that a value holding the mark is not replaced again.
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size())) {
    text.replace(at, mark.size(), value);
  }
  return text;
}

// Only CR, LF and spaces go; a tab at the end stays and also keeps whatever stands before it.
std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// CR and LF each end a line here, and empty lines are dropped: "a\r\n\r\nb" gives "a" and "b". Use
// CrLfLines where blank lines or the exact line ends matter.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    // Between the CR and the LF of one line end lies an empty piece (end == start), which must not
    // count as a line.
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Only the pair CR LF ends a line, and empty lines are kept: "a\r\n\r\nb\n" gives "a", "" and
// "b\n". A lone CR or LF stays inside its line, which is how CheckLogFile finds wrong line ends.
std::vector<std::string> CrLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // After a last line without CR LF this goes past the text's size, which ends the loop. A text
    // that ends with CR LF gives no extra empty line.
    start = end + 2;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// CR LF goes between the lines and not after the last: "a" and "Done" give "a\r\nDone". The tests
// compare this with the window's text as a whole, so a trailing line end would make them fail.
std::string LogWindowText(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
  return text;
}

// Both operands are standard library types, so argument-dependent lookup does not find this
// operator in e2e; code outside the namespace needs a using declaration for it. The left list is
// taken by value, so the caller's own stays as it was.
std::vector<std::string> operator+(std::vector<std::string> lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// ---- The log file (/LOG=) -------------------------------------------------------------------------------

namespace {

// Date, Setup, Destination, Mode and Command line, in this order. LogBody looks for the last of
// them at index 4 and CheckLogFile checks each by its index, so a new header line means changing
// all three places.
constexpr std::size_t kHeaderLines = 5;

// Checks the shape only, not the calendar: "9999-99-99 99:99:99" passes.
bool IsTimestamp(const std::string& text) {
  const std::string pattern = "dddd-dd-dd dd:dd:dd";
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast matters: isdigit is undefined for negative values, which a char above 127 can be.
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> LogFileLines(const std::string& path) {
  const auto text = ReadFile(path);
  // A missing file comes back as a line naming it, so that a test comparing lines fails with the
  // path in its message.
  if (!text) return {"<no log file " + path + ">"};
  return CrLfLines(*text);
}

std::vector<std::string> LogBody(const std::string& path) {
  const std::vector<std::string> lines = LogFileLines(path);
  // The size is tested first, so that the index exists. Without the header the whole log is
  // returned behind a marker line, and the failed comparison then shows what was really in the
  // file.
  if (lines.size() >= kHeaderLines && StartsWith(lines[kHeaderLines - 1], "Command line: ")) {
    return std::vector<std::string>(lines.begin() + kHeaderLines, lines.end());
  }
  return std::vector<std::string>{"<no header in the log>"} + lines;
}

// Returns the lines between the header and the exit code, or none when the file is missing or too
// short. Apart from that, a mismatch is recorded and the checks go on. An empty destination or
// mode in the header means any value will do; the label must still be there.
std::vector<std::string> CheckLogFile(const std::string& path, const LogHeader& header, DWORD exitCode) {
  const auto bytes = ReadFile(path);
  if (!bytes) {
    ADD_FAILURE() << "no log file " << path;
    return {};
  }
  const std::vector<std::string> lines = CrLfLines(*bytes);
  // A line that still holds a CR or LF was not ended with CR LF.
  const bool crlf = bytes->size() >= 2 && bytes->compare(bytes->size() - 2, 2, "\r\n") == 0 &&
                    std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
                      return line.find_first_of("\r\n") != std::string::npos;
                    });
  // Built before the checks, so that each failure below prints the whole file with it.
  std::string dump;
  for (const std::string& line : lines) dump += "\n    " + Visible(line);
  SCOPED_TRACE("log file " + path + ":" + dump);
  EXPECT_TRUE(crlf) << "every line, the last too, must end with CR LF";
  // Six lines are the least: five of header and the exit code. This guards the fixed indexes below
  // and the range returned at the end; with exactly six lines the body is empty.
  if (lines.size() < kHeaderLines + 1) {
    ADD_FAILURE() << "fewer lines than the header and the exit code";
    return {};
  }
  EXPECT_TRUE(StartsWith(lines[0], "Date: ") && IsTimestamp(lines[0].substr(6))) << "line 1: " << lines[0];
  // 7 is the length of "Setup: ". The paths are compared without regard to case, as Windows file
  // names are.
  EXPECT_TRUE(StartsWith(lines[1], "Setup: ") && ::lstrcmpiA(lines[1].c_str() + 7, header.setup.c_str()) == 0)
      << "line 2: " << lines[1] << "\n  expected: Setup: " << header.setup;
  if (header.destination.empty()) {
    EXPECT_TRUE(StartsWith(lines[2], "Destination: ")) << "line 3: " << lines[2];
  } else {
    EXPECT_EQ(lines[2], "Destination: " + header.destination) << "line 3";
  }
  if (header.mode.empty()) {
    EXPECT_TRUE(StartsWith(lines[3], "Mode: ")) << "line 4: " << lines[3];
  } else {
    EXPECT_EQ(lines[3], "Mode: " + header.mode) << "line 4";
  }
  EXPECT_EQ(lines[4], "Command line: " + header.commandLine) << "line 5";
  EXPECT_EQ(lines.back(), "Exit code: " + std::to_string(exitCode)) << "the last line";
  return std::vector<std::string>(lines.begin() + kHeaderLines, lines.end() - 1);
}

// ---- Unattended starts ----------------------------------------------------------------------------------

namespace {

// The whole text of a log of another process in one message: between two messages the installer may
// take the next step, and at its end there is no second one.
std::optional<std::string> ReadWholeText(HWND log) {
  // Static to keep 64 KB off the stack, so two threads must not call this at once. A text longer
  // than 65535 characters is cut.
  static char buffer[1 << 16];
  DWORD_PTR copied = 0;
  // The time-out keeps an installer that has stopped handling messages from blocking the test. A
  // window that has gone ends up here too, as no text.
  if (!::SendMessageTimeoutA(log, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_NORMAL, kWaitMs,
                             &copied))
    return std::nullopt;
  return std::string(buffer, std::min<std::size_t>(copied, sizeof buffer - 1));
}

}  // namespace

std::string Seen::Describe() const {
  return end + "; windows seen: " + Names(windows) + "; last log text: \"" + Visible(log) + "\"";
}

// With one message always waiting, the last reading of the log is what it held when the installer last
// looked at its messages: what the user saw last.
Seen Watch(const SetupProcess& process, Shown shown, DWORD timeoutMs) {
  Seen seen;
  HWND log = nullptr;
  const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
  for (;;) {
    const bool running = process.IsRunning();
    bool forbidden = false;
    HWND main = nullptr;
    for (HWND window : TopLevelWindows(process.Id())) {
      if (!::IsWindowVisible(window)) continue;
      const std::string cls = ClassName(window);
      char caption[256] = {};
      ::GetWindowTextA(window, caption, sizeof caption);
      const std::string name = cls + " \"" + caption + "\"";
      if (std::find(seen.windows.begin(), seen.windows.end(), name) == seen.windows.end()) seen.windows.push_back(name);
      // "#32770" is the window class of dialogs, message boxes included. Nobody will answer one in
      // an unattended start, so the watch ends at once instead of running to its deadline. The
      // name was recorded above, so the caller can still report it.
      if (cls == "#32770" || std::string(caption) == kCompletionCaption || shown == Shown::Nothing) {
        forbidden = true;
      }
      // A message box may carry the main window's caption, so the class is checked as well.
      if (cls != "#32770" && std::string(caption) == kMainCaption) main = window;
    }
    if (main && IsMaximized(main)) seen.maximized = true;
    if (!running || forbidden || ::GetTickCount64() >= deadline) break;
    if (main && !log) log = FindLog(main);
    // No pause while there is a log: each read waits for the installer's answer, and the next is
    // sent straight after it. The loop sleeps only while there is nothing to read.
    if (main && log) {
      const bool visible = IsVisible(log);
      // A failed read leaves the text of the one before in place, so the last words survive the
      // window's closing.
      if (const auto text = ReadWholeText(log)) {
        seen.log = *text;
        if (visible && !text->empty()) seen.logShown = true;
      }
    } else {
      ::Sleep(10);
    }
  }
  DWORD code = 0;
  // Waits for nothing, only asks. The end stays empty when a forbidden window or the deadline
  // stopped the watch; the process is then still running and is the caller's to stop.
  if (process.WaitForExit(0, &code)) seen.end = "exit code " + std::to_string(code);
  return seen;
}

void ExpectNoQuestions(const Seen& seen, Shown shown) {
  if (shown == Shown::Nothing) {
    EXPECT_EQ(Names(seen.windows), Names({})) << "visible windows of a /VERYSILENT start";
    return;
  }
  for (const std::string& window : seen.windows) {
    // Watch builds the names as class, space and quoted caption, hence the space after the class.
    EXPECT_TRUE(!StartsWith(window, "#32770 ") && window.find(kCompletionCaption) == std::string::npos)
        << "a /SILENT start showed " << window;
  }
}

// Gives the exit code, or ~0u after recording a failure, so a caller that compares codes fails as
// well.
DWORD RunUnattended(const Distribution& dist, const std::string& arguments, const std::string& workingDir) {
  SetupProcess setup;
  if (!setup.Start(dist.SetupExe(), arguments, workingDir.empty() ? dist.Dir() : workingDir)) {
    ADD_FAILURE() << arguments << ": " << setup.Error();
    return ~0u;
  }
  const Seen seen = Watch(setup, Shown::Nothing);
  if (!seen.windows.empty()) {
    // The windows are described before the process is stopped; afterwards there would be none to
    // list.
    ADD_FAILURE() << arguments << ": an unattended start shows a window:\n" << DescribeWindows(setup.Id());
    setup.Terminate();
    return ~0u;
  }
  DWORD code = 0;
  if (!setup.WaitForExit(0, &code)) {
    ADD_FAILURE() << arguments << ": did not end by itself: " << setup.Describe();
    return ~0u;
  }
  return code;
}

// ---- After a run ----------------------------------------------------------------------------------------

void ExpectStartedFrom(const std::string& program, const std::string& folder) {
  const auto record = testsupport::ReadStartRecord(program);
  ASSERT_TRUE(record.has_value()) << "no start record of " << program;
  EXPECT_EQ(record->cwd, folder) << "current directory of the started program";
  EXPECT_EQ(record->commandLine, "\"" + program + "\"") << "its command line";
}

bool FinishWithNothingChecked(HWND completion) {
  bool cleared = true;
  for (HWND child : Children(completion)) {
    // The low four bits of a button's style hold its type. SetCheck stands first in the && so that
    // the remaining boxes are still cleared after one has failed.
    if ((::GetWindowLongPtrA(child, GWL_STYLE) & 0xF) == BS_AUTOCHECKBOX) cleared = SetCheck(child, false) && cleared;
  }
  // With a box still checked Finish is not pressed, since it would carry out what the box offers.
  return cleared && PostClick(FindChild(completion, "Button", " &Finish"));
}

// ---- Shortcut folders -----------------------------------------------------------------------------------

namespace {

// An empty value counts as none: the installer then asks the shell rather than writing to the drive's root.
// The machine's own key, which its shell shows, also where WoW64 would show a 32-bit program a copy of it.
std::string ShellFolder(HKEY root, const char* valueName, int csidl) {
  char path[MAX_PATH] = {};
  DWORD size = sizeof path;
  HKEY opened = nullptr;
  LONG rc = ::RegOpenKeyExA(root, testsupport::kShellFoldersKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &opened);
  if (rc == ERROR_SUCCESS) {
    const platform::RegKeyHandle key(opened);
    // RegGetValue ends the string with a zero and fails on a value of another type or one too long
    // for the buffer; the shell is then asked below.
    rc = ::RegGetValueA(key.Get(), nullptr, valueName, RRF_RT_REG_SZ, nullptr, path, &size);
  }
  if (rc != ERROR_SUCCESS || !path[0]) {
    if (::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) path[0] = '\0';
  }
  return WithBackslash(path);
}

}  // namespace

ShortcutFolders FoldersOf(Place place) {
  if (place == Place::AllUsers) {
    // The DIRECTORY forms name the desktop's folder on disk; the plain desktop id stands for the
    // shell's virtual root.
    return {ShellFolder(HKEY_LOCAL_MACHINE, "Common Desktop", CSIDL_COMMON_DESKTOPDIRECTORY),
            ShellFolder(HKEY_LOCAL_MACHINE, "Common Programs", CSIDL_COMMON_PROGRAMS)};
  }
  return {ShellFolder(HKEY_CURRENT_USER, "Desktop", CSIDL_DESKTOPDIRECTORY),
          ShellFolder(HKEY_CURRENT_USER, "Programs", CSIDL_PROGRAMS)};
}

void RemoveShortcuts() {
  for (Place place : {Place::User, Place::AllUsers}) {
    const ShortcutFolders folders = FoldersOf(place);
    // Without a known folder the paths would name the current folder's "Tarnwick".
    if (folders.desktop.empty() || folders.programs.empty()) continue;
    RemoveTree(folders.DesktopLink());
    RemoveTree(folders.Group());
  }
}

// COM must be initialised on the calling thread; otherwise CoCreateInstance fails and its error is
// returned.
HRESULT SaveShortcut(const std::string& file, const std::string& target) {
  IShellLinkA* link = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                      reinterpret_cast<void**>(&link));
  if (FAILED(result)) return result;
  IPersistFile* persist = nullptr;
  result = link->SetPath(target.c_str());
  if (SUCCEEDED(result)) result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist));
  if (SUCCEEDED(result)) {
    // A byte of ANSI text gives at most one wide character, so the path's size plus one for the
    // zero is enough.
    std::vector<wchar_t> wide(file.size() + 1);
    const int length = ::MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
    result = length > 0 ? persist->Save(wide.data(), TRUE) : E_INVALIDARG;
    persist->Release();
  }
  link->Release();
  return result;
}

// dest must end with a backslash, as the program's name is put straight after it; the same holds
// for the two functions below.
void ExpectDesktopShortcut(const std::string& link, const std::string& dest) {
  testsupport::ExpectShortcut(link, dest + "tarnwick.exe", dest, "Tarnwick");
}

void ExpectGroupShortcuts(const std::string& group, const std::string& dest) {
  const std::string g = WithBackslash(group);
  testsupport::ExpectShortcut(g + "Tarnwick.lnk", dest + "tarnwick.exe", dest, "Tarnwick version 1.06");
  testsupport::ExpectShortcut(g + "Help (Eng).lnk", dest + "doc\\English\\index.htm", dest, "Tarnwick Help (English)");
  testsupport::ExpectShortcut(g + "Help (Rus).lnk", dest + "doc\\Russian\\index.htm", dest, "Tarnwick Help (Russian)");
}

// Both places are checked each time, so a shortcut in the wrong place fails too: with the desktop
// for User and the group for AllUsers, the user's group and all users' desktop link must be
// absent.
void ExpectShortcuts(Place desktop, Place group, const std::string& dest) {
  for (Place place : {Place::User, Place::AllUsers}) {
    const ShortcutFolders folders = FoldersOf(place);
    const char* whose = place == Place::User ? "the user's" : "all users'";
    EXPECT_EQ(FileExists(folders.DesktopLink()), desktop == place) << whose << " " << folders.DesktopLink();
    EXPECT_EQ(DirExists(folders.Group()), group == place) << whose << " " << folders.Group();
    if (desktop == place) ExpectDesktopShortcut(folders.DesktopLink(), dest);
    if (group == place) {
      // The list is compared whole, so a shortcut too many fails as well as one missing.
      EXPECT_EQ(Names(ListFolder(folders.Group())), Names({"Help (Eng).lnk", "Help (Rus).lnk", "Tarnwick.lnk"}));
      ExpectGroupShortcuts(folders.Group(), dest);
    }
  }
}

// ---- Test material --------------------------------------------------------------------------------------

const std::string& MarkerProgram() {
  // Read once and kept for later calls. When the read throws, the static stays uninitialised and
  // the next call tries again.
  static const std::string bytes = [] {
    const auto program = ReadFile(ModuleDirectory() + "tw_marker.exe");
    if (!program) throw std::runtime_error("the stand-in program tw_marker.exe was not built");
    return *program;
  }();
  return bytes;
}

namespace {

const char kHeadMark[] = "BIG-HEAD";
const char kTailMark[] = "BIG-TAIL";
// writeAt takes this many bytes from either mark, so it must not exceed the nine each array holds,
// its ending zero included.
constexpr DWORD kMarkSize = kFingerprintEnds;  // what Fingerprint shows of either end

}  // namespace

Frozen::Frozen(DWORD processId) {
  // A thread snapshot covers the whole system whatever process id is passed, so the loop picks out
  // the process's own threads.
  const platform::FileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot) return;
  THREADENTRY32 entry{};
  // Thread32First fails when the size is not set.
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.Get(), &entry); more; more = ::Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID != processId) continue;
    platform::KernelHandle thread(::OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID));
    // Only threads really suspended are kept, so Release resumes exactly those. A thread started
    // after the snapshot is not held.
    if (thread && ::SuspendThread(thread.Get()) != static_cast<DWORD>(-1)) threads_.push_back(std::move(thread));
  }
}

void Frozen::Release() {
  for (const platform::KernelHandle& thread : threads_) ::ResumeThread(thread.Get());
  // Each suspension is undone once; with the list empty, a second call resumes nothing.
  threads_.clear();
}

// The size must be at least kMarkSize, or the tail's offset is negative. A failed ASSERT leaves
// only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void MakeLargeFile(const std::string& path, LONGLONG size) {
  platform::FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE) << path << ": " << ErrorText(::GetLastError());
  const auto writeAt = [&](LONGLONG offset, const char* mark) {
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD written = 0;
    return ::SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) &&
           ::WriteFile(file.Get(), mark, kMarkSize, &written, nullptr) && written == kMarkSize;
  };
  LARGE_INTEGER end;
  end.QuadPart = size;
  ASSERT_TRUE(::SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN) && ::SetEndOfFile(file.Get()))
      << path << ": " << ErrorText(::GetLastError());
  // The tail mark ends exactly at the file's size and does not lengthen it. A copy cut short lacks
  // that mark at its end, so its Fingerprint differs from the source's.
  ASSERT_TRUE(writeAt(0, kHeadMark) && writeAt(size - kMarkSize, kTailMark))
      << path << ": " << ErrorText(::GetLastError());
}

}  // namespace e2e
