// The completion dialog shown after a clean run: desktop shortcut, program group, start the program.
#include "ui/win03.h"

#include "core/PathText.h"
#include "resources/resource.h"
#include "toolkit/Application.h"
#include "utils/vl_file.h"
#include "utils/vl_shell.h"
#include "utils/vl_win.h"

TForm3* Form3 = nullptr;

namespace {

const char kProgramFile[] = "tarnwick.exe";
const char kGroupFolder[] = "Tarnwick";

struct GroupShortcut {
  const char* file;    // below the group folder
  const char* target;  // below the destination
  const char* description;
};
// In the order they are made.
const GroupShortcut kGroupShortcuts[] = {
    {"Tarnwick.lnk", "tarnwick.exe", "Tarnwick version 1.06"},
    {"Help (Eng).lnk", "doc\\English\\index.htm", "Tarnwick Help (English)"},
    {"Help (Rus).lnk", "doc\\Russian\\index.htm", "Tarnwick Help (Russian)"},
};

const char kNoDesktopFolder[] =
    "The desktop folder of this user is not known: the Tarnwick icon was not put on the desktop.";
const char kNoProgramsFolder[] =
    "The Start menu folder of this user is not known: the Tarnwick program group was not created.";

void ShowError(DWORD code) { tk::Application().ShowMessage("Error : " + SysErrorText(code)); }

}  // namespace

TForm3::TForm3() {
  Args form;
  form.caption = "Setup complete";
  form.bounds = tk::Bounds{0, 0, 386, 200};
  form.clientSize = true;
  form.centred = true;
  // A dialog frame: caption and close box, no sizing, no minimise or maximise.
  form.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  form.exStyle = WS_EX_DLGMODALFRAME;
  form.font.name = "MS Sans Serif";
  form.font.height = -11;
  if (tk::Application().MainForm()) form.owner = tk::Application().MainForm()->Handle();
  CreateForm(form);

  Image1.Create(tk::Image::Args{this, 14, 9, IDB_DIALOG_PICTURE});
  Bevel1.Create(*this, tk::Bounds{141, 147, 236, 2});

  // Creation order is the tab order: Finish first, then the three boxes.
  ExitBtn.Create(tk::Button::Args{Handle(), tk::Bounds{204, 161, 109, 27}, " &Finish", IDB_GLYPH_FINISH, true, IDOK});
  ExitBtn.onClick = [this] { ExitBtnClick(); };
  SetDefaultButton(IDOK);
  CheckBox1.Create(tk::CheckBox::Args{Handle(), tk::Bounds{152, 24, 193, 17}, "Put Tarnwick icon to Desktop", false});
  CheckBox2.Create(tk::CheckBox::Args{Handle(), tk::Bounds{152, 44, 193, 17}, "Create Tarnwick program group", false});
  CheckBox3.Create(tk::CheckBox::Args{Handle(), tk::Bounds{152, 80, 193, 17}, "Run Tarnwick now", true});
}

void TForm3::ExitBtnClick() { SetModalResult(mrOk); }

void TForm3::FinishSetup(SetupMode mode, const std::string& destination) {
  CheckBox1.SetChecked(mode == SetupMode::Install);
  DestPath = core::WithTrailingBackslash(destination);
  CheckBox2.SetChecked(CheckBox1.Checked());

  // Finish and the close box both end here; the boxes count either way.
  ShowModal();

  std::string missingFolders;
  if (CheckBox1.Checked()) MakeDesktopShortcut(missingFolders);
  if (CheckBox2.Checked()) MakeProgramGroup(missingFolders);
  if (!missingFolders.empty()) tk::Application().ShowMessage(missingFolders);
  if (CheckBox3.Checked()) RunTarnwick();
}

void TForm3::MakeDesktopShortcut(std::string& missingFolders) {
  const std::string desktop = GetDesktopDir();
  if (desktop.empty()) {
    missingFolders += kNoDesktopFolder;
    return;
  }
  DWORD error = 0;
  if (!CreateShortcut(DestPath + kProgramFile, desktop + "Tarnwick.lnk", DestPath, "", "Tarnwick", &error)) {
    ShowError(error);
  }
}

void TForm3::MakeProgramGroup(std::string& missingFolders) {
  const std::string programs = GetProgramsDir();
  if (programs.empty()) {
    if (!missingFolders.empty()) missingFolders += "\r\n";
    missingFolders += kNoProgramsFolder;
    return;
  }
  const std::string group = programs + kGroupFolder + "\\";
  // A group folder that cannot be made shows up as the first shortcut's error.
  MakeDirPath(group);
  // One report for the group: when one shortcut fails, the others mostly fail for the same reason.
  DWORD firstError = 0;
  bool failed = false;
  for (const GroupShortcut& shortcut : kGroupShortcuts) {
    DWORD error = 0;
    if (!CreateShortcut(DestPath + shortcut.target, group + shortcut.file, DestPath, "", shortcut.description,
                        &error) &&
        !failed) {
      failed = true;
      firstError = error;
    }
  }
  if (failed) ShowError(firstError);
}

void TForm3::RunTarnwick() {
  // Quoted, so that blanks in the destination cannot split the program's path.
  const std::string commandLine = "\"" + DestPath + kProgramFile + "\"";
  if (!RunProgram(commandLine, DestPath, false, SW_SHOWNORMAL)) {
    const DWORD code = ::GetLastError();
    ShowError(code);
  }
}
