// A directory field: a text box with a browse button whose folder dialog also accepts a typed directory
// that does not exist yet, asks before creating it, and creates it. Both are windows of the parent, so
// that the accessibility layer finds the field's label among the field's siblings.
#pragma once

#include <windows.h>

#include <string>

#include "toolkit/Controls.h"
#include "toolkit/Window.h"

namespace tk {

class DirectoryEdit {
 public:
  DirectoryEdit() = default;
  DirectoryEdit(const DirectoryEdit&) = delete;
  DirectoryEdit& operator=(const DirectoryEdit&) = delete;

  struct Args {
    HWND parent = nullptr;
    Bounds bounds;
    std::string text;
    std::string dialogTitle = "Select the destination directory";
  };
  // The text box and then its button become the parent's next windows in the z-order and the tab order:
  // create the field's label just before.
  void Create(const Args& args);

  std::string Text() const { return edit_.Text(); }
  void SetText(const std::string& text) { edit_.SetText(text); }
  HWND EditHandle() const { return edit_.Handle(); }
  void SetEnabled(bool enabled);
  void Browse();

 private:
  class Edit : public Control {
   public:
    void Create(const Args& args) { CreateControl("EDIT", args); }
  };

  Edit edit_;
  Button browse_;
  std::string dialogTitle_;
};

}  // namespace tk
