// The install run: carries out setup.ini against the destination, one logged item at a time.
#include "ui/InstallRun.h"

#include <algorithm>

#include "core/Manifest.h"
#include "core/PathText.h"
#include "utils/vl_file.h"

namespace {

// Gives the controls back however the run ends: the window has no close box, so a run stopped by an
// error must not leave the user without a working button.
class RunScope {
 public:
  explicit RunScope(InstallView& view) : view_(view) { view_.BeginRun(); }
  ~RunScope() {
    if (!ended_) view_.EndRun();
  }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  void End() {
    ended_ = true;
    view_.EndRun();
  }

 private:
  InstallView& view_;
  bool ended_ = false;
};

}  // namespace

bool RunInstall(InstallView& view, const std::string& sourceDir, SetupMode mode) {
  if (view.Destination().empty()) {
    view.ShowMessage(kEmptyDestinationMessage);
    return false;
  }
  RunScope scope(view);
  bool clean = true;
  {
    const auto file = OpenReadOnly(sourceDir + "setup.ini");
    core::ManifestReader manifest(*file);

    std::string destination = view.Destination();
    if (destination.back() != '\\') {
      destination += '\\';
      view.SetDestination(destination);
    }

    // A negative count would make an empty bar; the bar takes 32-bit ranges, so large counts work.
    view.SetProgressMax(std::max<std::int32_t>(manifest.ReadCount(), 0));
    int counter = 0;

    while (!manifest.AtEnd()) {
      view.ProcessMessages();
      const auto item = core::ParseItemLine(manifest.ReadLine());
      if (!item) continue;
      const core::ItemKind kind = core::KindOf(item->kind);
      // A ".." component would reach outside the destination and the source: such a line does nothing.
      const bool escapes = core::HasParentComponent(item->path);
      switch (kind) {
        case core::ItemKind::Directory: {
          view.AddLogLine("Create sub-dir \"" + destination + item->path + "\" .. ");
          view.AppendToLastLogLine(!escapes && MakeDirPath(destination + item->path) ? "Ok" : "Error");
          break;
        }
        case core::ItemKind::KeepFile:
        case core::ItemKind::ReplaceFile: {
          view.AddLogLine("copying file " + item->path + " .. ");
          const std::string target = destination + item->path;
          if (escapes) {
            view.AppendToLastLogLine("Error");
            clean = false;
          } else {
            std::string folder = core::DirectoryPart(item->path);
            if (!folder.empty() && folder.back() == '\\') folder.pop_back();
            if (!folder.empty() && !DirExists(destination + folder)) MakeDirPath(destination + folder);
            if (mode == SetupMode::Update && kind == core::ItemKind::KeepFile && FileExists(target)) {
              view.AppendToLastLogLine("Skip");
            } else if (CopyFileReplacing(sourceDir + item->path, target, [&view] { view.ProcessMessages(); })) {
              view.AppendToLastLogLine("Ok");
            } else {
              view.AppendToLastLogLine("Error");
              clean = false;
            }
          }
          view.SetProgressPosition(++counter);
          break;
        }
        case core::ItemKind::Other:
          break;
      }
    }
  }  // the manifest is closed here
  view.AddLogLine("Done");
  scope.End();
  if (!clean) {
    view.ShowMessage(kSetupErrorsWarning);
    view.FocusLog();
  }
  return clean;
}
