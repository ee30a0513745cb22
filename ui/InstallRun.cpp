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

// The folder text without its trailing backslashes, the form the known folders are kept in.
std::string WithoutTrailingBackslashes(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::string FileCount(std::int32_t count) {
  return std::to_string(count) + (count == 1 ? " file" : " files");
}

}  // namespace

bool RunInstall(InstallView& view, const std::string& sourceDir, SetupMode mode) {
  const std::string typed = core::TrimBlanks(view.Destination());
  if (typed.empty()) {
    view.ShowMessage(kEmptyDestinationMessage);
    return false;
  }
  // A relative path would be taken from the current folder: the distribution itself.
  if (!core::IsAbsoluteDestination(typed)) {
    view.ShowMessage(kRelativeDestinationMessage);
    return false;
  }
  RunScope scope(view);
  bool clean = true;
  {
    const auto file = OpenReadOnly(sourceDir + "setup.ini");
    core::ManifestReader manifest(*file);

    const std::string destination = core::WithTrailingBackslash(typed);
    if (destination != view.Destination()) view.SetDestination(destination);

    // A negative count would make an empty bar; the bar takes 32-bit ranges, so large counts work.
    const std::int32_t count = manifest.ReadCount();
    view.SetProgressMax(std::max<std::int32_t>(count, 0));
    int counter = 0;
    KnownFolders folders;

    while (!manifest.AtEnd()) {
      view.ProcessMessages();
      const auto item = core::ParseItemLine(manifest.ReadLine());
      if (!item) continue;
      const core::ItemKind kind = core::KindOf(item->kind);
      if (kind == core::ItemKind::Other) continue;
      // Such a line does nothing: a cut path names another file than the one meant; "..", a colon or a
      // control character would reach outside the destination or name something else than the log shows.
      const bool refused = item->cut || core::IsRefusedItemPath(item->path);
      // A NUL would end the log's text at this line and hide every later one.
      const std::string shown = core::PrintableText(item->path);
      if (kind == core::ItemKind::Directory) {
        view.AddLogLine("Create sub-dir \"" + destination + shown + "\" .. ");
        const bool made = !refused && MakeDirPath(destination + item->path);
        if (made) folders.Add(destination + item->path);
        if (!made) clean = false;
        view.AppendToLastLogLine(made ? "Ok" : "Error");
        continue;
      }

      view.AddLogLine("copying file " + shown + " .. ");
      const std::string target = destination + item->path;
      if (refused) {
        view.AppendToLastLogLine("Error");
        clean = false;
      } else {
        // A top-level file's folder is the destination itself, made like any other.
        const std::string folderPath = WithoutTrailingBackslashes(destination + core::DirectoryPart(item->path));
        const bool known = folders.Contains(folderPath);
        if (!known) folders.Ensure(folderPath);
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
    }

    // The manifest ended before the items its count announces: a cut download, LF-only line ends or an
    // early Ctrl+Z. What is installed is incomplete.
    if (counter < count) {
      view.AddLogLine("setup.ini lists " + FileCount(count) + ", found " + std::to_string(counter) + " .. ");
      view.AppendToLastLogLine("Error");
      clean = false;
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
