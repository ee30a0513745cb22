// What follows a clean run: the desktop shortcut, the program group and starting the installed program.
#include "run/Tasks.h"

#include <windows.h>

#include "core/SetupCodes.h"
#include "core/Texts.h"
#include "core/PathText.h"
#include "utils/Files.h"
#include "utils/HeldFolder.h"
#include "utils/Processes.h"
#include "utils/Shell.h"

namespace run {

namespace {

namespace text = core::text;

// Turns a set of task bits into shortcuts and a program start, one after another, folding each
// result into one success flag so that a reported failure does not stop the rest. The names below
// are read both by the code that makes the shortcuts and by the code that lists them for an
// uninstall, so the two agree on every path. Paths are joined by plain concatenation, so the
// destination and the shortcut folders must already end with a backslash. Error texts go to
// Messages; the returned bool only says whether all went well.
const char kProgramFile[] = "tarnwick.exe";
const char kGroupFolder[] = "Tarnwick";
const char kDesktopShortcut[] = "Tarnwick.lnk";

struct GroupShortcut {
  const char* file;    // below the group folder
  const char* target;  // below the destination
  std::string description;
};
// In the order they are made.
const GroupShortcut kGroupShortcuts[] = {
    {"Tarnwick.lnk", "tarnwick.exe", text::ProgramShortcutDescription()},
    {"Help (Eng).lnk", "doc\\English\\index.htm", text::kEnglishHelpDescription},
    {"Help (Rus).lnk", "doc\\Russian\\index.htm", text::kRussianHelpDescription},
};

std::string ErrorMessage(DWORD code) { return text::TaskError(utils::SysErrorText(code)); }

// A shortcut folder the system names (with its trailing backslash), held for the shortcuts made in it.
utils::SysValue<utils::HeldFolder> HoldShortcutFolder(const std::string& folder) {
  return utils::HeldFolder::Open(core::RootLength(folder) >= folder.size() ? folder
                                                                           : core::WithoutTrailingBackslashes(folder));
}

// True when nothing stands at name in folder (a link, a file or a folder).
bool NothingAt(const utils::HeldFolder& folder, const std::string& name) {
  DWORD code = ERROR_SUCCESS;
  return folder.AttributesOf(name, &code) == INVALID_FILE_ATTRIBUTES &&
         (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND);
}

bool MakeDesktopShortcut(const std::string& destination, const std::string& desktop, Messages& messages,
                         TasksMade* made) {
  const utils::SysValue<utils::HeldFolder> held = HoldShortcutFolder(desktop);
  const bool isNew = held && made && NothingAt(held.value, kDesktopShortcut);
  const utils::SysResult saved =
      held ? utils::SaveShortcutInto(held.value, kDesktopShortcut, destination + kProgramFile, destination, "",
                                     text::kDesktopShortcutDescription)
           : utils::SysResult(held);
  if (!saved) messages.Show(ErrorMessage(saved.code));
  if (saved && isNew) made->shortcuts.push_back(held.value.Path() + "\\" + kDesktopShortcut);
  return saved.Ok();
}

bool MakeProgramGroup(const std::string& destination, const std::string& programs, Messages& messages,
                      TasksMade* made) {
  // The group folder is made relative to the Start menu's, and the shortcuts go into it by its handle:
  // a link put in its place is refused, never written through.
  const utils::SysValue<utils::HeldFolder> menu = HoldShortcutFolder(programs);
  const bool newGroup = menu && made && NothingAt(menu.value, kGroupFolder);
  utils::SysValue<utils::HeldFolder> group =
      menu ? menu.value.Child(kGroupFolder, true) : utils::SysFailure(menu.code, utils::HeldFolder());
  // A file where the group goes: what a shortcut saved into it would report.
  if (group.code == ERROR_DIRECTORY) group.code = ERROR_PATH_NOT_FOUND;
  // One report for the group: when one shortcut fails, the others mostly fail for the same reason.
  utils::SysResult first = group;
  if (group && newGroup) made->groupFolder = group.value.Path();
  for (const GroupShortcut& shortcut : kGroupShortcuts) {
    if (!group) break;
    const bool isNew = made && NothingAt(group.value, shortcut.file);
    const utils::SysResult saved = utils::SaveShortcutInto(group.value, shortcut.file, destination + shortcut.target,
                                                           destination, "", shortcut.description);
    if (first && !saved) first = saved;
    if (saved && isNew) made->shortcuts.push_back(group.value.Path() + "\\" + shortcut.file);
  }
  if (!first) messages.Show(ErrorMessage(first.code));
  return first.Ok();
}

}  // namespace

StartConditions CurrentStartConditions() {
  return StartConditions{utils::ProcessElevation(), utils::ShellDesktopRunning()};
}

bool StartInstalledProgram(const std::string& destination, const StartConditions& conditions, Messages& messages) {
  const std::string program = destination + kProgramFile;
  if (core::ChooseStartRoute(conditions.elevation, conditions.shellDesktop) == core::StartRoute::DesktopShell) {
    const utils::SysValue<utils::ShellStart> start =
        utils::StartFromDesktopShell(program, destination, SW_SHOWNORMAL);
    // Only NoDesktop leaves the switch and goes on to RunProgram. Failed ends here with its
    // message, so a start that the shell refused is not tried a second time by the installer.
    switch (start.value) {
      case utils::ShellStart::Started:
        return true;
      case utils::ShellStart::Failed:
        messages.Show(ErrorMessage(start.code));
        return false;
      case utils::ShellStart::NoDesktop:
        break;  // a shell without the desktop's automation: better elevated than not at all
    }
  }
  // Quoted, so that blanks in the destination cannot split the program's path.
  const utils::SysResult started = utils::RunProgram("\"" + program + "\"", destination, false, SW_SHOWNORMAL);
  if (!started) messages.Show(ErrorMessage(started.code));
  return started.Ok();
}

std::vector<std::string> ShortcutFiles(const ShortcutFolders& folders) {
  std::vector<std::string> files;
  if (!folders.desktop.empty()) files.push_back(folders.desktop + kDesktopShortcut);
  if (!folders.programs.empty()) {
    // Builds the same paths as MakeProgramGroup. If one of the two changes alone, an uninstall
    // looks for files that were never made and leaves the real ones behind.
    for (const GroupShortcut& shortcut : kGroupShortcuts) {
      files.push_back(folders.programs + kGroupFolder + "\\" + shortcut.file);
    }
  }
  return files;
}

std::string ProgramGroupName() { return kGroupFolder; }

std::string ProgramGroupFolder(const ShortcutFolders& folders) {
  // The empty case needs its own answer: appending to an empty folder would give the bare relative
  // name "Tarnwick", which an uninstall would then look for in the current directory.
  return folders.programs.empty() ? std::string() : folders.programs + kGroupFolder;
}

ShortcutFolders ShortcutFoldersFor(bool allUsers) {
  if (allUsers) return ShortcutFolders{utils::GetCommonDesktopDir(), utils::GetCommonProgramsDir()};
  return ShortcutFolders{utils::GetDesktopDir(), utils::GetProgramsDir()};
}

void UndoTasks(const TasksMade& made, RunSink& sink) {
  for (auto it = made.shortcuts.rbegin(); it != made.shortcuts.rend(); ++it) {
    const std::string folder = core::DirectoryPart(*it);
    const utils::SysValue<utils::HeldFolder> held = HoldShortcutFolder(folder);
    sink.ItemStarts(Action::RemoveShortcut, *it);
    const utils::Removal removed =
        held ? utils::RemoveFileIn(held.value, it->substr(folder.size())).value : utils::Removal::Failed;
    sink.ItemEnds(removed == utils::Removal::Failed ? Outcome::Error : Outcome::Ok);
  }
  if (made.groupFolder.empty()) return;
  const std::string menu = core::DirectoryPart(made.groupFolder);
  const utils::SysValue<utils::HeldFolder> held = HoldShortcutFolder(menu);
  sink.ItemStarts(Action::RemoveFolder, made.groupFolder);
  const utils::SysResult removed =
      held ? held.value.RemoveEmptyChild(made.groupFolder.substr(menu.size())) : utils::SysResult(held);
  sink.ItemEnds(removed ? Outcome::Ok : removed.code == ERROR_DIR_NOT_EMPTY ? Outcome::Kept : Outcome::Error);
}

bool RunTasks(TaskSet tasks, const std::string& destination, const ShortcutFolders& folders, Messages& messages,
              TasksMade* made) {
  bool ok = true;
  std::string missingFolders;
  if (tasks & core::kTaskDesktopIcon) {
    if (folders.desktop.empty()) {
      missingFolders = text::kNoDesktopFolder;
    } else {
      ok = MakeDesktopShortcut(destination, folders.desktop, messages, made) && ok;
    }
  }
  if (tasks & core::kTaskProgramGroup) {
    if (folders.programs.empty()) {
      if (!missingFolders.empty()) missingFolders += "\r\n";
      missingFolders += text::kNoProgramsFolder;
    } else {
      ok = MakeProgramGroup(destination, folders.programs, messages, made) && ok;
    }
  }
  if (!missingFolders.empty()) {
    messages.Show(missingFolders);
    ok = false;
  }
  if (tasks & core::kTaskRunProgram) ok = StartInstalledProgram(destination, CurrentStartConditions(), messages) && ok;
  return ok;
}

}  // namespace run
