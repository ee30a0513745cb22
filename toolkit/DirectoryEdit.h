// A directory field: a text box with a browse button whose folder dialog also accepts a typed directory
// that does not exist yet, asks before creating it, and creates it. Both are windows of the parent, so
// that the accessibility layer finds the field's label among the field's siblings.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "toolkit/Container.h"
#include "toolkit/Controls.h"
#include "toolkit/Window.h"

namespace tk {

// The control's own window is the text box: its text is the field's. Enabling or showing it acts on the
// button too.
class DirectoryEdit : public Control {
 public:
  struct CreateArgs {
    Container* parent = nullptr;
    Bounds bounds;  // of the text box and the button beside it together
    std::string text;
    std::string dialogTitle;   // above the folder tree of the browse dialog
    std::string fullPathHint;  // asks for a full path when the user typed another one, with an example
    // Whether a folder typed in the dialog may be made and taken (the owner's rule for a destination).
    std::function<bool(const std::string& typed)> acceptsTyped;
    // The question before a typed folder is made, and the report when it cannot be.
    std::function<std::string(const std::string& folder)> createQuestion;
    std::function<std::string(const std::string& folder)> notCreated;
  };
  // The text box and then its button become the parent's next windows in the z-order and the tab order:
  // create the field's label just before.
  void Create(const CreateArgs& args);

  void SetEnabled(bool enabled) override;
  void SetVisible(bool visible) override;
  void Browse();

 private:
  Button browse_;
  CreateArgs args_;
};

}  // namespace tk
