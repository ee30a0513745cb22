// The shell folders for shortcuts (the current user's and all users') and shortcut (.lnk) files.
#pragma once

#include <windows.h>

#include <string>

#include "core/Error.h"
#include "utils/HeldFolder.h"
#include "utils/Result.h"

namespace utils {

// The folder functions answer with a text and no code: an empty text means the system names no such folder,
// and no error code would tell the caller more than that.

// The current user's desktop folder, ending with a backslash. Taken from the user's "Shell Folders"
// registry value "Desktop"; when that is missing or empty, from the shell itself. Empty when neither
// names a folder: the caller must not build paths on it.
std::string GetDesktopDir();

// The current user's Start-menu "Programs" folder, ending with a backslash; found and reported like
// GetDesktopDir (registry value "Programs").
std::string GetProgramsDir();

// The desktop and the Start-menu "Programs" folder that every user of the machine sees, ending with a
// backslash: the machine's "Shell Folders" values "Common Desktop" and "Common Programs" (from the machine's
// own key, not the copy WoW64 shows a 32-bit program), else the shell's own answer; empty when neither
// names a folder.
std::string GetCommonDesktopDir();
std::string GetCommonProgramsDir();

// The shell's link object or one of its interfaces is not available (COM not initialised on this thread,
// shell not registered): no shortcut can be made at all.
class ShellLinkError : public core::Error {
 public:
  ShellLinkError(HRESULT result, const std::string& text) : core::Error(text), result_(result) {}
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

// Writes the shortcut file shortcutFile (ANSI path, usually ending in ".lnk"), replacing an existing one:
// it opens target, started in workingDir with arguments, and shows description as its comment; icon, hot
// key and show command stay at the shell's defaults. The folder must exist. Needs COM initialised on the
// calling thread.
// Succeeds when the file was saved. A failure carries the system error code (a code for SysErrorText: the
// Win32 code inside the shell's HRESULT, or the HRESULT itself when it carries none).
// Throws ShellLinkError when the link object or its IShellLinkA / IPersistFile interface is unavailable.
SysResult CreateShortcut(const std::string& target, const std::string& shortcutFile, const std::string& workingDir,
                         const std::string& arguments, const std::string& description);

// The same into the held folder under name: the link is made in memory and written by the folder's handle
// (to a temporary name first, which takes name only once complete), so that nothing is written through a
// link put in the folder's place meanwhile.
SysResult SaveShortcutInto(const HeldFolder& folder, const std::string& name, const std::string& target,
                           const std::string& workingDir, const std::string& arguments, const std::string& description);

// The path a shortcut file opens, as saved in it (no search for a moved target). Fails, with an empty
// value, when the file cannot be read as a shortcut (the shell's code, as for CreateShortcut) or names no
// path (ERROR_PATH_NOT_FOUND). Needs COM on the calling thread; throws ShellLinkError when the link object
// is unavailable.
SysValue<std::string> ReadShortcutTarget(const std::string& shortcutFile);
// The same for an open shortcut file, read from its start.
SysValue<std::string> ShortcutTargetOf(HANDLE file);

// Whether a shell (Explorer, as a rule) runs this session's desktop.
bool ShellDesktopRunning();

// How a start through the desktop shell ended.
enum class ShellStart {
  Started,    // the shell took the program on
  NoDesktop,  // no shell desktop answered (none runs, or the shell has no desktop automation): nothing started
  Failed,     // the program file is missing or the shell refused: see the error code
};

// Asks the shell's desktop to start program (a full path) in workingDir, shown as showCommand (SW_...), as
// a double click on it would: the program runs with the rights of the signed-in user rather than this
// process's. The shell starts it on its own, so a missing program is looked for first: the shell would
// tell the user in a box of its own and report success to us. The value is how it ended; with Failed the
// code is the system's (a code for SysErrorText), with Started and NoDesktop it is ERROR_SUCCESS. Needs COM
// initialised on the calling thread.
SysValue<ShellStart> StartFromDesktopShell(const std::string& program, const std::string& workingDir,
                                           int showCommand);

}  // namespace utils
