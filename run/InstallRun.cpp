// The install run: carries out setup.ini against the destination, one logged item at a time.
#include "run/InstallRun.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_set>

#include "core/Manifest.h"
#include "core/PathText.h"
#include "utils/vl_file.h"

namespace run {

namespace {

// The destination folders of one run that are known to exist. A manifest lists many files per folder, and
// asking the file system whether a folder exists costs about as much as copying a small file, so each
// folder is tested (and made) once. Only this run creates folders here; should one vanish meanwhile, its
// copy fails, the folder is found missing and everything is done as for a folder never seen.
class KnownFolders {
 public:
  bool Contains(const std::string& path) const { return known_.count(path) != 0; }

  // A directory item's folder after it was made: known from now on (kept without a trailing backslash,
  // the form the file items' folders take).
  void Add(const std::string& path) {
    std::string folder = core::WithoutTrailingBackslashes(path);
    if (!folder.empty()) known_.insert(std::move(folder));
  }

  // A file item's folder: made when it does not exist; its result is not looked at (a failure shows up
  // in the copy that follows).
  void Ensure(const std::string& path) {
    if (utils::DirExists(path) || utils::MakeDirPath(path)) known_.insert(path);
  }

  // After a failed copy into a folder taken from the list: true when the folder had gone; it is then made
  // again as for a folder never seen, and the copy is worth another try.
  bool Lost(const std::string& path) {
    if (utils::DirExists(path)) return false;
    known_.erase(path);
    Ensure(path);
    return true;
  }

 private:
  std::unordered_set<std::string> known_;
};

}  // namespace

bool NextRunItem(core::ManifestReader& manifest, RunSink& sink, RunItem* item) {
  while (!manifest.AtEnd()) {
    sink.Breathe();
    const auto line = core::ParseItemLine(manifest.ReadLine());
    if (!line) continue;
    const core::ItemKind kind = core::KindOf(line->kind);
    if (kind == core::ItemKind::Other) continue;
    item->kind = kind;
    item->path = line->path;
    // Such a line does nothing: a cut path names another file than the one meant; "..", a colon or a
    // control character would reach outside the destination or name something else than the log shows.
    item->refused = line->cut || core::IsRefusedItemPath(line->path);
    // A NUL would end the log's text at this line and hide every later one.
    item->shown = core::PrintableText(line->path);
    return true;
  }
  return false;
}

std::string ManifestShortLine(std::int32_t count, int found) {
  return "setup.ini lists " + std::to_string(count) + (count == 1 ? " file" : " files") + ", found " +
         std::to_string(found) + " .. ";
}

InstallRun::InstallRun(const std::string& sourceDir, const std::string& destination, SetupMode mode)
    : sourceDir_(sourceDir),
      destination_(core::WithTrailingBackslash(destination)),
      mode_(mode),
      manifest_(utils::OpenReadOnly(sourceDir + "setup.ini")) {}

InstallRun::~InstallRun() = default;

bool InstallRun::Execute(RunSink& sink) {
  if (!manifest_) throw std::logic_error("an install run is carried out once");
  bool clean = true;
  {
    core::ManifestReader manifest(*manifest_);
    const std::string& destination = destination_;

    // A negative count would make an empty bar; the bar takes 32-bit ranges, so large counts work.
    const std::int32_t count = manifest.ReadCount();
    sink.ProgressMax(std::max<std::int32_t>(count, 0));
    int counter = 0;
    KnownFolders folders;
    const utils::CopyPump breathe = [&sink] { sink.Breathe(); };

    RunItem item;
    while (NextRunItem(manifest, sink, &item)) {
      const core::ItemKind kind = item.kind;
      const bool refused = item.refused;
      const std::string& shown = item.shown;
      if (kind == core::ItemKind::Directory) {
        sink.ItemBegins("Create sub-dir \"" + destination + shown + "\" .. ");
        const bool made = !refused && utils::MakeDirPath(destination + item.path);
        if (made) folders.Add(destination + item.path);
        if (!made) clean = false;
        sink.ItemOutcome(made ? "Ok" : "Error");
        continue;
      }

      sink.ItemBegins("copying file " + shown + " .. ");
      const std::string target = destination + item.path;
      if (refused) {
        sink.ItemOutcome("Error");
        clean = false;
      } else {
        // A top-level file's folder is the destination itself, made like any other.
        const std::string folderPath = core::WithoutTrailingBackslashes(destination + core::DirectoryPart(item.path));
        const bool known = folders.Contains(folderPath);
        if (!known) folders.Ensure(folderPath);
        const auto copy = [&] { return utils::CopyFileReplacing(sourceDir_ + item.path, target, breathe); };
        if (mode_ == SetupMode::Update && kind == core::ItemKind::KeepFile && utils::FileExists(target)) {
          sink.ItemOutcome("Skip");
        } else if (copy() || (known && folders.Lost(folderPath) && copy())) {
          sink.ItemOutcome("Ok");
        } else {
          sink.ItemOutcome("Error");
          clean = false;
        }
      }
      sink.Progress(++counter);
    }

    // The manifest ended before the items its count announces: a cut download, LF-only line ends or an
    // early Ctrl+Z. What is installed is incomplete.
    if (counter < count) {
      sink.ItemBegins(ManifestShortLine(count, counter));
      sink.ItemOutcome("Error");
      clean = false;
    }
  }
  manifest_.reset();  // closed before "Done", so that the log's last line means the run let go of it
  sink.ItemBegins("Done");
  return clean;
}

}  // namespace run
