// File-system utilities: directory tests, directory chains, safe file replacement, the manifest's file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "core/Error.h"
#include "utils/HeldFolder.h"
#include "utils/Result.h"

namespace utils {

// True when path names an existing directory. The path is taken exactly as given: with a trailing
// backslash, as a bare drive root, or with wildcard characters it names no directory and the result is
// false. Any search error also gives false.
bool DirExists(const std::string& path);

// True when path names an existing file that is not a directory.
bool FileExists(const std::string& path);

// Creates every missing directory of path, outermost first; the path may end with a backslash. Succeeds
// when all of them exist at the end (or the path is empty). Fails at the first directory that could not be
// created, with the system's code for it, or with ERROR_FILENAME_EXCED_RANGE when a name in the path is
// longer than 255 characters. Directories created before a failure stay.
SysResult MakeDirPath(std::string path);

// Called during a long copy, after every chunk of it, so that a window can repaint and answer; it keeps
// its own pace.
using CopyPump = std::function<void()>;

// Copies source into the held folder under name with the installer's own copy, in chunks of 64 KiB with
// the pump called between them. The source is opened so that nobody can write it meanwhile, and it must
// give the bytes of its size when it was opened (ERROR_FILE_INVALID otherwise). The file being written is
// marked for deletion from its creation until it is complete, so that a failed copy, or a process killed in
// the middle, leaves nothing: a new target is written under its own name; an existing one is replaced by a
// copy written to a temporary name beside it ("tws*.tmp"), which takes the target's name only once
// complete, so that a failed copy keeps the old file. Everything is done relative to the folder's handle:
// a link standing at name is replaced itself, never written through. A read-only, hidden or locked target
// is not replaced. The copy gets the source's attributes (read-only set last) and last-write time; what the
// system's copy would also carry (alternate streams, extended attributes, compression, sparseness) is not
// copied. With expectedSha256 (64 lower-case hex digits) the SHA-256 of the bytes written must equal it,
// or nothing is installed and the code is ERROR_CRC. A failure carries the system's error code
// (ERROR_ACCESS_DENIED for a read-only, hidden or directory target).
SysResult CopyFileInto(const std::string& source, const HeldFolder& folder, const std::string& name,
                       const CopyPump& pump, const std::string* expectedSha256 = nullptr);

// A complete copy under its new name, still open (with DELETE access), no longer marked for deletion.
struct CopiedFile {
  platform::FileHandle file;
  DWORD sourceAttributes = 0;
};

// What guards a copy that is not complete yet against the process being killed.
enum class Unfinished {
  Marked,     // marked for deletion until complete: the system removes it with the process
  Journaled,  // recorded in a journal before it was made, whose undo removes it (two calls a file fewer)
};

// Copies source to name in folder as CopyFileInto copies to a new target: nothing may stand at name
// (ERROR_FILE_EXISTS or ERROR_ALREADY_EXISTS then), and a failure leaves nothing there, nor (Marked) does
// the process killed meanwhile. The copy is left open, so that its caller can give it another name by its
// handle; the source's read-only attribute comes with FinishCopy, once it has its last name.
SysValue<CopiedFile> CopyToNewFile(const std::string& source, const HeldFolder& folder, const std::string& name,
                                   const CopyPump& pump, const std::string* expectedSha256 = nullptr,
                                   Unfinished unfinished = Unfinished::Marked);
void FinishCopy(const CopiedFile& copied);
// Deletes the copy by its handle (marked, then closed).
SysResult DiscardCopy(CopiedFile& copied);

// The same into a target path: its folder is held for the copy.
SysResult CopyFileReplacing(const std::string& source, const std::string& target, const CopyPump& pump,
                            const std::string* expectedSha256 = nullptr);

// A name for the temporary file of a replacing copy: "tws", 16 hex digits from the system's secure random
// source, ".tmp". Nobody can foresee it or take every such name in a folder. Fails (value empty) only when
// the system gives no random bytes.
SysValue<std::string> TempFileName();

// What became of a file or folder that was to go.
enum class Removal {
  Removed,   // it was there and is gone
  Absent,    // it was not there (nothing to do, not a failure)
  Kept,      // a folder that still holds something, left as it is
  Failed,    // it is still there: in use, access denied, or a file where a folder was named (or the reverse)
};

// Deletes the file path names, clearing a read-only attribute first (the attributes are put back when it
// cannot go). A folder at path is never touched (Failed, ERROR_ACCESS_DENIED). The value is the outcome;
// the code is the system's for Failed and ERROR_SUCCESS for every other outcome.
SysValue<Removal> RemoveNamedFile(const std::string& path);

// Removes the folder path names only when it is empty (Kept otherwise); never anything inside it. A file
// at path is Failed (ERROR_DIRECTORY). Outcome and code as for RemoveNamedFile.
SysValue<Removal> RemoveEmptyFolder(const std::string& path);

// What a path names, without following it when it is a link.
enum class PathKind {
  Missing,  // nothing there (or it cannot be asked about)
  Folder,   // an ordinary folder
  File,     // an ordinary file
  Link,     // a reparse point: a junction, a mount point, a symbolic link to a folder or a file
};

// What path names. A link is reported as such whatever it points to; on Windows that includes file
// symbolic links (Wine shows only links to folders).
PathKind KindOfPath(const std::string& path);

// The system's full form of path (GetFullPathName: "." and ".." resolved, doubled backslashes dropped,
// relative paths taken from the current folder); the text as given when the system cannot make one.
std::string FullPathName(const std::string& path);

// A path in the one form two spellings of the same file share: full (FullPathName), long names for every
// part that exists ("PROGRA~1" is "Program Files"), upper case (FoldedPath), no trailing backslash.
std::string ComparablePath(const std::string& path);

// The path in upper case as the file system compares names (the system's code page), for comparing
// two paths without regard to case.
std::string FoldedPath(std::string path);

// True when both files exist and hold the same bytes; false when they differ or either cannot be read.
// Neither file is followed when it is a link.
bool SameContents(const std::string& first, const std::string& second);

// Removes the open file (the handle needs DELETE): gone when its last handle closes. The system's code when
// it cannot be (a read-only file, say).
SysResult DeleteByHandle(HANDLE file);

// How two open files compare, read from where each handle stands.
enum class Comparison { Same, Different, Unreadable };
Comparison CompareContents(HANDLE first, HANDLE second);

// The file name in the held folder goes when it holds the same bytes as original (read and removed
// through one handle, a read-only one too): Removed; Kept when its bytes differ (the user's own); Absent
// when there is none. Failed with the system's code when it cannot be read or removed (in use, say), and
// with kLinkOnTheWay when a link stands there; it then stays as it was.
SysValue<Removal> RemoveIfSame(const HeldFolder& folder, const std::string& name, const std::string& original);
// The file name in the held folder goes, whatever it holds (a read-only one too): Removed, or Absent when
// there is none; Failed as for RemoveIfSame.
SysValue<Removal> RemoveFileIn(const HeldFolder& folder, const std::string& name);

// Reads a whole file; throws InOutError when it cannot be opened or read.
std::string ReadWholeFile(const std::string& path);

// An I/O fault of the installer's own files, with the runtime's text for the error ("File not found").
class InOutError : public core::Error {
 public:
  InOutError(unsigned long code, const std::string& text) : core::Error(text), code_(code) {}
  unsigned long Code() const { return code_; }

 private:
  unsigned long code_;
};

// The text shown for an I/O error code: "File not found" for a missing file.
std::string InOutErrorText(unsigned long code);

}  // namespace utils
