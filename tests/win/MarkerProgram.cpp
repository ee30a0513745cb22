// A stand-in program for start-up tests: records how it was started in "<its own path>.marker".
//
// The marker holds four lines: "cwd=" and the current directory, "cmdline=" and the command line as
// the process received it, "show=" and the show command from the start-up record (-1 when the starter
// did not set one), "parent=" and the id of the process that started it (0 when not found). With
// "--delay=N" as its first argument it waits N ms before writing, so that a test can tell whether its
// starter waited for it. The marker appears whole (written aside, then renamed).
#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string temp = path + ".part";
  const HANDLE file =
      ::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == text.size() && ::MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

DWORD ParentProcessId() {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  for (BOOL more = ::Process32First(snapshot, &entry); more; more = ::Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  }
  ::CloseHandle(snapshot);
  return parent;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char kDelay[] = "--delay=";
  if (__argc > 1 && std::strncmp(__argv[1], kDelay, sizeof(kDelay) - 1) == 0) {
    ::Sleep(static_cast<DWORD>(std::strtoul(__argv[1] + sizeof(kDelay) - 1, nullptr, 10)));
  }

  char module[MAX_PATH * 2] = {};
  const DWORD moduleLength = ::GetModuleFileNameA(nullptr, module, sizeof(module));
  if (moduleLength == 0 || moduleLength >= sizeof(module)) return 2;
  char cwd[MAX_PATH * 2] = {};
  const DWORD cwdLength = ::GetCurrentDirectoryA(sizeof(cwd), cwd);
  if (cwdLength == 0 || cwdLength >= sizeof(cwd)) return 3;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  ::GetStartupInfoA(&startup);
  const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

  const std::string text = std::string("cwd=") + cwd + "\r\ncmdline=" + ::GetCommandLineA() +
                           "\r\nshow=" + std::to_string(show) +
                           "\r\nparent=" + std::to_string(ParentProcessId()) + "\r\n";
  return WriteWhole(std::string(module) + ".marker", text) ? 0 : 4;
}
