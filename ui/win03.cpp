// The completion dialog shown after a clean run.
#include "ui/win03.h"

#include "toolkit/Application.h"

TForm3* Form3 = nullptr;

TForm3::TForm3() {
  Args form;
  form.caption = "Setup complete";
  form.bounds = tk::Bounds{0, 0, 386, 200};
  form.clientSize = true;
  form.centred = true;
  form.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  form.exStyle = WS_EX_DLGMODALFRAME;
  if (tk::Application().MainForm()) form.owner = tk::Application().MainForm()->Handle();
  CreateForm(form);
}
