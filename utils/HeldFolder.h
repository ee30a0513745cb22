// A folder held open by its handle while a run works in it: every file and folder below it is opened,
// made, renamed and deleted relative to that handle, never through a path that could be swapped between a
// check and its use.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/Handles.h"
#include "utils/Result.h"

namespace utils {

// The code an operation fails with when a link (or anything but the expected file or folder) stands where
// a name of the destination should be.
constexpr unsigned long kLinkOnTheWay = 4395;  // ERROR_REPARSE_POINT_ENCOUNTERED

// What a handle refers to on its volume: the same values mean the same file, whatever its names.
struct FileIdentity {
  unsigned long volume = 0;
  unsigned long long index = 0;
  bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// The identity of an open handle; a zero identity when the system cannot tell.
FileIdentity IdentityOf(HANDLE handle);
// The number of names (hard links) the open file has; 0 when the system cannot tell.
unsigned long LinkCountOf(HANDLE handle);
// The file's path as the system resolves it from the handle ("C:\a\b", no "\\?\" and no trailing
// backslash); "" when it cannot. Links on the way are resolved, so it tells where the handle really is.
std::string FinalPathOf(HANDLE handle);

// One name in a folder's listing, as the folder holds it (a link is listed as itself).
struct FolderEntry {
  std::string name;
  DWORD attributes = 0;
  unsigned long long size = 0;
};

// Holds a folder without delete sharing: where the system enforces it (Windows does, Wine only for its own
// programs), nobody can rename or remove it meanwhile. Move-only.
class HeldFolder {
 public:
  HeldFolder() = default;

  // The folder at a full path; a link there is followed: it is what the user named.
  static SysValue<HeldFolder> Open(const std::string& path);

  // The child folder name (one name, no separator), opened, or with create made when missing. Refused with
  // kLinkOnTheWay when what stands there is a link (or resolves anywhere but right below this folder) or a
  // file (ERROR_DIRECTORY).
  SysValue<HeldFolder> Child(const std::string& name, bool create) const;

  // True when name, opened relative to this folder now, is still the folder child holds: nobody renamed
  // it away, or put another in its place, since it was opened.
  bool StillHolds(const std::string& name, const HeldFolder& child) const;

  // Files below this folder, by one name each:
  // a new file (nothing of the name may exist, not even a link), opened with access and no sharing;
  platform::FileHandle CreateNewFile(const std::string& name, DWORD access, DWORD attributes, DWORD* code) const;
  // an existing file opened with access and share, refused (kLinkOnTheWay) when the handle resolves to
  // anything but this folder's file of that name (a link to a file elsewhere);
  platform::FileHandle OpenFile(const std::string& name, DWORD access, DWORD share, DWORD* code) const;
  // a file opened, or made when missing (*created says which), as OpenFile refuses a link;
  platform::FileHandle OpenOrCreateFile(const std::string& name, DWORD access, DWORD share, DWORD* code,
                                        bool* created) const;
  // the attributes of whatever stands at name, not followed when it is a link; INVALID_FILE_ATTRIBUTES
  // with *code when nothing does (or it cannot be asked).
  DWORD AttributesOf(const std::string& name, DWORD* code) const;
  // gives an open file (of any folder on the volume) the name in this folder, replacing what is there
  // when replace; the link itself is replaced, never what it points to.
  SysResult MoveInto(HANDLE file, const std::string& name, bool replace) const;
  // Every name in this folder ("." and ".." left out), asked by handle in a few calls however many there
  // are: a run learns what is there once per folder instead of once per file.
  SysValue<std::vector<FolderEntry>> List() const;

  // removes the folder of that name when it is empty (Kept: ERROR_DIR_NOT_EMPTY), never through a link.
  SysResult RemoveEmptyChild(const std::string& name) const;

  HANDLE Handle() const { return handle_.Get(); }
  bool Valid() const { return handle_.Valid(); }
  // The folder's path as it was when it was opened (its final path), without a trailing backslash.
  const std::string& Path() const { return path_; }
  FileIdentity Identity() const { return identity_; }

 private:
  platform::FileHandle handle_;
  std::string path_;
  FileIdentity identity_;
};

}  // namespace utils
