// What follows a clean run: the desktop shortcut, the program group and starting the installed program.
#include "run/Tasks.h"

#include <windows.h>

#include "core/SetupCodes.h"
#include "core/Texts.h"
#include "utils/Files.h"
#include "utils/Processes.h"
#include "utils/Shell.h"

namespace run {

namespace {

namespace text = core::text;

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

bool MakeDesktopShortcut(const std::string& destination, const std::string& desktop, Messages& messages) {
  const utils::SysResult made =
      utils::CreateShortcut(destination + kProgramFile, desktop + kDesktopShortcut, destination, "",
                            text::kDesktopShortcutDescription);
  if (!made) messages.Show(ErrorMessage(made.code));
  return made.Ok();
}

bool MakeProgramGroup(const std::string& destination, const std::string& programs, Messages& messages) {
  const std::string group = programs + kGroupFolder + "\\";
  // A group folder that cannot be made shows up as the first shortcut's error.
  static_cast<void>(utils::MakeDirPath(group));
  // One report for the group: when one shortcut fails, the others mostly fail for the same reason.
  utils::SysResult first;
  for (const GroupShortcut& shortcut : kGroupShortcuts) {
    const utils::SysResult made = utils::CreateShortcut(destination + shortcut.target, group + shortcut.file,
                                                        destination, "", shortcut.description);
    if (first && !made) first = made;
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
    for (const GroupShortcut& shortcut : kGroupShortcuts) {
      files.push_back(folders.programs + kGroupFolder + "\\" + shortcut.file);
    }
  }
  return files;
}

std::string ProgramGroupFolder(const ShortcutFolders& folders) {
  return folders.programs.empty() ? std::string() : folders.programs + kGroupFolder;
}

ShortcutFolders ShortcutFoldersFor(bool allUsers) {
  if (allUsers) return ShortcutFolders{utils::GetCommonDesktopDir(), utils::GetCommonProgramsDir()};
  return ShortcutFolders{utils::GetDesktopDir(), utils::GetProgramsDir()};
}

bool RunTasks(TaskSet tasks, const std::string& destination, const ShortcutFolders& folders, Messages& messages) {
  bool ok = true;
  std::string missingFolders;
  if (tasks & core::kTaskDesktopIcon) {
    if (folders.desktop.empty()) {
      missingFolders = text::kNoDesktopFolder;
    } else {
      ok = MakeDesktopShortcut(destination, folders.desktop, messages) && ok;
    }
  }
  if (tasks & core::kTaskProgramGroup) {
    if (folders.programs.empty()) {
      if (!missingFolders.empty()) missingFolders += "\r\n";
      missingFolders += text::kNoProgramsFolder;
    } else {
      ok = MakeProgramGroup(destination, folders.programs, messages) && ok;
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
