// The completion dialog shown after a clean run: desktop shortcut, program group, start the program.
#pragma once

#include <string>

#include "core/SetupCodes.h"
#include "run/Tasks.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Graphics.h"

namespace ui {

class TForm3 : public tk::Form {
 public:
  // owner: the main window, which the dialog stays above and disables while it is shown.
  explicit TForm3(tk::Container* owner);

  // Shows the dialog modally for a run into destination (ending with a backslash) that has just ended
  // cleanly, then makes the shortcuts and starts the program as the boxes say, through tasks. Install mode
  // checks both shortcut boxes, Update mode clears them; "Run Tarnwick now" keeps its state from the last
  // showing. A folder the system does not name, a shortcut that cannot be saved and a failed start are
  // each told to the run's messages, and the other actions still run; true when every one succeeded. Throws ShellLinkError when shortcuts cannot
  // be made at all (the actions after it are left out).
  bool FinishSetup(core::RunMode mode, const std::string& destination, const run::CompletionTasks& tasks);

  // Controls, in tab order after the graphic ones.
  tk::Image Image1;
  tk::Bevel Bevel1;
  tk::Button ExitBtn;
  tk::CheckBox CheckBox1;  // Put Tarnwick icon to Desktop
  tk::CheckBox CheckBox2;  // Create Tarnwick program group
  tk::CheckBox CheckBox3;  // Run Tarnwick now

  // The destination of the run being finished, ending with a backslash.
  std::string DestPath;

 private:
  void ExitBtnClick();
};

}  // namespace ui
