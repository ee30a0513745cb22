// A folder held open by its handle, and the files and folders below it opened relative to that handle.
#include "utils/HeldFolder.h"

#include <winternl.h>

#include <vector>

#include "utils/Files.h"

namespace utils {

namespace {

// The NT open's options (winternl.h has the flags, not every one of them).
constexpr ULONG kOpen = 1;      // FILE_OPEN
constexpr ULONG kCreate = 2;    // FILE_CREATE
constexpr ULONG kOpenIf = 3;    // FILE_OPEN_IF
constexpr ULONG kDirectory = 0x00000001;     // FILE_DIRECTORY_FILE
constexpr ULONG kSequential = 0x00000004;    // FILE_SEQUENTIAL_ONLY
constexpr ULONG kSynchronous = 0x00000020;   // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kNonDirectory = 0x00000040;  // FILE_NON_DIRECTORY_FILE
constexpr ULONG kOpenLink = 0x00200000;      // FILE_OPEN_REPARSE_POINT: a link is opened itself, not followed
constexpr NTSTATUS kNotADirectory = static_cast<NTSTATUS>(0xC0000103);
constexpr NTSTATUS kDirectoryNotEmpty = static_cast<NTSTATUS>(0xC0000101);
constexpr int kRenameInformation = 10;       // FileRenameInformation

std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], n);
  return wide;
}

std::string Narrow(const wchar_t* text, int length) {
  const int n = ::WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) ::WideCharToMultiByte(CP_ACP, 0, text, length, &narrow[0], n, nullptr, nullptr);
  return narrow;
}

DWORD CodeOf(NTSTATUS status) {
  const DWORD code = ::RtlNtStatusToDosError(status);
  return code != ERROR_SUCCESS ? code : static_cast<DWORD>(E_FAIL);
}

// One name opened relative to a folder's handle: the system resolves it against the folder that handle
// holds, wherever that folder is by now, and never walks a path from the root again.
NTSTATUS OpenRelative(HANDLE folder, const std::string& name, ACCESS_MASK access, ULONG attributes, ULONG share,
                      ULONG disposition, ULONG options, HANDLE* opened, ULONG_PTR* information = nullptr) {
  std::wstring wide = Wide(name);
  UNICODE_STRING text;
  text.Buffer = wide.empty() ? nullptr : &wide[0];
  text.Length = static_cast<USHORT>(wide.size() * sizeof(wchar_t));
  text.MaximumLength = text.Length;
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  *opened = nullptr;
  const NTSTATUS status = ::NtCreateFile(opened, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share,
                                         disposition, options | kSynchronous, nullptr, 0);
  if (!NT_SUCCESS(status)) *opened = nullptr;
  if (information) *information = io.Information;
  return status;
}

bool IsReparsePoint(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return ::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// True when the handle resolves to the name right inside folder: a link (a junction, a symbolic link, or
// a Unix link that Wine follows silently) resolves elsewhere.
bool LiesRightBelow(HANDLE handle, const std::string& folder, const std::string& name) {
  const std::string path = FinalPathOf(handle);
  return !path.empty() && FoldedPath(path) == FoldedPath(folder + "\\" + name);
}

// A file opened by name relative to folder (whose final path is path), refused as kLinkOnTheWay when it is a
// reparse point or resolves anywhere but right inside the folder.
platform::FileHandle OpenFileRightBelow(HANDLE folder, const std::string& path, const std::string& name, DWORD access,
                                        DWORD share, ULONG disposition, ULONG options, DWORD* code,
                                        ULONG_PTR* information) {
  HANDLE opened = nullptr;
  const NTSTATUS status =
      OpenRelative(folder, name, access, FILE_ATTRIBUTE_NORMAL, share, disposition, options, &opened, information);
  if (!NT_SUCCESS(status)) {
    *code = CodeOf(status);
    return platform::FileHandle();
  }
  platform::FileHandle file(opened);
  if (IsReparsePoint(opened) || !LiesRightBelow(opened, path, name)) {
    *code = kLinkOnTheWay;
    return platform::FileHandle();
  }
  *code = ERROR_SUCCESS;
  return file;
}

}  // namespace

FileIdentity IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle, &info)) return {};
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

unsigned long LinkCountOf(HANDLE handle) {
  FILE_STANDARD_INFO info{};
  return ::GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) ? info.NumberOfLinks : 0;
}

std::string FinalPathOf(HANDLE handle) {
  std::vector<wchar_t> buffer(MAX_PATH + 8);
  DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  if (length >= buffer.size()) {
    buffer.resize(length + 1);
    length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
  }
  if (length == 0 || length >= buffer.size()) return std::string();
  std::wstring path(buffer.data(), length);
  // "\\?\C:\a" or "\\?\UNC\server\share\a", as the rest of the program spells paths.
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    path = L"\\\\" + path.substr(8);
  } else if (path.compare(0, 4, L"\\\\?\\") == 0) {
    path = path.substr(4);
  }
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return Narrow(path.data(), static_cast<int>(path.size()));
}

SysValue<HeldFolder> HeldFolder::Open(const std::string& path) {
  HeldFolder folder;
  folder.handle_.Reset(::CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.handle_) {
    // A folder that is not there is a path not found, as a file in it would report.
    const DWORD code = ::GetLastError();
    return SysFailure(code == ERROR_FILE_NOT_FOUND ? static_cast<DWORD>(ERROR_PATH_NOT_FOUND) : code, HeldFolder());
  }
  folder.path_ = FinalPathOf(folder.handle_.Get());
  if (folder.path_.empty()) return SysFailure(::GetLastError(), HeldFolder());
  folder.identity_ = IdentityOf(folder.handle_.Get());
  return SysSuccess(std::move(folder));
}

SysValue<HeldFolder> HeldFolder::Child(const std::string& name, bool create) const {
  HeldFolder child;
  HANDLE opened = nullptr;
  const NTSTATUS status =
      OpenRelative(handle_.Get(), name, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES, FILE_ATTRIBUTE_NORMAL,
                   FILE_SHARE_READ | FILE_SHARE_WRITE, create ? kOpenIf : kOpen, kDirectory | kOpenLink, &opened);
  if (status == kNotADirectory) return SysFailure(ERROR_DIRECTORY, HeldFolder());
  if (!NT_SUCCESS(status)) return SysFailure(CodeOf(status), HeldFolder());
  child.handle_.Reset(opened);
  if (IsReparsePoint(opened) || !LiesRightBelow(opened, path_, name)) return SysFailure(kLinkOnTheWay, HeldFolder());
  child.path_ = path_ + "\\" + name;
  child.identity_ = IdentityOf(opened);
  return SysSuccess(std::move(child));
}

bool HeldFolder::StillHolds(const std::string& name, const HeldFolder& child) const {
  HANDLE opened = nullptr;
  if (!NT_SUCCESS(OpenRelative(handle_.Get(), name, FILE_READ_ATTRIBUTES, FILE_ATTRIBUTE_NORMAL,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpen, kDirectory | kOpenLink,
                               &opened))) {
    return false;
  }
  const platform::FileHandle now(opened);
  return !IsReparsePoint(opened) && IdentityOf(opened) == child.identity_;
}

platform::FileHandle HeldFolder::CreateNewFile(const std::string& name, DWORD access, DWORD attributes,
                                               DWORD* code) const {
  HANDLE opened = nullptr;
  // A new name in this folder: nothing on the way to follow, and the creation fails on anything that is
  // there already, a link included.
  const NTSTATUS status =
      OpenRelative(handle_.Get(), name, access, attributes, 0, kCreate, kNonDirectory | kSequential, &opened);
  *code = NT_SUCCESS(status) ? ERROR_SUCCESS : CodeOf(status);
  return platform::FileHandle(opened ? opened : INVALID_HANDLE_VALUE);
}

platform::FileHandle HeldFolder::OpenFile(const std::string& name, DWORD access, DWORD share, DWORD* code) const {
  return OpenFileRightBelow(handle_.Get(), path_, name, access, share, kOpen, kNonDirectory | kOpenLink | kSequential,
                            code, nullptr);
}

platform::FileHandle HeldFolder::OpenOrCreateFile(const std::string& name, DWORD access, DWORD share, DWORD* code,
                                                  bool* created) const {
  ULONG_PTR information = 0;
  platform::FileHandle file = OpenFileRightBelow(handle_.Get(), path_, name, access, share, kOpenIf,
                                                 kNonDirectory | kOpenLink, code, &information);
  // FILE_CREATED, once the system opened something (a link refused after it was made counts as made)
  *created = (*code == ERROR_SUCCESS || *code == kLinkOnTheWay) && information == 2;
  return file;
}

DWORD HeldFolder::AttributesOf(const std::string& name, DWORD* code) const {
  // Opened for its attributes only, sharing everything, a link itself and not what it points to (the
  // system's NtQueryAttributesFile would do in one call, but Wine 8 does not resolve it relative to a
  // folder's handle).
  HANDLE opened = nullptr;
  const NTSTATUS status = OpenRelative(handle_.Get(), name, FILE_READ_ATTRIBUTES, FILE_ATTRIBUTE_NORMAL,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpen, kOpenLink, &opened);
  if (!NT_SUCCESS(status)) {
    *code = CodeOf(status);
    return INVALID_FILE_ATTRIBUTES;
  }
  const platform::FileHandle file(opened);
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(opened, FileAttributeTagInfo, &tag, sizeof tag)) {
    *code = ::GetLastError();
    return INVALID_FILE_ATTRIBUTES;
  }
  *code = ERROR_SUCCESS;
  return tag.FileAttributes;
}

SysResult HeldFolder::MoveInto(HANDLE file, const std::string& name, bool replace) const {
  const std::wstring wide = Wide(name);
  // FILE_RENAME_INFORMATION with its name after it; the system's own SetFileInformationByHandle would
  // make a relative name a full one first, which the system then refuses beside a folder handle.
  struct Rename {
    BOOLEAN replaceIfExists;
    HANDLE rootDirectory;
    ULONG fileNameLength;
    WCHAR fileName[1];
  };
  std::vector<char> buffer(sizeof(Rename) + wide.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<Rename*>(buffer.data());
  info->replaceIfExists = replace ? TRUE : FALSE;
  info->rootDirectory = handle_.Get();
  info->fileNameLength = static_cast<ULONG>(wide.size() * sizeof(wchar_t));
  if (!wide.empty()) std::copy(wide.begin(), wide.end(), info->fileName);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = ::NtSetInformationFile(file, &io, info, static_cast<ULONG>(buffer.size()),
                                                 static_cast<FILE_INFORMATION_CLASS>(kRenameInformation));
  return NT_SUCCESS(status) ? SysResult{} : SysFailure(CodeOf(status));
}

SysValue<std::vector<FolderEntry>> HeldFolder::List() const {
  std::vector<FolderEntry> entries;
  std::vector<char> listing(64 * 1024);
  for (FILE_INFO_BY_HANDLE_CLASS kind = FileFullDirectoryRestartInfo;; kind = FileFullDirectoryInfo) {
    if (!::GetFileInformationByHandleEx(handle_.Get(), kind, listing.data(), static_cast<DWORD>(listing.size()))) {
      const DWORD code = ::GetLastError();
      if (code == ERROR_NO_MORE_FILES) return SysSuccess(std::move(entries));
      return SysFailure(code, std::vector<FolderEntry>());
    }
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(listing.data() + at);
      const int chars = static_cast<int>(entry->FileNameLength / sizeof(wchar_t));
      const bool dots = (chars == 1 && entry->FileName[0] == L'.') ||
                        (chars == 2 && entry->FileName[0] == L'.' && entry->FileName[1] == L'.');
      if (!dots) {
        FolderEntry listed;
        listed.name = Narrow(entry->FileName, chars);
        listed.attributes = entry->FileAttributes;
        listed.size = static_cast<unsigned long long>(entry->EndOfFile.QuadPart);
        entries.push_back(std::move(listed));
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

SysResult HeldFolder::RemoveEmptyChild(const std::string& name) const {
  HANDLE opened = nullptr;
  const NTSTATUS status =
      OpenRelative(handle_.Get(), name, DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, FILE_ATTRIBUTE_NORMAL,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpen, kDirectory | kOpenLink, &opened);
  if (status == kNotADirectory) return SysFailure(ERROR_DIRECTORY);
  if (!NT_SUCCESS(status)) return SysFailure(CodeOf(status));
  const platform::FileHandle folder(opened);
  if (IsReparsePoint(opened) || !LiesRightBelow(opened, path_, name)) return SysFailure(kLinkOnTheWay);
  // Empty means nothing but "." and "..": asked by handle, so that nothing is ever deleted inside it.
  std::vector<char> listing(16 * 1024);
  if (::GetFileInformationByHandleEx(opened, FileIdBothDirectoryRestartInfo, listing.data(),
                                     static_cast<DWORD>(listing.size()))) {
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(listing.data() + at);
      const std::size_t chars = entry->FileNameLength / sizeof(wchar_t);
      const bool dots = (chars == 1 && entry->FileName[0] == L'.') ||
                        (chars == 2 && entry->FileName[0] == L'.' && entry->FileName[1] == L'.');
      if (!dots) return SysFailure(ERROR_DIR_NOT_EMPTY);
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  FILE_DISPOSITION_INFO dispose{};
  dispose.DeleteFile = TRUE;
  if (::SetFileInformationByHandle(opened, FileDispositionInfo, &dispose, sizeof dispose)) return {};
  const DWORD code = ::GetLastError();
  return SysFailure(code == CodeOf(kDirectoryNotEmpty) ? ERROR_DIR_NOT_EMPTY : code);
}

}  // namespace utils
