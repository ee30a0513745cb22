// A directory field with a browse button and a folder dialog that can create the typed directory.
#include "toolkit/DirectoryEdit.h"

#include <shlobj.h>

#include "toolkit/Application.h"

namespace tk {

namespace {

// Browse runs the folder dialog with a BrowseState on its own stack, which BrowseCallback reaches
// through the dialog's data pointer. The callback preselects the current folder and, when typed
// text names no folder, checks it and asks whether to create it. It only records a yes; Browse
// makes the directory after the dialog has closed, and changes the field's text only if it ends up
// with a path.
struct BrowseState {
  std::string initial;
  const DirectoryEdit::CreateArgs* args = nullptr;
  std::string typed;      // what the user typed when it named no existing folder
  bool createTyped = false;
};

int CALLBACK BrowseCallback(HWND dialog, UINT msg, LPARAM lParam, LPARAM data) {
  auto* state = reinterpret_cast<BrowseState*>(data);
  switch (msg) {
    case BFFM_INITIALIZED:
      if (!state->initial.empty())
        ::SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(state->initial.c_str()));
      break;
    case BFFM_VALIDATEFAILEDA: {
      // The typed text names no folder: offer to create it.
      const std::string typed = reinterpret_cast<const char*>(lParam);
      const DirectoryEdit::CreateArgs& args = *state->args;
      // Without acceptsTyped any typed text goes on to the question, and without createQuestion
      // the question is the bare path.
      if (args.acceptsTyped && !args.acceptsTyped(typed)) {
        ::MessageBoxA(dialog, (args.fullPathHint + "\r\n\r\n" + typed).c_str(), Application().Title().c_str(),
                      MB_OK);
        return 1;  // keep the dialog open
      }
      const std::string question = args.createQuestion ? args.createQuestion(typed) : typed;
      if (::MessageBoxA(dialog, question.c_str(), Application().Title().c_str(), MB_YESNO) != IDYES) return 1;
      state->typed = typed;
      // Closed this way, the dialog returns no item, so this flag is how Browse tells a folder to
      // create from a cancel.
      state->createTyped = true;
      return 0;  // close the dialog
    }
    default:
      break;
  }
  return 0;
}

}  // namespace

void DirectoryEdit::Create(const CreateArgs& args) {
  // Copied because each later Browse needs the dialog's texts and callbacks.
  args_ = args;
  const int buttonWidth = 21;
  SystemClassArgs e;
  e.parent = args.parent;
  e.bounds = Bounds{args.bounds.left, args.bounds.top, args.bounds.width - buttonWidth, args.bounds.height};
  e.text = args.text;
  e.style = WS_TABSTOP | ES_AUTOHSCROLL;
  e.exStyle = WS_EX_CLIENTEDGE;
  CreateControl("EDIT", e);
  Button::CreateArgs b;
  b.parent = args.parent;
  // With left 10 and width 200, the text box spans 10 to 189 and the button 189 to 210.
  b.bounds =
      Bounds{args.bounds.left + args.bounds.width - buttonWidth, args.bounds.top, buttonWidth, args.bounds.height};
  b.text = "...";
  browse_.Create(b);
  browse_.onClick = [this] { Browse(); };
}

void DirectoryEdit::SetEnabled(bool enabled) {
  Control::SetEnabled(enabled);
  browse_.SetEnabled(enabled);
}

void DirectoryEdit::SetVisible(bool visible) {
  Control::SetVisible(visible);
  browse_.SetVisible(visible);
}

void DirectoryEdit::Browse() {
  BrowseState state;
  state.initial = Text();
  state.args = &args_;
  while (!state.initial.empty() && state.initial.back() == '\\' && state.initial.size() > 3) state.initial.pop_back();
  char display[MAX_PATH] = {};
  BROWSEINFOA info{};
  info.hwndOwner = ::GetAncestor(Handle(), GA_ROOT);
  info.pszDisplayName = display;
  info.lpszTitle = args_.dialogTitle.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE | BIF_NEWDIALOGSTYLE;
  info.lpfn = &BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(&state);
  PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderA(&info);
  std::string result;
  if (state.createTyped) {
    const int rc = ::SHCreateDirectoryExA(info.hwndOwner, state.typed.c_str(), nullptr);
    if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS && rc != ERROR_FILE_EXISTS) {
      Application().ShowMessage(args_.notCreated ? args_.notCreated(state.typed) : state.typed);
    } else {
      result = state.typed;
    }
  } else if (chosen) {
    char path[MAX_PATH] = {};
    if (::SHGetPathFromIDListA(chosen, path)) result = path;
  }
  if (chosen) ::CoTaskMemFree(chosen);
  // A cancel, a failed creation or an item without a path leaves result empty and the old text in
  // place.
  if (!result.empty()) SetText(result);
  SetFocus();
}

}  // namespace tk
