// The install run: carries out setup.ini against the destination, one logged item at a time.
#include "ui/InstallRun.h"

#include <algorithm>
#include <string>
#include <unordered_set>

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

// The destination folders of one run that are known to exist. A manifest lists many files per folder, and
// asking the file system whether a folder exists costs about as much as copying a small file, so each
// folder is tested (and made) once. Only this run creates folders here; should one vanish meanwhile, its
// copy fails, the folder is found missing and everything is done as for a folder never seen.
class KnownFolders {
 public:
  bool Contains(const std::string& path) const { return known_.count(path) != 0; }

  // A directory item's folder after it was made: known from now on (kept without a trailing backslash,
  // the form the file items' folders take).
  void Add(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    if (!path.empty()) known_.insert(std::move(path));
  }

  // A file item's folder: made when it does not exist; its result is not looked at (a failure shows up
  // in the copy that follows).
  void Ensure(const std::string& path) {
    if (DirExists(path) || MakeDirPath(path)) known_.insert(path);
  }

  // After a failed copy into a folder taken from the list: true when the folder had gone; it is then made
  // again as for a folder never seen, and the copy is worth another try.
  bool Lost(const std::string& path) {
    if (DirExists(path)) return false;
    known_.erase(path);
    Ensure(path);
    return true;
  }

 private:
  std::unordered_set<std::string> known_;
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
    KnownFolders folders;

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
          const bool made = !escapes && MakeDirPath(destination + item->path);
          if (made) folders.Add(destination + item->path);
          view.AppendToLastLogLine(made ? "Ok" : "Error");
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
            const std::string folderPath = folder.empty() ? std::string() : destination + folder;
            const bool known = !folder.empty() && folders.Contains(folderPath);
            if (!folder.empty() && !known) folders.Ensure(folderPath);
            const auto copy = [&] {
              return CopyFileReplacing(sourceDir + item->path, target, [&view] { view.ProcessMessages(); });
            };
            if (mode == SetupMode::Update && kind == core::ItemKind::KeepFile && FileExists(target)) {
              view.AppendToLastLogLine("Skip");
            } else if (copy() || (known && folders.Lost(folderPath) && copy())) {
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
