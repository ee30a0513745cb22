// setup.ini read whole at the start of a run: closed before anything is done, looked at as a whole first.
#include "run/SetupManifest.h"

#include <algorithm>

#include "core/Destination.h"
#include "core/PathText.h"
#include "utils/Files.h"

namespace run {

namespace {

// The path as the file system sees it, for comparing: '\' separators, none at the end, upper case.
std::string Comparable(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return utils::FoldedPath(core::WithoutTrailingBackslashes(path));
}

}  // namespace

std::optional<RunItem> ItemOfLine(const std::string& line) {
  const auto parsed = core::ParseItemLine(line);
  if (!parsed) return std::nullopt;
  const core::ItemKind kind = core::KindOf(parsed->kind);
  if (kind == core::ItemKind::Other) return std::nullopt;
  RunItem item;
  item.kind = kind;
  item.path = parsed->path;
  // Such a line does nothing: a cut path names another file than the one meant; "..", a colon or a
  // control character would reach outside the destination or name something else than the log shows.
  item.refused = parsed->cut || core::IsRefusedItemPath(parsed->path);
  // A NUL would end the log's text at this line and hide every later one.
  item.shown = core::PrintableText(parsed->path);
  return item;
}

std::string ManifestShortLine(std::int32_t count, int found) {
  return "setup.ini lists " + std::to_string(count) + (count == 1 ? " file" : " files") + ", found " +
         std::to_string(found) + " .. ";
}

SetupManifest::SetupManifest(const std::string& sourceDir) : bytes_(utils::ReadWholeFile(sourceDir + "setup.ini")) {}

const ManifestSummary& SetupManifest::Summarize() const {
  if (summary_) return *summary_;
  core::StringByteSource source(bytes_);
  core::ManifestReader reader(source);
  ManifestSummary summary;
  summary.count = reader.ReadCount();
  summary.maxDestination = core::kMaxFilePath;
  while (!reader.AtEnd()) {
    const auto item = ItemOfLine(reader.ReadLine());
    if (!item) continue;
    if (item->kind != core::ItemKind::Directory) ++summary.fileItems;
    if (item->refused) continue;
    const std::string folder = item->kind == core::ItemKind::Directory
                                   ? core::WithoutTrailingBackslashes(item->path)
                                   : core::WithoutTrailingBackslashes(core::DirectoryPart(item->path));
    std::size_t fits = core::MaxDestinationForFolder(folder.size());
    if (item->kind != core::ItemKind::Directory) {
      fits = std::min(fits, core::MaxDestinationForFile(item->path.size()));
    }
    summary.maxDestination = std::min(summary.maxDestination, fits);
  }
  summary_ = summary;
  return *summary_;
}

bool SetupManifest::Names(const std::string& relativePath) const {
  const std::string wanted = Comparable(relativePath);
  if (wanted.empty()) return false;
  core::StringByteSource source(bytes_);
  core::ManifestReader reader(source);
  try {
    reader.ReadCount();
  } catch (const core::ManifestError&) {
    // The items are there all the same, and a run would refuse the manifest anyway.
  }
  while (!reader.AtEnd()) {
    const auto item = ItemOfLine(reader.ReadLine());
    if (item && !item->refused && Comparable(item->path) == wanted) return true;
  }
  return false;
}

bool SetupManifest::ForEachItem(RunSink& sink, const std::function<void(const RunItem& item)>& action) const {
  core::StringByteSource source(bytes_);
  core::ManifestReader reader(source);
  // A negative count would make an empty bar; the bar takes 32-bit ranges, so large counts work.
  const std::int32_t count = reader.ReadCount();
  sink.ProgressMax(std::max<std::int32_t>(count, 0));
  int files = 0;
  while (!reader.AtEnd()) {
    sink.LetMessagesThrough();
    const auto item = ItemOfLine(reader.ReadLine());
    if (!item) continue;
    action(*item);
    if (item->kind != core::ItemKind::Directory) sink.Progress(++files);
  }
  if (files >= count) return true;
  sink.ItemBegins(ManifestShortLine(count, files));
  sink.ItemOutcome(Outcome::Error);
  return false;
}

}  // namespace run
