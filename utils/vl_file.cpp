// File-system utilities: directory tests, directory chains, safe file replacement, the manifest's file.
#include "utils/vl_file.h"

#include <windows.h>

#include "toolkit/Handles.h"

namespace {

constexpr std::size_t kMaxNameLength = 255;

// Where the first directory below the root starts: after "C:\" or after "\\server\share\". A UNC root
// cannot be created or found as a directory, so it is skipped like a drive root.
std::size_t RootLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t server = path.find('\\', 2);
    if (server == std::string::npos) return path.size();
    const std::size_t share = path.find('\\', server + 1);
    return share == std::string::npos ? path.size() : share + 1;
  }
  return 0;
}

}  // namespace

bool DirExists(const std::string& path) {
  // The search would treat these as patterns and report whatever matches them.
  if (path.find_first_of("*?") != std::string::npos) return false;
  WIN32_FIND_DATAA data;
  tk::FindHandle find(::FindFirstFileA(path.c_str(), &data));
  return find.Valid() && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool MakeDirPath(std::string path) {
  if (path.empty()) return true;
  if (DirExists(path)) return true;
  if (path.back() != '\\') path += '\\';
  std::size_t start = RootLength(path);
  // One level per pass, from the outermost missing directory inwards.
  while (start < path.size()) {
    const std::size_t slash = path.find('\\', start);
    // A name longer than the system allows cannot exist: fail rather than claim it was made.
    if (slash == std::string::npos || slash - start > kMaxNameLength) return false;
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && !DirExists(prefix)) {
      if (!::CreateDirectoryA(prefix.c_str(), nullptr)) return false;
    }
    start = slash + 1;
  }
  return true;
}

namespace {

struct CopyProgress {
  const CopyPump* pump;
  DWORD last;
};

// Lets the window repaint during one long copy, at most every 50 ms. Wine 8 never calls a copy's progress
// routine, so under Wine a large file still holds the window until it is copied; Windows calls it for
// every chunk.
DWORD CALLBACK OnCopyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                              HANDLE, LPVOID data) {
  auto* progress = static_cast<CopyProgress*>(data);
  const DWORD now = ::GetTickCount();
  if (*progress->pump && now - progress->last >= 50) {
    progress->last = now;
    (*progress->pump)();
  }
  return PROGRESS_CONTINUE;
}

bool CopyWithPump(const std::string& source, const std::string& target, const CopyPump& pump) {
  CopyProgress progress{&pump, ::GetTickCount()};
  return ::CopyFileExA(source.c_str(), target.c_str(), &OnCopyProgress, &progress, nullptr, 0) != FALSE;
}

void RemoveFile(const std::string& path) {
  // A copy of a read-only source is read-only itself and would refuse to go.
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(path.c_str());
}

bool Fail(unsigned long* error, DWORD code) {
  if (error) *error = code;
  return false;
}

}  // namespace

bool CopyFileReplacing(const std::string& source, const std::string& target, const CopyPump& pump,
                       unsigned long* error) {
  const DWORD existing = ::GetFileAttributesA(target.c_str());
  if (existing == INVALID_FILE_ATTRIBUTES) {
    // Nothing to protect: copy straight to the target, and take back a partial copy if it fails.
    if (CopyWithPump(source, target, pump)) return true;
    const DWORD code = ::GetLastError();
    if (::GetFileAttributesA(target.c_str()) != INVALID_FILE_ATTRIBUTES) RemoveFile(target);
    return Fail(error, code);
  }
  // Windows refuses to replace a read-only file; a rename over it would not, so ask first.
  if (existing & FILE_ATTRIBUTE_DIRECTORY) return Fail(error, ERROR_ACCESS_DENIED);
  if (existing & FILE_ATTRIBUTE_READONLY) return Fail(error, ERROR_ACCESS_DENIED);

  const std::string folder = target.substr(0, target.find_last_of("\\:") + 1);
  char temp[MAX_PATH] = {};
  if (!::GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "tws", 0, temp)) return Fail(error, ::GetLastError());
  if (!CopyWithPump(source, temp, pump)) {
    const DWORD code = ::GetLastError();
    RemoveFile(temp);
    return Fail(error, code);
  }
  if (!::MoveFileExA(temp, target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD code = ::GetLastError();
    RemoveFile(temp);
    return Fail(error, code);
  }
  return true;
}

std::string InOutErrorText(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND: return "File not found";
    case ERROR_PATH_NOT_FOUND: return "Path not found";
    case ERROR_TOO_MANY_OPEN_FILES: return "Too many open files";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return "File access denied";
    case ERROR_HANDLE_EOF: return "Read beyond end of file";
    case ERROR_DISK_FULL: return "Disk full";
    default: return "I/O error " + std::to_string(code);
  }
}

namespace {

class FileByteSource : public core::ByteSource {
 public:
  explicit FileByteSource(tk::FileHandle file) : file_(std::move(file)) {}
  std::size_t Read(char* buffer, std::size_t size) override {
    DWORD got = 0;
    const DWORD want = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    if (!::ReadFile(file_.Get(), buffer, want, &got, nullptr)) {
      const DWORD code = ::GetLastError();
      throw InOutError(code, InOutErrorText(code));
    }
    return got;
  }

 private:
  tk::FileHandle file_;
};

}  // namespace

std::unique_ptr<core::ByteSource> OpenReadOnly(const std::string& path) {
  tk::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD code = ::GetLastError();
    throw InOutError(code, InOutErrorText(code));
  }
  return std::make_unique<FileByteSource>(std::move(file));
}
