// End-to-end driver: files, processes, windows of another process and the registry, for GoogleTest.
#include "tests/support/Driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace e2e {

namespace {

// Works a program from outside: lays out its files, starts it, finds its windows, reads and
// presses their controls, and reads or sets registry values and the clipboard. SetupProcess holds
// the process handle and id, and the window searches start from that id through TopLevelWindows
// and Children. Waits for windows and files poll through WaitUntil, at the interval set here, and
// messages that need an answer go through SendWithTimeout. TempDir, Distribution and UnixLink
// throw when they cannot be set up; other helpers report failure by false, null or an empty value.
constexpr DWORD kPollMs = 20;

// C:\a gives "C:", which callers recognise by its colon, and a name without a separator gives an
// empty string.
std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Sends a message that needs an answer, but does not hang the test on a program that stopped answering.
bool SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, DWORD_PTR* result) {
  // The caller's variable is written only after an answer, so on a timeout it keeps the value it
  // was given.
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &answer)) return false;
  if (result) *result = answer;
  return true;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  // The enumeration calls this before it returns, so the caller's vector is still there; TRUE asks
  // for the next window.
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

DWORD ProcessOf(HWND window) {
  DWORD id = 0;
  GetWindowThreadProcessId(window, &id);
  return id;
}

// The caption of a top-level window. For another process's top-level window GetWindowTextA reads the
// caption the system keeps, without sending a message, so a busy program does not delay the poll.
std::string Caption(HWND window) {
  // A caption longer than 511 bytes is cut, and a window that is gone gives an empty string.
  char buffer[512] = {};
  GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

}  // namespace

double Seconds() {
  // The frequency is fixed while the system runs, so it is asked for once. The result counts from
  // no particular moment: only the difference of two calls has a meaning.
  static const double frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / frequency;
}

std::string Visible(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Bytes from 128 up pass unchanged because c is unsigned. A tab becomes \x09, four characters
    // and a null in the eight of the buffer.
    if (c >= 32) {
      out += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      out += code;
    }
  }
  return out;
}

std::string Names(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + Visible(name);
  return "[" + text + "]";
}

std::string SystemText(DWORD error) {
  char buffer[512] = {};
  // Some system messages hold inserts such as %1, and no arguments are passed for them; without
  // the ignore flag the call would look for some. An unknown code gives length 0 and an empty
  // text, and ErrorText still shows the number.
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                                sizeof buffer, nullptr);
  while (length > 0 && (buffer[length - 1] == '\r' || buffer[length - 1] == '\n' || buffer[length - 1] == ' '))
    --length;
  return std::string(buffer, length);
}

std::string ErrorText(DWORD error) { return SystemText(error) + " (error " + std::to_string(error) + ")"; }

// ---- Files ----------------------------------------------------------------------------------------------

std::string ModuleDirectory() {
  char path[MAX_PATH] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  // A length equal to the buffer's size means that the path was cut.
  if (length == 0 || length >= MAX_PATH)
    throw std::runtime_error("GetModuleFileNameA failed: " + ErrorText(GetLastError()));
  return DirectoryOf(std::string(path, length)) + "\\";
}

std::string SetupExePath() { return ModuleDirectory() + "setup.exe"; }

bool CreateDirectories(const std::string& path) {
  // An existing folder is a success and an empty path a failure, and both end the recursion. For
  // C:\a\b the call makes C:\a first and then b in it.
  if (path.empty() || DirExists(path)) return !path.empty();
  const std::string parent = DirectoryOf(path);
  // Stops at the drive ("C:") and at a path without any backslash.
  if (!parent.empty() && parent.back() != ':' && !CreateDirectories(parent)) return false;
  // Something else may create the folder between the test above and this call, and that is no
  // failure.
  return CreateDirectoryA(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

std::string WithBackslash(std::string dir) {
  // An empty text stays empty; a lone backslash would mean the root of the current drive.
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  const std::string parent = DirectoryOf(path);
  if (!parent.empty() && parent.back() != ':' && !CreateDirectories(parent)) return false;
  platform::FileHandle file(
      CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    // At most 1 MiB goes out per call, so the size always fits a DWORD; 2.5 MiB takes three calls.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
    // A success that wrote nothing counts as a failure, or the loop would never end.
    if (!::WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

std::optional<std::string> ReadFile(const std::string& path) {
  // Sharing everything lets a test read a file that the program still has open for writing,
  // provided the program shares it for reading.
  platform::FileHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    // An error in the middle discards what was read, so a caller never takes part of a file for
    // the whole; an empty file gives an empty string instead.
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Deletes depth first, since Windows removes only empty folders. It goes on after a failure to
// clear as much as it can, and then returns false.
bool RemoveTree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    // A path that is not there already is what the caller wanted.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  // Windows refuses to delete a read-only file or folder.
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return DeleteFileA(path.c_str()) != 0;

  bool emptied = true;
  // A junction is removed as a link; what it points to is not ours.
  if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    WIN32_FIND_DATAA entry;
    platform::FindHandle find(FindFirstFileA((path + "\\*").c_str(), &entry));
    if (find.Valid()) {
      do {
        const std::string name = entry.cFileName;
        // The recursive call stands before "&& emptied"; the other way round, the first failure
        // would stop the removal of all later entries.
        if (name != "." && name != "..") emptied = RemoveTree(path + "\\" + name) && emptied;
      } while (FindNextFileA(find.Get(), &entry));
    }
  }
  return RemoveDirectoryA(path.c_str()) != 0 && emptied;
}

TempDir::TempDir() {
  char base[MAX_PATH] = {};
  const DWORD length = GetTempPathA(MAX_PATH, base);
  if (length == 0 || length >= MAX_PATH) throw std::runtime_error("GetTempPathA failed: " + ErrorText(GetLastError()));
  // Shared by every TempDir of this process, so two of them never try the same number; the process
  // id keeps test programs that run at once apart.
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate =
        std::string(base) + "tarnwick-e2e-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    // Creating the folder is itself the test for a free name, which leaves no gap between looking
    // and taking. A name left by an earlier run only moves on to the next number.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      path_ = candidate;
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS)
      throw std::runtime_error("cannot create " + candidate + ": " + ErrorText(GetLastError()));
  }
  throw std::runtime_error(std::string("no free temporary folder name in ") + base);
}

// The source is left with an empty path, and its destructor then removes nothing.
TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}

TempDir::~TempDir() {
  // A destructor must not throw, so a folder that stays behind is only reported.
  if (!path_.empty() && !RemoveTree(path_))
    std::fprintf(stderr, "e2e::TempDir: could not remove %s: %s\n", path_.c_str(), ErrorText(GetLastError()).c_str());
}

std::string TempDir::Join(const std::string& relative) const { return path_ + "\\" + relative; }

Distribution::Distribution(const std::optional<std::string>& setupIni, const std::string& installer) {
  // TRUE refuses to replace a setup.exe that is already there.
  if (!CopyFileA(installer.c_str(), SetupExe().c_str(), TRUE))
    throw std::runtime_error("cannot copy " + installer + " to " + SetupExe() + ": " + ErrorText(GetLastError()));
  // No value leaves the folder without the file, while an empty string writes an empty one, so a
  // test can have either.
  if (setupIni) WriteIni(*setupIni);
}

void Distribution::WriteIni(const std::string& bytes) const {
  if (!WriteFile(IniPath(), bytes))
    throw std::runtime_error("cannot write " + IniPath() + ": " + ErrorText(GetLastError()));
}

void Distribution::AddFile(const std::string& relativePath, const std::string& bytes) const {
  if (!WriteFile(Dir() + relativePath, bytes))
    throw std::runtime_error("cannot write " + Dir() + relativePath + ": " + ErrorText(GetLastError()));
}

// ---- Processes and windows ------------------------------------------------------------------------------

SetupProcess::~SetupProcess() { Terminate(); }

bool SetupProcess::Start(const std::string& program, const std::string& arguments, const std::string& workingDir) {
  // A process from an earlier Start is ended while its handle is still held; after the reset below
  // nothing could reach it.
  Terminate();
  process_.Reset();
  id_ = 0;
  program_ = program;
  error_.clear();
  // The quotes keep a program path with blanks together as the first argument. The caller's
  // arguments are added as they are and must bring their own quotes.
  std::string commandLine = Quoted(program);
  if (!arguments.empty()) commandLine += " " + arguments;
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // Wine now and then refuses a start with "internal error" (1359) when the machine is busy: that is the
  // test machine's fault, not the program's, and a second try starts it.
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string line = commandLine;  // CreateProcess may write into its command line
    if (CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                       workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &info)) {
      error = ERROR_SUCCESS;
      break;
    }
    error = GetLastError();
    // Only this one error is tried again, up to three starts in all with 100 ms after each
    // refusal; any other is reported at once.
    if (error != ERROR_INTERNAL_ERROR) break;
    Sleep(100);
  }
  if (error != ERROR_SUCCESS) {
    error_ = "cannot start " + commandLine + (workingDir.empty() ? "" : " in " + workingDir) + ": " +
             ErrorText(error);
    return false;
  }
  platform::KernelHandle thread(info.hThread);
  process_.Reset(info.hProcess);
  // Windows does not reuse an id while a handle to its process is open, so searches by this id
  // cannot hit another program's windows, even after the exit.
  id_ = info.dwProcessId;
  return true;
}

// A wait of 0 ms returns at once, and a timeout then means that the process has not ended. Without
// a process the answer is false.
bool SetupProcess::IsRunning() const { return process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; }

HWND SetupProcess::WaitForWindow(const char* caption, DWORD timeoutMs) const {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows(id_)) {
          if (IsWindowVisible(window) && Caption(window) == caption) {
            found = window;
            return true;
          }
        }
        // Ends the wait early when the process is gone, as no window can come any more; the result
        // is then null, just as after a timeout.
        return !IsRunning();
      },
      timeoutMs);
  return found;
}

bool SetupProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
  // On a timeout, or with no process, the caller's exit code is left untouched.
  if (!process_ || WaitForSingleObject(process_.Get(), timeoutMs) != WAIT_OBJECT_0) return false;
  DWORD code = 0;
  GetExitCodeProcess(process_.Get(), &code);
  if (exitCode) *exitCode = code;
  return true;
}

void SetupProcess::Terminate() {
  if (!IsRunning()) return;
  TerminateProcess(process_.Get(), 0xE2E);
  // TerminateProcess returns before the process is gone. Without this wait its files could still
  // be in use when the test deletes its folder.
  WaitForSingleObject(process_.Get(), kWaitMs);
}

std::string SetupProcess::Describe() const {
  // After a failed Start this carries the reason kept in error_, so a test's message shows why
  // there is no process.
  if (!process_) return "process not started" + (error_.empty() ? std::string() : ": " + error_);
  std::string text = "process " + std::to_string(id_) + " (" + program_ + ")";
  DWORD code = 0;
  if (!IsRunning() && GetExitCodeProcess(process_.Get(), &code))
    return text + " exited with code " + std::to_string(code);
  return text + " running; windows:\n" + DescribeWindows(id_);
}

std::vector<HWND> TopLevelWindows(DWORD processId) {
  std::vector<HWND> all;
  // Lists the top-level windows of every process first; the loop below keeps those of the one
  // asked for.
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> mine;
  for (HWND window : all) {
    if (ProcessOf(window) == processId) mine.push_back(window);
  }
  return mine;
}

HWND WaitForDialog(DWORD processId, const char* caption, DWORD timeoutMs) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindows(processId)) {
          // "#32770" is the system's class for dialogs, message boxes included. A null caption
          // takes any of them. Having only an id, this wait does not stop early when the process
          // ends.
          if (IsWindowVisible(window) && ClassName(window) == "#32770" && (!caption || Caption(window) == caption)) {
            found = window;
            return true;
          }
        }
        return false;
      },
      timeoutMs);
  return found;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  for (;;) {
    // The condition is tested before the clock, so it runs at least once even with a timeout of 0,
    // and once more after the last sleep.
    if (condition()) return true;
    if (GetTickCount64() >= deadline) return false;
    Sleep(kPollMs);
  }
}

std::string DescribeWindows(DWORD processId) {
  auto line = [](HWND window, const std::string& text, const char* indent) {
    char id[32];
    std::snprintf(id, sizeof id, "%ld", static_cast<long>(GetDlgCtrlID(window)));
    return std::string(indent) + ClassName(window) + " " + Quoted(text) + " id " + id +
           (IsWindowVisible(window) ? "" : " hidden") + (IsWindowEnabled(window) ? "" : " disabled") + "\n";
  };
  std::string text;
  for (HWND window : TopLevelWindows(processId)) {
    text += line(window, Caption(window), "  ");
    // Reading a child's text needs its program to answer. The short limit keeps this report from
    // hanging on a stuck one, whose texts then show as empty.
    for (HWND child : Children(window)) text += line(child, Text(child, 1000), "    ");
  }
  return text.empty() ? "  (no windows)\n" : text;
}

// ---- Reading windows ------------------------------------------------------------------------------------

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  // Also visits the children of children, so a control inside a panel is found from the main
  // window.
  EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
  return children;
}

HWND FindChild(HWND parent, const char* className, const char* text) {
  for (HWND child : Children(parent)) {
    // A null class or text matches anything. The class is tested first because it needs no message
    // to the other program, while Text sends two.
    if (className && lstrcmpiA(ClassName(child).c_str(), className) != 0) continue;
    if (text && Text(child) != text) continue;
    return child;
  }
  return nullptr;
}

std::string Text(HWND window, DWORD timeoutMs) {
  DWORD_PTR length = 0;
  if (!SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0, timeoutMs, &length)) return std::string();
  // WM_GETTEXTLENGTH may overestimate (multi-byte text); WM_GETTEXT says how much it copied.
  std::string text(length + 1, '\0');
  DWORD_PTR copied = 0;
  if (!SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), timeoutMs, &copied))
    return std::string();
  // The copied count leaves out the null: a length of 5 gives a buffer of 6 and 5 copied
  // characters. The smaller number counts if the text changed between the two messages.
  text.resize(std::min<size_t>(copied, length));
  return text;
}

std::string ClassName(HWND window) {
  char name[256] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

bool IsEnabled(HWND window) { return IsWindowEnabled(window) != 0; }

bool IsVisible(HWND window) { return IsWindowVisible(window) != 0; }

bool IsMaximized(HWND window) { return IsZoomed(window) != 0; }

int GetCheck(HWND button) {
  // Without an answer this stays 0, which is BST_UNCHECKED, so a program that hangs looks like an
  // unticked box.
  DWORD_PTR state = 0;
  SendWithTimeout(button, BM_GETCHECK, 0, 0, kWaitMs, &state);
  return static_cast<int>(state);
}

// The limits come back as the message's result: a PBRANGE pointer would not reach another process.
ProgressRange GetProgressRange(HWND progressBar) {
  DWORD_PTR low = 0;
  DWORD_PTR high = 0;
  // TRUE asks for the low limit, FALSE for the high one.
  SendWithTimeout(progressBar, PBM_GETRANGE, TRUE, 0, kWaitMs, &low);
  SendWithTimeout(progressBar, PBM_GETRANGE, FALSE, 0, kWaitMs, &high);
  return {static_cast<int>(low), static_cast<int>(high)};
}

int GetProgressPos(HWND progressBar) {
  DWORD_PTR pos = 0;
  SendWithTimeout(progressBar, PBM_GETPOS, 0, 0, kWaitMs, &pos);
  return static_cast<int>(pos);
}

COLORREF ScreenPixel(HWND window, int clientX, int clientY) {
  POINT point = {clientX, clientY};
  // Reads the screen itself, so another window lying on top at that point gives its own colour.
  if (!ClientToScreen(window, &point)) return CLR_INVALID;
  platform::WindowDC screen(nullptr);
  return screen.Get() ? GetPixel(screen.Get(), point.x, point.y) : CLR_INVALID;
}

// ---- Acting ---------------------------------------------------------------------------------------------

bool Click(HWND button, DWORD timeoutMs) {
  // A message would reach a button that no user could press, so hidden and disabled ones are
  // refused first.
  if (!IsWindowEnabled(button) || !IsWindowVisible(button)) return false;
  // Returns only when the program has handled the click. If the click opens a modal box, that
  // takes until the box closes or the time runs out; PostClick is for those.
  return SendWithTimeout(button, BM_CLICK, 0, 0, timeoutMs, nullptr);
}

bool PostClick(HWND button) {
  if (!IsWindowEnabled(button) || !IsWindowVisible(button)) return false;
  // True means only that the click was queued; callers have to wait for its effect.
  return PostMessageA(button, BM_CLICK, 0, 0) != 0;
}

bool SetText(HWND window, const std::string& text) {
  DWORD_PTR accepted = 0;
  return SendWithTimeout(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), kWaitMs, &accepted) &&
         accepted != 0;
}

bool SetCheck(HWND checkBox, bool checked) {
  const int wanted = checked ? BST_CHECKED : BST_UNCHECKED;
  // Clicks instead of setting the state, so that the program hears of the change as it would from
  // a user. A box already in the wanted state is left alone, since a click would turn it the other
  // way.
  if (GetCheck(checkBox) != wanted) Click(checkBox);
  return GetCheck(checkBox) == wanted;
}

// ---- Message boxes --------------------------------------------------------------------------------------

std::string MessageBoxText(HWND box) {
  // GetDlgItemTextA is not reliable for another process's box; WM_GETTEXT is copied across.
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? Text(text) : std::string();
}

bool PressOk(HWND box) {
  // Wine's box also holds hidden buttons of other kinds: take the one with the OK id.
  HWND ok = GetDlgItem(box, IDOK);
  // Posted, so the call does not wait while the box closes and its owner carries on.
  return ok && PostMessageA(ok, BM_CLICK, 0, 0) != 0;
}

bool PressButton(HWND box, int id, const char* caption) {
  const HWND button = GetDlgItem(box, id);
  // The caption is compared as well as the id, so a box with other wording fails the test instead
  // of being answered.
  return button && Text(button) == caption && PostClick(button);
}

// ---- Current user's registry ----------------------------------------------------------------------------

namespace {

bool SetUserValue(const std::string& key, const std::string& name, DWORD type, const BYTE* data, DWORD size) {
  HKEY created = nullptr;
  // Opens the key when it exists and creates it, with any missing parents, when it does not.
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created, nullptr) !=
      ERROR_SUCCESS)
    return false;
  const platform::RegKeyHandle opened(created);
  return RegSetValueExA(opened.Get(), name.c_str(), 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace

bool SetUserString(const std::string& key, const std::string& name, const std::string& value) {
  // The stored size of a REG_SZ includes its null, hence the + 1: "abc" is written as 4 bytes.
  return SetUserValue(key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>(value.size() + 1));
}

bool SetUserDword(const std::string& key, const std::string& name, DWORD value) {
  return SetUserValue(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

std::optional<std::string> GetUserString(const std::string& key, const std::string& name) {
  HKEY raw = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_QUERY_VALUE, &raw) != ERROR_SUCCESS) return std::nullopt;
  const platform::RegKeyHandle opened(raw);
  DWORD type = 0;
  DWORD size = 0;
  // With no buffer, the call reports only the type and the size.
  if (RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return std::nullopt;
  std::string value(size + 1, '\0');
  // Here size still holds the stored length, which is one less than the buffer. If the value has
  // grown since the first call, this one fails and no value is returned.
  if (RegQueryValueExA(opened.Get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  // A stored string may or may not end with nulls. "abc" with its null has size 4: the buffer of 5
  // is cut to 4, and the loop then leaves 3.
  value.resize(std::min<size_t>(size, value.size()));
  while (!value.empty() && value.back() == '\0') value.pop_back();
  return value;
}

bool DeleteUserValue(const std::string& key, const std::string& name) {
  HKEY raw = nullptr;
  LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &raw);
  // Without the key there is no value either, which is the state asked for; a missing value counts
  // the same below.
  if (result == ERROR_FILE_NOT_FOUND) return true;
  if (result != ERROR_SUCCESS) return false;
  const platform::RegKeyHandle opened(raw);
  result = RegDeleteValueA(opened.Get(), name.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool DeleteUserKey(const std::string& key) {
  // Removes the key itself too, with everything below it.
  const LONG result = RegDeleteTreeA(HKEY_CURRENT_USER, key.c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

// ---- Helpers shared by several tests

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  const platform::FindHandle find(FindFirstFileA((path + "\\*").c_str(), &data));
  // A folder that cannot be listed gives the same empty list as one with nothing in it.
  if (!find) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find.Get(), &data));
  // The order of a listing depends on the file system; sorting lets tests compare it with a fixed
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

HWND FindEdit(HWND parent, bool multiLine) {
  for (HWND child : Children(parent)) {
    if (_stricmp(ClassName(child).c_str(), "Edit") != 0) continue;
    // Compares the style bit with the wish, so false finds the first single-line field and does
    // not merely accept any.
    if (((GetWindowLongPtrA(child, GWL_STYLE) & ES_MULTILINE) != 0) == multiLine) return child;
  }
  return nullptr;
}

HWND FindLog(HWND main) { return FindChild(main, kLogClass, nullptr); }

// Each pair is a virtual key and whether it goes up, so Ctrl+C takes four: Ctrl down, C down, C
// up, Ctrl up. The input goes to whichever window has the keyboard focus, so the caller must bring
// the right one to the front.
void TypeKeys(const std::vector<std::pair<WORD, bool>>& keys) {
  for (const auto& [key, up] : keys) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
    Sleep(40);
  }
}

std::optional<std::string> ClipboardText() {
  // Fails while another program holds the clipboard open. From here on, every way out must pass
  // CloseClipboard, or other programs stay locked out.
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::string> text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* chars = static_cast<const char*>(GlobalLock(data))) {
      // The memory belongs to the clipboard, so the text is copied before the unlock.
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

bool SetClipboardText(const std::string& text) {
  if (!OpenClipboard(nullptr)) return false;
  bool put = false;
  // SetClipboardData needs movable memory, and the extra byte is for the null that CF_TEXT ends
  // with.
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1)) {
    if (void* bytes = GlobalLock(memory)) {
      memcpy(bytes, text.c_str(), text.size() + 1);
      GlobalUnlock(memory);
      put = EmptyClipboard() && SetClipboardData(CF_TEXT, memory) != nullptr;
    }
    // After a successful SetClipboardData the system owns the memory and it must not be freed
    // here; in the other cases it is still ours.
    if (!put) GlobalFree(memory);
  }
  CloseClipboard();
  return put;
}

// ---- System colours -------------------------------------------------------------------------------------

SystemColours::SystemColours(const std::vector<std::pair<int, COLORREF>>& colours) {
  std::vector<COLORREF> wanted;
  for (const auto& colour : colours) {
    indexes_.push_back(colour.first);
    // Saved before the change, in the same order as the indexes, because the destructor hands both
    // lists back together. The colours are those of the whole desktop, not of this process alone.
    former_.push_back(GetSysColor(colour.first));
    wanted.push_back(colour.second);
  }
  ok_ = SetSysColors(static_cast<int>(indexes_.size()), indexes_.data(), wanted.data()) != 0;
}

SystemColours::~SystemColours() { SetSysColors(static_cast<int>(indexes_.size()), indexes_.data(), former_.data()); }

// ---- Links (under Wine) ----------------------------------------------------------------------------------

std::string UnixPath(const std::string& windowsPath) {
  // Wine's own export; its result is allocated on the process heap.
  using UnixNameFn = char*(CDECL*)(const WCHAR*);
  const auto unixName = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  // On Windows itself the export does not exist, and the empty result makes the link helpers below
  // fail.
  if (!unixName) return "";
  std::wstring wide(windowsPath.size() + 1, L'\0');
  // A length of -1 converts the null as well. The wide text never needs more units than the bytes
  // it comes from, so size + 1 is enough.
  const int length =
      MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  if (length <= 0) return "";
  char* name = unixName(wide.c_str());
  if (!name) return "";
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

std::string DosDevicesFolder() {
  // C:'s own entry is a link ("c:" -> ../drive_c): the folder that holds it, taken from its name.
  const std::string drive = UnixPath("C:\\");
  // For "/w/dosdevices/c:/" the match is at 13, and the first 14 characters, "/w/dosdevices/", are
  // returned with their slash.
  const std::size_t at = drive.rfind("/c:");
  return at == std::string::npos ? "" : drive.substr(0, at + 1);
}

namespace {

// Starts a Unix program through Wine (which runs ELF files it is given) and returns at once: Wine does
// not wait for it, so callers wait for its effect.
// Wine makes no Windows process for a Unix program, and its CreateProcess then fills PROCESS_INFORMATION
// with whatever its own stack held (Wine 8). Those "handles" are never closed: in a 32-bit program under
// WoW64 they were handles of this process, the desktop's among them, and every window after that failed
// ("Cannot get server thread queue").
bool StartUnixProgram(const std::string& program, const std::vector<std::string>& args) {
  std::string line = program;
  // Blanks in an argument survive through the quotes, but a quote inside one is not escaped.
  for (const std::string& arg : args) line += " \"" + arg + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // By default Wine shows the Unix root as drive Z:, so "/bin/ln" is started as "Z:/bin/ln".
  const std::string windowsProgram = "Z:" + program;
  return CreateProcessA(windowsProgram.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info) != FALSE;
}

bool Exists(const std::string& windowsPath) {
  return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool UnixHardLink(const std::string& target, const std::string& link) {
  const std::string targetUnix = UnixPath(target), linkUnix = UnixPath(link);
  if (targetUnix.empty() || linkUnix.empty() || !StartUnixProgram("/bin/ln", {targetUnix, linkUnix})) return false;
  // The exit code of ln is out of reach, so the link's appearance, within five seconds, is the
  // sign of success.
  return WaitUntil([&] { return Exists(link); }, 5000);
}

bool UnixRename(const std::string& from, const std::string& to) {
  const std::string fromUnix = UnixPath(from), toUnix = UnixPath(to);
  // With -T, mv takes the last path as the new name itself; otherwise an existing folder of that
  // name would receive the source inside it.
  if (fromUnix.empty() || toUnix.empty() || !StartUnixProgram("/bin/mv", {"-T", fromUnix, toUnix})) return false;
  // Both halves are needed: the new name must be there and the old one gone.
  return WaitUntil([&] { return Exists(to) && !Exists(from); }, 5000);
}

UnixLink::UnixLink(const std::string& targetUnix, const std::string& linkUnix, const std::string& visibleAs)
    : link_(linkUnix), visibleAs_(visibleAs) {
  const auto quoted = [](const std::string& path) { return "'" + path + "'"; };
  const std::string parent = linkUnix.substr(0, linkUnix.rfind('/'));
  // The shell makes the missing parent folders first and links only if that worked. The link
  // counts as made once it shows under its Windows name, so a link whose target does not exist may
  // time out and throw.
  if (targetUnix.empty() || linkUnix.empty() ||
      !StartUnixProgram("/bin/sh", {"-c", "mkdir -p " + quoted(parent) + " && ln -s " + quoted(targetUnix) + " " +
                                              quoted(linkUnix)}) ||
      !WaitUntil([&] { return Exists(visibleAs); }, 5000)) {
    throw std::runtime_error("cannot make the link " + linkUnix + " -> " + targetUnix + " (" + visibleAs + ")");
  }
}

// A path that has no Unix form arrives as an empty string, and the constructor above then throws.
UnixLink::UnixLink(const std::string& target, const std::string& link)
    : UnixLink(UnixPath(target), UnixPath(link), link) {}

// Waits until the name is gone, so that what runs next does not still meet the link; a failure
// passes in silence.
UnixLink::~UnixLink() {
  // rm without -r takes the link away and never follows it.
  if (StartUnixProgram("/bin/rm", {"-f", link_})) WaitUntil([&] { return !Exists(visibleAs_); }, 5000);
}

}  // namespace e2e
