// The completion dialog shown after a clean run: desktop shortcut, program group, start the program.
#include "ui/win03.h"

#include "core/SetupCodes.h"
#include "core/Texts.h"
#include "resources/resource.h"

namespace ui {

using core::RunMode;
using run::TaskSet;
namespace text = core::text;

TForm3::TForm3(tk::Container* owner) {
  tk::Form::CreateArgs form;
  form.parent = owner;
  form.text = text::kCompletionCaption;
  form.bounds = tk::Bounds{0, 0, 386, 200};
  form.clientSize = true;
  form.centred = true;
  // A dialog frame: caption and close box, no sizing, no minimise or maximise.
  form.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  form.exStyle = WS_EX_DLGMODALFRAME;
  form.font.name = "MS Sans Serif";
  form.font.height = -11;
  Create(form);

  tk::Image::CreateArgs picture;
  picture.parent = this;
  picture.bounds = tk::Bounds{14, 9, 0, 0};
  picture.bitmapResource = IDB_DIALOG_PICTURE;
  Image1.Create(picture);

  tk::Bevel::CreateArgs rule;
  rule.parent = this;
  rule.bounds = tk::Bounds{141, 147, 236, 2};
  Bevel1.Create(rule);

  // Creation order is the tab order: Finish first, then the three boxes.
  tk::Button::CreateArgs finish;
  finish.parent = this;
  finish.bounds = tk::Bounds{204, 161, 109, 27};
  finish.text = text::kFinishButton;
  finish.glyphResource = IDB_GLYPH_FINISH;
  finish.isDefault = true;
  finish.id = IDOK;
  ExitBtn.Create(finish);
  ExitBtn.onClick = [this] { ExitBtnClick(); };
  SetDefaultButton(IDOK);

  tk::CheckBox::CreateArgs box;
  box.parent = this;
  box.bounds = tk::Bounds{152, 24, 193, 17};
  box.text = text::kDesktopBox;
  CheckBox1.Create(box);
  box.bounds = tk::Bounds{152, 44, 193, 17};
  box.text = text::kGroupBox;
  CheckBox2.Create(box);
  box.bounds = tk::Bounds{152, 80, 193, 17};
  box.text = text::kRunBox;
  box.checked = true;
  CheckBox3.Create(box);
  MakeRoomForCaptions();
}

void TForm3::ExitBtnClick() { SetModalResult(mrOk); }

bool TForm3::FinishSetup(RunMode mode, const std::string& destination, const run::CompletionTasks& tasks) {
  CheckBox1.SetChecked(mode == RunMode::Install);
  DestPath = destination;  // the run's, with its backslash
  CheckBox2.SetChecked(CheckBox1.Checked());

  // Finish and the close box both end here; the boxes count either way.
  ShowModal();

  TaskSet chosen = 0;
  if (CheckBox1.Checked()) chosen |= core::kTaskDesktopIcon;
  if (CheckBox2.Checked()) chosen |= core::kTaskProgramGroup;
  if (CheckBox3.Checked()) chosen |= core::kTaskRunProgram;
  return tasks.Run(chosen, DestPath);
}

}  // namespace ui
