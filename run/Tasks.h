// What follows a clean run: the desktop shortcut, the program group and starting the installed program.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ProgramStart.h"

namespace run {

// The tasks, as bits (core::kTaskDesktopIcon, core::kTaskProgramGroup, core::kTaskRunProgram).
using TaskSet = unsigned;

// Where shortcuts go, each ending with a backslash; empty when the system names no such folder.
struct ShortcutFolders {
  std::string desktop;
  std::string programs;  // the Start menu's "Programs"; the group is a folder inside it
};

// The current user's folders, or those every user of the machine sees.
ShortcutFolders UserShortcutFolders();
ShortcutFolders AllUsersShortcutFolders();

// Where the tasks put their shortcuts, for an uninstall to find them again: the desktop shortcut, then the
// group's, as full paths (those in a folder the system does not name are left out); and the group folder,
// without a trailing backslash (empty when the Start menu is not known).
std::vector<std::string> ShortcutFiles(const ShortcutFolders& folders);
std::string ProgramGroupFolder(const ShortcutFolders& folders);

// Receives what went wrong, in the words a message box would show ("Error : " and the system's text).
using TaskReport = std::function<void(const std::string& message)>;

// Carries out the tasks for the installation in destination (ending with a backslash), in this order: the
// desktop shortcut, the program group, then starting the program. A folder the system does not name, a
// shortcut that cannot be saved and a failed start are each reported and the other tasks still run; the
// missing folders are reported together after the shortcuts. True when every task succeeded. Needs COM on
// the calling thread; throws ShellLinkError when shortcuts cannot be made at all (the tasks after it are
// left out).
bool RunTasks(TaskSet tasks, const std::string& destination, const ShortcutFolders& folders,
              const TaskReport& report);

// What decides how the program is started (core::ChooseStartRoute): the installer's token, and whether a
// shell runs the desktop.
struct StartConditions {
  core::Elevation elevation = core::Elevation::Unknown;
  bool shellDesktop = false;
};
StartConditions CurrentStartConditions();

// Starts tarnwick.exe in destination (ending with a backslash), shown normally with destination as its
// working directory: through the shell's desktop when the conditions call for it and the desktop answers,
// else by the installer itself. A failure is reported ("Error : " and the system's text); true when it
// started. Needs COM on the calling thread.
bool StartInstalledProgram(const std::string& destination, const StartConditions& conditions,
                           const TaskReport& report);

}  // namespace run
