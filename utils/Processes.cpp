// Process utilities: starting another program and the system's text for an error code.
#include "utils/Processes.h"

#include <vector>

#include "core/Hex.h"
#include "platform/Handles.h"

namespace utils {

SysResult RunProgram(const std::string& commandLine, const std::string& currentDir, bool wait, WORD showCommand) {
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = showCommand;
  PROCESS_INFORMATION info{};
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS,
                        nullptr, currentDir.empty() ? nullptr : currentDir.c_str(), &startup, &info)) {
    return SysFailure(::GetLastError());
  }
  const platform::KernelHandle process(info.hProcess);
  const platform::KernelHandle thread(info.hThread);
  if (wait) ::WaitForSingleObject(process.Get(), INFINITE);
  return {};
}

namespace {

// What the caller shows: the system's text in a 200-byte buffer, at most 199 characters.
constexpr std::size_t kMaxTextLength = 199;
// Wine refuses caller buffers of 32 KiB and more; beyond that the system allocates the buffer itself.
constexpr std::size_t kLargestCallerBuffer = 32 * 1024 - 1;

// Memory the system allocated with LocalAlloc for us (FORMAT_MESSAGE_ALLOCATE_BUFFER).
struct LocalMemoryTraits {
  using Type = HLOCAL;
  static Type Invalid() noexcept { return nullptr; }
  static void Close(Type h) noexcept { ::LocalFree(h); }
};
using LocalMemory = platform::ScopedHandle<LocalMemoryTraits>;

// Language 0 lets the system search neutral, thread, user, system and US English texts in turn, so a code
// is not reported as unknown merely because the user's language has no text for it.
constexpr DWORD kLanguage = 0;
constexpr DWORD kFlags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

// The first maxLength bytes of text at most, without splitting a double-byte character of the ANSI code
// page.
std::string Cut(const char* text, std::size_t length, std::size_t maxLength) {
  if (length <= maxLength) return std::string(text, length);
  std::size_t end = 0;
  while (end < length) {
    const std::size_t step = ::IsDBCSLeadByte(static_cast<BYTE>(text[end])) && end + 1 < length ? 2 : 1;
    if (end + step > maxLength) break;
    end += step;
  }
  return std::string(text, end);
}

// The system's text for code, at most maxLength bytes of it; empty when the system has none.
std::string SystemText(DWORD code, std::size_t maxLength) {
  if (maxLength == 0) return {};
  if (maxLength < kLargestCallerBuffer) {
    std::vector<char> buffer(maxLength + 1);
    const DWORD length =
        ::FormatMessageA(kFlags, nullptr, code, kLanguage, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    if (length > 0) return std::string(buffer.data(), length);
    // A text longer than the buffer makes the call fail outright; any other failure means there is none.
    if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  }
  // Fetch the text whole, then cut it.
  char* whole = nullptr;
  const DWORD length = ::FormatMessageA(kFlags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, code, kLanguage,
                                        reinterpret_cast<char*>(&whole), 0, nullptr);
  const LocalMemory owner(whole);
  return length > 0 && whole ? Cut(whole, length, maxLength) : std::string();
}

}  // namespace

std::string SysErrorText(DWORD code) { return SysErrorText(code, kMaxTextLength); }

std::string SysErrorText(DWORD code, std::size_t maxLength) {
  const DWORD savedError = ::GetLastError();
  std::string text = SystemText(code, maxLength);
  if (text.empty()) {
    // An empty text would leave "Error : " with nothing after it; the number at least can be looked up.
    text = "Unknown error " + std::to_string(static_cast<unsigned long>(code)) + " (0x" + core::HexNumber(code, 8) + ").";
  }
  ::SetLastError(savedError);
  return text;
}

core::Elevation ProcessElevation() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return core::Elevation::Unknown;
  const platform::KernelHandle owner(token);
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  if (!::GetTokenInformation(token, TokenElevationType, &type, sizeof(type), &size)) return core::Elevation::Unknown;
  switch (type) {
    case TokenElevationTypeDefault: return core::Elevation::Default;
    case TokenElevationTypeFull: return core::Elevation::Full;
    case TokenElevationTypeLimited: return core::Elevation::Limited;
  }
  return core::Elevation::Unknown;
}

}  // namespace utils
