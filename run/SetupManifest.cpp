// setup.ini read whole and parsed once at the start; every question a run asks is answered from that value.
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

SetupManifest SetupManifest::Read(const std::string& sourceDir) {
  SetupManifest manifest;
  try {
    manifest.parsed_ = core::Manifest::Parse(utils::ReadWholeFile(sourceDir + "setup.ini"));
  } catch (const utils::InOutError& e) {
    manifest.readError_ = e.what();
    manifest.readErrorCode_ = e.Code();
  }
  return manifest;
}

SetupManifest SetupManifest::FromBytes(std::string bytes) {
  SetupManifest manifest;
  manifest.parsed_ = core::Manifest::Parse(std::move(bytes));
  return manifest;
}

void SetupManifest::ThrowIfUnusable() const {
  if (!parsed_) throw utils::InOutError(readErrorCode_, readError_);
  if (!parsed_->CountRead()) throw core::ManifestError(core::kInvalidNumericInput);
}

std::size_t SetupManifest::MaxDestination() const {
  return parsed_ && parsed_->CountRead() ? parsed_->MaxDestination() : core::kMaxFilePath;
}

bool SetupManifest::Names(const std::string& relativePath) const {
  const std::string wanted = Comparable(relativePath);
  if (wanted.empty() || !parsed_) return false;
  if (!names_) {
    names_.emplace();
    for (const core::ManifestItem& item : parsed_->Items()) {
      if (item.path) names_->insert(Comparable(item.path->Relative()));
    }
  }
  return names_->count(wanted) > 0;
}

bool SetupManifest::ForEachItem(RunSink& sink, const ItemActions& actions) const {
  ThrowIfUnusable();
  const core::Manifest& manifest = *parsed_;
  // A negative count would make an empty bar; the bar takes 32-bit ranges, so large counts work.
  const std::int32_t count = manifest.Count();
  sink.ProgressMax(std::max<std::int32_t>(count, 0));
  int files = 0;
  const auto& items = manifest.Items();
  std::size_t next = 0;
  for (std::size_t line = 0; line < manifest.Lines().size(); ++line) {
    sink.LetMessagesThrough();
    if (next == items.size() || items[next].line != line) continue;
    const core::ManifestItem& item = items[next++];
    if (!item.path) {
      actions.refused(item.kind, item.text);
    } else if (item.IsFile()) {
      actions.file(*item.path, item.kind);
    } else {
      actions.folder(*item.path);
    }
    if (item.IsFile()) sink.Progress(++files);
  }
  if (files >= count) return true;
  sink.ManifestShort(count, files);
  return false;
}

}  // namespace run
