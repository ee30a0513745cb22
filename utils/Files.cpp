// File-system utilities: directory tests, directory chains, safe file replacement, the manifest's file.
#include "utils/Files.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Hex.h"
#include "core/PathText.h"
#include "core/Sha256.h"
#include "platform/Handles.h"
#include "utils/HeldFolder.h"

// RtlGenRandom: advapi32's export of the system's secure random source, which setup.exe imports already
// (BCryptGenRandom would add bcrypt.dll). <ntsecapi.h> declares it only under a name of its own.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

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
  platform::FindHandle find(::FindFirstFileA(path.c_str(), &data));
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

bool IsExistsError(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

constexpr int kNetworkOpenInformation = 34;  // FileNetworkOpenInformation: times, sizes, attributes

// 64 KiB a read and a write: larger chunks made a large copy stall now and then under Wine, smaller ones
// cost more calls.
constexpr DWORD kCopyChunk = 64 * 1024;

// Attributes a new file can be created with. Read-only comes last: a file created read-only refuses to be
// marked for deletion.
constexpr DWORD kCreatedAttributes = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Marks an open file to be deleted when its handle closes, or takes the mark back. While the mark is on,
// whatever ends the copy (a failure, or the process killed: the system closes its handles) leaves
// nothing under the file's name.
bool MarkForDeletion(HANDLE file, bool mark) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = mark ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &info, sizeof info) != FALSE;
}

// Creates name in folder as a new file for a copy, marked for deletion from the first moment; *code gets
// the system's code when it cannot.
platform::FileHandle CreateMarked(const HeldFolder& folder, const std::string& name, DWORD sourceAttributes,
                                  DWORD* code) {
  const DWORD attributes = sourceAttributes & kCreatedAttributes;
  platform::FileHandle file = folder.CreateNewFile(name, GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES,
                                                   attributes ? attributes : FILE_ATTRIBUTE_NORMAL, code);
  if (!file) return file;
  if (!MarkForDeletion(file.Get(), true)) {
    // Unguarded, it would outlive a failure: it goes now (the handle may delete it), and the copy with it.
    *code = ::GetLastError();
    FILE_DISPOSITION_INFO info{};
    info.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &info, sizeof info);
    file.Reset();
  }
  return file;
}

// The copy's one buffer, made on first use (as a static array it would sit in the program file): the
// installer copies on one thread, one file at a time.
char* CopyBuffer() {
  static const std::unique_ptr<char[]> buffer(new char[kCopyChunk]);
  return buffer.get();
}

// Copies what is left of source into target; the digest, when there is one, sees every byte written.
// The pump runs between chunks. The source must give exactly size bytes, its size when it was opened: one
// that another program cut short or made longer meanwhile is neither version (ERROR_FILE_INVALID).
// ERROR_SUCCESS or the system's code.
DWORD CopyData(HANDLE source, HANDLE target, ULONGLONG size, const CopyPump& pump, core::Sha256* digest) {
  char* const buffer = CopyBuffer();
  ULONGLONG copied = 0;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(source, buffer, kCopyChunk, &got, nullptr)) return ::GetLastError();
    // A network source may give less than asked before its end: only nothing is the end.
    if (got == 0) return copied == size ? ERROR_SUCCESS : ERROR_FILE_INVALID;
    copied += got;
    if (copied > size) return ERROR_FILE_INVALID;
    if (digest) digest->Update(buffer, got);
    DWORD written = 0;
    if (!::WriteFile(target, buffer, got, &written, nullptr)) return ::GetLastError();
    if (written != got) return ERROR_DISK_FULL;
    // Between chunks only: a small file is one short chunk, and the run lets the window look between items.
    if (pump && got == kCopyChunk) pump();
  }
}

// What the copy needs to know of its source, asked in one call: under Wine every question about a file costs
// about as much as the copy of a small one.
struct SourceInfo {
  LARGE_INTEGER creationTime;
  LARGE_INTEGER lastAccessTime;
  LARGE_INTEGER lastWriteTime;
  LARGE_INTEGER changeTime;
  LARGE_INTEGER allocationSize;
  LARGE_INTEGER endOfFile;
  ULONG fileAttributes;
  ULONG reserved;
};

// The copy's last steps while it is still marked: the source's time stamp, and the check of its bytes.
DWORD Complete(HANDLE target, const SourceInfo& source, core::Sha256* digest, const std::string* expectedSha256) {
  if (digest && core::ToHex(digest->Final()) != *expectedSha256) return ERROR_CRC;
  FILETIME written;
  written.dwLowDateTime = static_cast<DWORD>(source.lastWriteTime.QuadPart);
  written.dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(source.lastWriteTime.QuadPart) >> 32);
  if (!::SetFileTime(target, nullptr, nullptr, &written)) return ::GetLastError();
  return ERROR_SUCCESS;
}

// A read-only source gives a read-only copy, set once the file is no longer marked.
void SetReadOnlyLast(HANDLE target, DWORD sourceAttributes) {
  if (!(sourceAttributes & FILE_ATTRIBUTE_READONLY)) return;
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = sourceAttributes & (kCreatedAttributes | FILE_ATTRIBUTE_READONLY);
  ::SetFileInformationByHandle(target, FileBasicInfo, &basic, sizeof basic);
}

}  // namespace

SysValue<std::string> TempFileName() {
  // 64 bits from the system's secure source once per process, then counted on from there: a name nobody
  // can foresee, among more than anyone can take, without asking the source for every file (under Wine
  // that costs about as much as a small file's copy).
  static ULONGLONG next = 0;
  static bool seeded = false;
  if (!seeded) {
    if (!SystemFunction036(&next, sizeof next)) return SysFailure(ERROR_GEN_FAILURE, std::string());
    seeded = true;
  }
  return SysSuccess("tws" + core::HexNumber(next++, 16) + ".tmp");
}

namespace {

// A copy's source, open for the copy, with what the copy needs to know of it.
struct OpenedSource {
  platform::FileHandle in;
  SourceInfo info{};
};

// Opens source so that nobody can write it while it is copied, so that what is installed is one version of
// it; others may go on reading it, and it may be renamed or deleted (a distribution being replaced)
// meanwhile. ERROR_SUCCESS or the system's code.
DWORD OpenSource(const std::string& source, OpenedSource* opened) {
  opened->in.Reset(::CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!opened->in) return ::GetLastError();
  IO_STATUS_BLOCK io{};
  const NTSTATUS asked = ::NtQueryInformationFile(opened->in.Get(), &io, &opened->info, sizeof opened->info,
                                                  static_cast<FILE_INFORMATION_CLASS>(kNetworkOpenInformation));
  if (!NT_SUCCESS(asked)) return ::RtlNtStatusToDosError(asked);
  if (opened->info.fileAttributes & FILE_ATTRIBUTE_DIRECTORY) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// Copies the opened source to a new file name in folder. The file is marked for deletion from its
// creation until it is complete: whatever ends the copy before (a failure, the process killed) leaves
// nothing under the name. On success *out holds the complete file, no longer marked; ERROR_SUCCESS or
// the system's code (ERROR_FILE_EXISTS or ERROR_ALREADY_EXISTS when something stands at name).
DWORD CopyToNew(OpenedSource& source, const HeldFolder& folder, const std::string& name, const CopyPump& pump,
                const std::string* expectedSha256, platform::FileHandle* out, bool marked = true) {
  DWORD code = ERROR_SUCCESS;
  platform::FileHandle file;
  if (marked) {
    file = CreateMarked(folder, name, source.info.fileAttributes, &code);
  } else {
    const DWORD attributes = source.info.fileAttributes & kCreatedAttributes;
    file = folder.CreateNewFile(name, GENERIC_WRITE | DELETE | FILE_WRITE_ATTRIBUTES,
                                attributes ? attributes : FILE_ATTRIBUTE_NORMAL, &code);
  }
  if (!file) return code;
  std::optional<core::Sha256> digest;
  if (expectedSha256) digest.emplace();
  core::Sha256* hash = digest ? &*digest : nullptr;
  code = CopyData(source.in.Get(), file.Get(), static_cast<ULONGLONG>(source.info.endOfFile.QuadPart), pump, hash);
  if (code == ERROR_SUCCESS) code = Complete(file.Get(), source.info, hash, expectedSha256);
  if (code != ERROR_SUCCESS) {
    if (!marked) MarkForDeletion(file.Get(), true);
    return code;  // closed marked: gone
  }
  if (marked && !MarkForDeletion(file.Get(), false)) return ::GetLastError();
  *out = std::move(file);
  return ERROR_SUCCESS;
}

}  // namespace

SysValue<CopiedFile> CopyToNewFile(const std::string& source, const HeldFolder& folder, const std::string& name,
                                   const CopyPump& pump, const std::string* expectedSha256, Unfinished unfinished) {
  OpenedSource opened;
  DWORD code = OpenSource(source, &opened);
  CopiedFile copied;
  if (code == ERROR_SUCCESS) {
    code = CopyToNew(opened, folder, name, pump, expectedSha256, &copied.file, unfinished == Unfinished::Marked);
  }
  if (code != ERROR_SUCCESS) return SysFailure(code, CopiedFile());
  copied.sourceAttributes = opened.info.fileAttributes;
  return SysSuccess(std::move(copied));
}

void FinishCopy(const CopiedFile& copied) { SetReadOnlyLast(copied.file.Get(), copied.sourceAttributes); }

SysResult DiscardCopy(CopiedFile& copied) {
  if (!copied.file) return {};
  const bool marked = MarkForDeletion(copied.file.Get(), true);
  const DWORD code = ::GetLastError();
  copied.file.Reset();
  return marked ? SysResult{} : SysFailure(code);
}

SysResult CopyFileInto(const std::string& source, const HeldFolder& folder, const std::string& name,
                       const CopyPump& pump, const std::string* expectedSha256) {
  OpenedSource opened;
  DWORD code = OpenSource(source, &opened);
  if (code != ERROR_SUCCESS) return SysFailure(code);
  // Most targets are new: the copy goes straight to the final name (asking first whether the target exists
  // would cost a fifth of a small file's copy under Wine).
  platform::FileHandle out;
  code = CopyToNew(opened, folder, name, pump, expectedSha256, &out);
  if (code == ERROR_SUCCESS) {
    SetReadOnlyLast(out.Get(), opened.info.fileAttributes);
    return {};
  }
  if (!IsExistsError(code)) return SysFailure(code);

  // A file is there: the copy goes to a temporary name beside it, marked likewise, and takes the target's
  // name only once complete, so that a failed copy keeps the old file. The system's own copy refuses to
  // overwrite a read-only or hidden file; a rename over it would not (Wine's not even read-only), so ask.
  // A link of that name is replaced itself, never followed.
  // Asked by name: what stands there is only looked at (a link swapped in meanwhile is replaced itself by
  // the rename below, never written through), and one call costs less than opening it.
  const DWORD existing = ::GetFileAttributesA((folder.Path() + "\\" + name).c_str());
  if (existing == INVALID_FILE_ATTRIBUTES) return SysFailure(::GetLastError());
  if (existing & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) {
    return SysFailure(ERROR_ACCESS_DENIED);
  }
  code = ERROR_FILE_EXISTS;
  for (int attempt = 0; attempt < 100 && IsExistsError(code); ++attempt) {
    const SysValue<std::string> temp = TempFileName();
    if (!temp) return temp;
    code = CopyToNew(opened, folder, temp.value, pump, expectedSha256, &out);  // a name taken: the next
  }
  if (code != ERROR_SUCCESS) return SysFailure(code);
  if (const SysResult moved = folder.MoveInto(out.Get(), name, true); !moved) {
    // Not in place (the target in use, say): the temporary goes by its handle's mark once more, or stays
    // for the folder's owner to see.
    MarkForDeletion(out.Get(), true);
    return moved;
  }
  SetReadOnlyLast(out.Get(), opened.info.fileAttributes);
  return {};
}

SysResult CopyFileReplacing(const std::string& source, const std::string& target, const CopyPump& pump,
                            const std::string* expectedSha256) {
  const std::string folder = core::DirectoryPart(target);
  const SysValue<HeldFolder> held = HeldFolder::Open(core::RootLength(folder) >= folder.size()
                                                         ? folder
                                                         : core::WithoutTrailingBackslashes(folder));
  if (!held) return held;
  return CopyFileInto(source, held.value, target.substr(folder.size()), pump, expectedSha256);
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
platform::FileHandle OpenForComparing(const std::string& path) {
  return platform::FileHandle(
      ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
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

Comparison CompareContents(HANDLE first, HANDLE second) {
  LARGE_INTEGER sizeA, sizeB;
  if (!::GetFileSizeEx(first, &sizeA) || !::GetFileSizeEx(second, &sizeB)) return Comparison::Unreadable;
  if (sizeA.QuadPart != sizeB.QuadPart) return Comparison::Different;
  constexpr DWORD kChunk = 64 * 1024;
  std::unique_ptr<char[]> bufferA(new char[kChunk]), bufferB(new char[kChunk]);
  for (;;) {
    DWORD gotA = 0, gotB = 0;
    if (!ReadFull(first, bufferA.get(), kChunk, &gotA) || !ReadFull(second, bufferB.get(), kChunk, &gotB)) {
      return Comparison::Unreadable;
    }
    if (gotA != gotB || std::memcmp(bufferA.get(), bufferB.get(), gotA) != 0) return Comparison::Different;
    if (gotA < kChunk) return Comparison::Same;
  }
}

SysResult DeleteByHandle(HANDLE file) { return MarkForDeletion(file, true) ? SysResult{} : SysFailure(::GetLastError()); }

bool SameContents(const std::string& first, const std::string& second) {
  const platform::FileHandle a = OpenForComparing(first);
  const platform::FileHandle b = OpenForComparing(second);
  return a && b && CompareContents(a.Get(), b.Get()) == Comparison::Same;
}

namespace {

// Sets the attributes of an open file; the handle needs FILE_WRITE_ATTRIBUTES.
bool SetAttributes(HANDLE file, DWORD attributes) {
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  basic.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

}  // namespace

namespace {

// A file of folder opened for its removal (with access besides), with its attributes when the system lets
// the handle carry them: Wine refuses to open a read-only file for its attributes (Windows does not).
struct ToRemove {
  platform::FileHandle file;
  bool attributesByHandle = false;
};
ToRemove OpenToRemove(const HeldFolder& folder, const std::string& name, DWORD access, DWORD share, DWORD* code) {
  ToRemove opened;
  opened.file = folder.OpenFile(name, access | DELETE | FILE_WRITE_ATTRIBUTES, share, code);
  opened.attributesByHandle = opened.file.Valid();
  if (!opened.file && *code == ERROR_ACCESS_DENIED) opened.file = folder.OpenFile(name, access | DELETE, share, code);
  return opened;
}

// Removes the opened file. A read-only file is made writable for its removal, and read-only again when it
// cannot go. Where the handle cannot carry that (Wine), the name does, and only when it still names the
// file opened.
SysValue<Removal> RemoveOpened(const HeldFolder& folder, const std::string& name, const ToRemove& opened) {
  HANDLE file = opened.file.Get();
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic)) {
    return SysFailure(::GetLastError(), Removal::Failed);
  }
  const DWORD attributes = basic.FileAttributes;
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  const std::string path = folder.Path() + "\\" + name;
  const auto setReadOnly = [&](bool on) {
    const DWORD wanted = on ? attributes : attributes & ~FILE_ATTRIBUTE_READONLY;
    if (opened.attributesByHandle) return SetAttributes(file, wanted);
    DWORD again = ERROR_SUCCESS;
    const platform::FileHandle now = folder.OpenFile(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_DELETE, &again);
    return now && IdentityOf(now.Get()) == IdentityOf(file) &&
           ::SetFileAttributesA(path.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL) != FALSE;
  };
  if (readOnly) setReadOnly(false);
  if (MarkForDeletion(file, true)) return SysSuccess(Removal::Removed);
  const DWORD code = ::GetLastError();
  // It stays, and stays as it was.
  if (readOnly) setReadOnly(true);
  return SysFailure(code, Removal::Failed);
}

}  // namespace

SysValue<Removal> RemoveIfSame(const HeldFolder& folder, const std::string& name, const std::string& original) {
  DWORD code = ERROR_SUCCESS;
  // Read and removed through one handle: what was compared is what goes. Others may go on reading it.
  const ToRemove opened = OpenToRemove(folder, name, GENERIC_READ, FILE_SHARE_READ, &code);
  if (!opened.file) {
    return IsMissingError(code) ? SysSuccess(Removal::Absent) : SysFailure(code, Removal::Failed);
  }
  const platform::FileHandle source = OpenForComparing(original);
  if (!source) return SysFailure(::GetLastError(), Removal::Failed);
  switch (CompareContents(opened.file.Get(), source.Get())) {
    case Comparison::Different: return SysSuccess(Removal::Kept);
    case Comparison::Unreadable: return SysFailure(ERROR_READ_FAULT, Removal::Failed);
    case Comparison::Same: break;
  }
  return RemoveOpened(folder, name, opened);
}

SysValue<Removal> RemoveFileIn(const HeldFolder& folder, const std::string& name) {
  DWORD code = ERROR_SUCCESS;
  const ToRemove opened =
      OpenToRemove(folder, name, SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &code);
  if (!opened.file) {
    return IsMissingError(code) ? SysSuccess(Removal::Absent) : SysFailure(code, Removal::Failed);
  }
  return RemoveOpened(folder, name, opened);
}

std::string ReadWholeFile(const std::string& path) {
  const platform::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  const auto fault = [] {
    const DWORD code = ::GetLastError();
    return InOutError(code, InOutErrorText(code));
  };
  if (!file) throw fault();
  std::string bytes;
  char buffer[16 * 1024];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) throw fault();
    if (got == 0) return bytes;
    bytes.append(buffer, got);
  }
}

}  // namespace utils
