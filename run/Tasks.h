// What follows a clean run: the desktop shortcut, the program group and starting the installed program.
#pragma once

#include <string>
#include <vector>

#include "core/ProgramStart.h"
#include "run/Messages.h"
#include "run/RunSink.h"

namespace run {

// The tasks, as bits (core::kTaskDesktopIcon, core::kTaskProgramGroup, core::kTaskRunProgram).
using TaskSet = unsigned;

// Where shortcuts go, each ending with a backslash; empty when the system names no such folder.
struct ShortcutFolders {
  std::string desktop;
  std::string programs;  // the Start menu's "Programs"; the group is a folder inside it
};

// The current user's folders, or with allUsers those every user of the machine sees (/ALLUSERS).
ShortcutFolders ShortcutFoldersFor(bool allUsers);

// Where the tasks put their shortcuts, for an uninstall to find them again: the desktop shortcut, then the
// group's, as full paths (those in a folder the system does not name are left out); and the group folder,
// without a trailing backslash (empty when the Start menu is not known).
std::vector<std::string> ShortcutFiles(const ShortcutFolders& folders);
std::string ProgramGroupFolder(const ShortcutFolders& folders);
// The group folder's own name inside the Start menu's "Programs".
std::string ProgramGroupName();

// What the tasks made that was not there before: the shortcuts and the group folder, to be removed again
// when the run they belong to is undone. A shortcut that replaced one of the same name is not among them.
struct TasksMade {
  std::vector<std::string> shortcuts;  // full paths
  std::string groupFolder;             // full path, without a trailing backslash; empty: it was there
};

// Removes what the tasks made, a line each ("Remove shortcut ... Ok"), never through a link.
void UndoTasks(const TasksMade& made, RunSink& sink);

// Carries out the tasks for the installation in destination (ending with a backslash), in this order: the
// desktop shortcut, the program group, then starting the program. A folder the system does not name, a
// shortcut that cannot be saved and a failed start are each told to messages ("Error : " and the system's
// text) and the other tasks still run; the
// missing folders are reported together after the shortcuts. True when every task succeeded. Needs COM on
// the calling thread; throws ShellLinkError when shortcuts cannot be made at all (the tasks after it are
// left out).
// made, when given, learns what the tasks made.
bool RunTasks(TaskSet tasks, const std::string& destination, const ShortcutFolders& folders, Messages& messages,
              TasksMade* made = nullptr);

// The completion tasks of a clean run, for whoever chooses them (the dialog's boxes, /TASKS) to carry out:
// the shortcut folders of the run and where its messages go.
class CompletionTasks {
 public:
  // made, when given, learns what the tasks made (for a run that may still be undone).
  CompletionTasks(const ShortcutFolders& folders, Messages& messages, TasksMade* made = nullptr)
      : folders_(folders), messages_(messages), made_(made) {}
  // RunTasks for the installation in destination (ending with a backslash).
  bool Run(TaskSet tasks, const std::string& destination) const {
    return RunTasks(tasks, destination, folders_, messages_, made_);
  }

 private:
  const ShortcutFolders& folders_;
  Messages& messages_;
  TasksMade* made_;
};

// What decides how the program is started (core::ChooseStartRoute): the installer's token, and whether a
// shell runs the desktop.
struct StartConditions {
  core::Elevation elevation = core::Elevation::Unknown;
  bool shellDesktop = false;
};
StartConditions CurrentStartConditions();

// Starts tarnwick.exe in destination (ending with a backslash), shown normally with destination as its
// working directory: through the shell's desktop when the conditions call for it and the desktop answers,
// else by the installer itself. A failure is told to messages ("Error : " and the system's text); true
// when it started. Needs COM on the calling thread.
bool StartInstalledProgram(const std::string& destination, const StartConditions& conditions, Messages& messages);

}  // namespace run
