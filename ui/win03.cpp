// The completion dialog shown after a clean run: desktop shortcut, program group, start the program.
#include "ui/win03.h"

#include "core/PathText.h"
#include "core/SetupSwitches.h"
#include "resources/resource.h"
#include "toolkit/Application.h"

using run::AllUsersShortcutFolders;
using run::RunTasks;
using run::SetupMode;
using run::TaskSet;
using run::UserShortcutFolders;

TForm3* Form3 = nullptr;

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
  MakeRoomForCaptions();
}

void TForm3::ExitBtnClick() { SetModalResult(mrOk); }

void TForm3::FinishSetup(SetupMode mode, const std::string& destination) {
  CheckBox1.SetChecked(mode == SetupMode::Install);
  DestPath = core::WithTrailingBackslash(destination);
  CheckBox2.SetChecked(CheckBox1.Checked());

  // Finish and the close box both end here; the boxes count either way.
  ShowModal();

  TaskSet tasks = 0;
  if (CheckBox1.Checked()) tasks |= core::kTaskDesktopIcon;
  if (CheckBox2.Checked()) tasks |= core::kTaskProgramGroup;
  if (CheckBox3.Checked()) tasks |= core::kTaskRunProgram;
  RunTasks(tasks, DestPath, allUsers ? AllUsersShortcutFolders() : UserShortcutFolders(),
           [](const std::string& message) { tk::Application().ShowMessage(message); });
}
