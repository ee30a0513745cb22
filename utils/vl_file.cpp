// File-system utilities: directory tests, directory chains, safe file replacement, the manifest's file.
#include "utils/vl_file.h"

#include <windows.h>

#include <cstring>

#include "core/PathText.h"
#include "toolkit/Handles.h"

namespace utils {

namespace {

constexpr std::size_t kMaxNameLength = 255;

// True when every name of the path is an ordinary one: not empty, not "." or "..", no wildcard or
// reserved character, no trailing dot or blank (which the system drops), at most 255 characters. For such
// a path a directory's existence implies that of every directory above it.
bool IsPlainPath(const std::string& path, std::size_t root) {
  std::size_t start = root;
  while (start < path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::size_t length = end - start;
    if (length == 0 || length > kMaxNameLength) return false;
    const char last = path[end - 1];
    if (last == '.' || last == ' ') return false;
    if (path.find_first_of("*?\"<>|:/", start) < end) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

bool DirExists(const std::string& path) {
  // The search would treat these as patterns and report whatever matches them (Windows also takes '<',
  // '>' and '"' as wildcards, Wine does not).
  if (path.find_first_of("*?<>\"") != std::string::npos) return false;
  WIN32_FIND_DATAA data;
  tk::FindHandle find(::FindFirstFileA(path.c_str(), &data));
  return find.Valid() && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

SysResult MakeDirPath(std::string path) {
  if (path.empty()) return {};
  if (DirExists(path)) return {};
  if (path.back() != '\\') path += '\\';
  // The walk starts below the root: a UNC root cannot be created or found as a directory, so it is skipped
  // like a drive root.
  std::size_t start = core::RootLength(path);
  // Usually only the last level is missing. When its parent exists, the walk below would find every
  // level above present and create just the last one: do that straight away, without asking about each.
  const std::string full = path.substr(0, path.size() - 1);
  const std::size_t parentEnd = full.rfind('\\');
  if (start > 0 && parentEnd != std::string::npos && parentEnd >= start && IsPlainPath(full, start) &&
      DirExists(full.substr(0, parentEnd))) {
    if (::CreateDirectoryA(full.c_str(), nullptr)) return {};
    const DWORD code = ::GetLastError();
    // Given with a trailing backslash, an existing directory was not found above: it may be there.
    return DirExists(full) ? SysResult{} : SysFailure(code);
  }
  // One level per pass, from the outermost missing directory inwards.
  while (start < path.size()) {
    const std::size_t slash = path.find('\\', start);
    // A name longer than the system allows cannot exist: fail rather than claim it was made.
    if (slash == std::string::npos || slash - start > kMaxNameLength) return SysFailure(ERROR_FILENAME_EXCED_RANGE);
    const std::string prefix = path.substr(0, slash);
    if (!prefix.empty() && !DirExists(prefix) && !::CreateDirectoryA(prefix.c_str(), nullptr)) {
      const DWORD code = ::GetLastError();
      // Someone else may have made it in the meantime: that is as good.
      if (!DirExists(prefix)) return SysFailure(code);
    }
    start = slash + 1;
  }
  return {};
}

namespace {

// Lets the window repaint during one long copy; the pump decides how often it really looks. Wine 8 never
// calls a copy's progress routine, so under Wine a large file still holds the window until it is copied;
// Windows calls it for every chunk.
DWORD CALLBACK OnCopyProgress(LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, LARGE_INTEGER, DWORD, DWORD, HANDLE,
                              HANDLE, LPVOID data) {
  const auto* pump = static_cast<const CopyPump*>(data);
  if (*pump) (*pump)();
  return PROGRESS_CONTINUE;
}

bool CopyWithPump(const std::string& source, const std::string& target, const CopyPump& pump, DWORD flags) {
  return ::CopyFileExA(source.c_str(), target.c_str(), &OnCopyProgress, const_cast<CopyPump*>(&pump), nullptr,
                       flags) != FALSE;
}

void RemoveFile(const std::string& path) {
  // A copy of a read-only source is read-only itself and would refuse to go.
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(path.c_str());
}

bool IsExistsError(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// Temporary names in the style of GetTempFileName ("tws" and up to four hex digits), without creating a
// file to reserve the name: the copy itself refuses a name that is taken.
unsigned g_tempCounter = 0;

std::string TempName() {
  if (g_tempCounter == 0) g_tempCounter = ::GetTickCount() ^ (::GetCurrentProcessId() << 8);
  unsigned value = ++g_tempCounter & 0xFFFFu;
  std::string hex;
  do {
    hex.insert(hex.begin(), "0123456789ABCDEF"[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  return "tws" + hex + ".tmp";
}

// Copies source to a new temporary name in folder; *temp receives the name. The copy refuses a name that
// is taken, so whatever a failed copy left at the name is a partial copy of ours and is removed.
SysResult CopyToTemporary(const std::string& source, const std::string& folder, const CopyPump& pump,
                          std::string* temp) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = folder + TempName();
    if (CopyWithPump(source, *temp, pump, COPY_FILE_FAIL_IF_EXISTS)) return {};
    const DWORD code = ::GetLastError();
    if (IsExistsError(code)) continue;  // a name taken by someone else: try the next
    RemoveFile(*temp);
    return SysFailure(code);
  }
  return SysFailure(ERROR_FILE_EXISTS);
}

}  // namespace

SysResult CopyFileReplacing(const std::string& source, const std::string& target, const CopyPump& pump) {
  // The copy goes to a new name beside the target and takes the target's name only once it is complete:
  // a run stopped in the middle (killed, power gone) leaves no partial file under the name, which a later
  // Update would keep as installed.
  const std::string folder = target.substr(0, target.find_last_of("\\:") + 1);
  std::string temp;
  const SysResult copied = CopyToTemporary(source, folder, pump, &temp);
  if (!copied) return copied;

  // Most targets are new: the rename without replacing succeeds at once (asking the file system first
  // whether the target exists would cost a fifth of a small file's copy under Wine).
  if (::MoveFileExA(temp.c_str(), target.c_str(), 0)) return {};
  DWORD code = ::GetLastError();
  if (IsExistsError(code)) {
    const DWORD existing = ::GetFileAttributesA(target.c_str());
    // The system's own copy refuses to overwrite a read-only or hidden file; a rename over it would not,
    // so ask first.
    if (existing == INVALID_FILE_ATTRIBUTES) {
      code = ::GetLastError();
    } else if (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) {
      code = ERROR_ACCESS_DENIED;
    } else if (::MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return {};
    } else {
      code = ::GetLastError();
    }
  }
  RemoveFile(temp);
  return SysFailure(code);
}

namespace {

bool IsMissingError(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

}  // namespace

SysValue<Removal> RemoveNamedFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    return IsMissingError(code) ? SysSuccess(Removal::Absent) : SysFailure(code, Removal::Failed);
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return SysFailure(ERROR_ACCESS_DENIED, Removal::Failed);
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly) ::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (::DeleteFileA(path.c_str())) return SysSuccess(Removal::Removed);
  const DWORD code = ::GetLastError();
  // In use, say: it stays, and stays as it was.
  if (readOnly) ::SetFileAttributesA(path.c_str(), attributes);
  return SysFailure(code, Removal::Failed);
}

SysValue<Removal> RemoveEmptyFolder(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = ::GetLastError();
    return IsMissingError(code) ? SysSuccess(Removal::Absent) : SysFailure(code, Removal::Failed);
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return SysFailure(ERROR_DIRECTORY, Removal::Failed);
  // The system removes a folder only when it is empty: nothing in it is ever deleted here.
  if (::RemoveDirectoryA(path.c_str())) return SysSuccess(Removal::Removed);
  const DWORD code = ::GetLastError();
  return code == ERROR_DIR_NOT_EMPTY ? SysSuccess(Removal::Kept) : SysFailure(code, Removal::Failed);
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

PathKind KindOfPath(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::Missing;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return PathKind::Link;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::File;
}

std::string FullPathName(const std::string& path) {
  std::string full(MAX_PATH, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length = ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.assign(length, '\0');  // the length asked for includes the NUL
  }
  return path;
}

std::string FoldedPath(std::string path) {
  if (!path.empty()) ::CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
  return path;
}

namespace {

// The long form of path when it exists; "" otherwise.
std::string LongPathName(const std::string& path) {
  std::string result(MAX_PATH, '\0');
  DWORD length = ::GetLongPathNameA(path.c_str(), result.data(), static_cast<DWORD>(result.size()));
  if (length >= result.size()) {
    result.assign(length, '\0');
    length = ::GetLongPathNameA(path.c_str(), result.data(), static_cast<DWORD>(result.size()));
  }
  if (length == 0 || length >= result.size()) return std::string();
  result.resize(length);
  return result;
}

}  // namespace

std::string ComparablePath(const std::string& path) {
  std::string full = core::WithoutTrailingBackslashes(FullPathName(path));
  // The deepest part that exists in its long form, the rest as it is.
  std::string rest;
  for (std::string head = full; head.size() > core::RootLength(head + '\\');) {
    const std::string longHead = LongPathName(head);
    if (!longHead.empty()) {
      full = core::WithoutTrailingBackslashes(longHead) + rest;
      break;
    }
    const std::size_t slash = head.rfind('\\');
    if (slash == std::string::npos) break;
    rest = head.substr(slash) + rest;
    head.erase(slash);
  }
  return FoldedPath(full);
}

namespace {

// Opened for reading with the sharing the system's copy uses; a link is opened itself, not followed.
tk::FileHandle OpenForComparing(const std::string& path) {
  return tk::FileHandle(::CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Reads up to size bytes, as many as there are; false on a read error.
bool ReadFull(HANDLE file, char* buffer, DWORD size, DWORD* got) {
  *got = 0;
  while (*got < size) {
    DWORD part = 0;
    if (!::ReadFile(file, buffer + *got, size - *got, &part, nullptr)) return false;
    if (part == 0) break;
    *got += part;
  }
  return true;
}

}  // namespace

bool SameContents(const std::string& first, const std::string& second) {
  const tk::FileHandle a = OpenForComparing(first);
  const tk::FileHandle b = OpenForComparing(second);
  if (!a || !b) return false;
  LARGE_INTEGER sizeA, sizeB;
  if (!::GetFileSizeEx(a.Get(), &sizeA) || !::GetFileSizeEx(b.Get(), &sizeB) || sizeA.QuadPart != sizeB.QuadPart) {
    return false;
  }
  constexpr DWORD kChunk = 64 * 1024;
  std::unique_ptr<char[]> bufferA(new char[kChunk]), bufferB(new char[kChunk]);
  for (;;) {
    DWORD gotA = 0, gotB = 0;
    if (!ReadFull(a.Get(), bufferA.get(), kChunk, &gotA) || !ReadFull(b.Get(), bufferB.get(), kChunk, &gotB)) {
      return false;
    }
    if (gotA != gotB || std::memcmp(bufferA.get(), bufferB.get(), gotA) != 0) return false;
    if (gotA < kChunk) return true;
  }
}

std::string ReadWholeFile(const std::string& path) {
  std::unique_ptr<core::ByteSource> source = OpenReadOnly(path);
  std::string bytes;
  char buffer[16 * 1024];
  while (const std::size_t got = source->Read(buffer, sizeof buffer)) bytes.append(buffer, got);
  return bytes;
}

std::unique_ptr<core::ByteSource> OpenReadOnly(const std::string& path) {
  tk::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD code = ::GetLastError();
    throw InOutError(code, InOutErrorText(code));
  }
  return std::make_unique<FileByteSource>(std::move(file));
}

}  // namespace utils
