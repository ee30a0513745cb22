// Writes a setup.ini that lists a distribution folder: CRLF, the right count, folders before their files.
#include "core/ManifestWriter.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/ItemPath.h"
#include "core/PathText.h"

namespace core {

namespace {

const char kCrLf[] = "\r\n";

// Name by name without regard to case, so that a folder sorts right before its contents ("doc" <
// "doc\a" < "doc-old"); ties are broken by the exact bytes so the order never depends on the listing.
bool NameOrder(const std::string& a, const std::string& b) {
  const auto na = SplitNames(a), nb = SplitNames(b);
  for (std::size_t i = 0; i < na.size() && i < nb.size(); ++i) {
    const std::string fa = FoldCase(na[i]), fb = FoldCase(nb[i]);
    if (fa != fb) return fa < fb;
  }
  if (na.size() != nb.size()) return na.size() < nb.size();
  return a < b;
}

}  // namespace

std::string PathProblem(const std::string& path) {
  const PathCheck check = CheckItemPath(path, PathUse::File, false);
  return check.Ok() ? std::string() : PathFaultText(check);
}

GeneratedManifest GenerateManifest(const std::vector<DistributionEntry>& entries, const GenerateOptions& options) {
  GeneratedManifest result;
  std::set<std::string> folders;
  std::vector<const DistributionEntry*> files;
  const std::vector<DistributionEntry> payload = PayloadOf(entries, options.exclude);
  std::map<std::string, std::string> seenFiles;  // folded path -> path, to find names Windows would merge
  for (const auto& entry : payload) {
    const std::string problem = PathProblem(entry.path);
    if (!problem.empty()) result.problems.push_back({entry.path, problem});
    if (entry.isDirectory) {
      folders.insert(entry.path);
    } else {
      files.push_back(&entry);
      const auto [other, isNew] = seenFiles.emplace(FoldCase(entry.path), entry.path);
      if (!isNew) {
        result.problems.push_back(
            {entry.path, "differs from \"" + other->second + "\" only in case; Windows keeps one of them"});
      }
    }
    // Every folder above an entry, in case the listing names files only.
    for (const std::string& folder : FolderLevels(DirectoryPart(entry.path))) folders.insert(folder);
  }
  if (!result.problems.empty()) return result;

  std::vector<std::string> folderList(folders.begin(), folders.end());
  std::sort(folderList.begin(), folderList.end(), NameOrder);
  std::sort(files.begin(), files.end(),
            [](const DistributionEntry* a, const DistributionEntry* b) { return NameOrder(a->path, b->path); });
  const bool topLevelFiles = std::any_of(
      files.begin(), files.end(), [](const DistributionEntry* f) { return f->path.find('\\') == std::string::npos; });

  std::string& text = result.text;
  text += std::to_string(files.size()) + kCrLf;
  text += std::string("; setup.ini for Tarnwick Setup, written by setupini generate.") + kCrLf;
  text += std::string("; Line 1 is the number of files. Items: D = folder, 1 = file always replaced,") + kCrLf;
  text += std::string("; 0 = file kept on Update. Paths are relative; lines end with CR LF.") + kCrLf;
  if (!options.keep.empty()) {
    std::string patterns;
    for (const auto& p : options.keep) patterns += " " + p;
    // A line break inside a pattern would turn the rest of it into an item line.
    for (char& c : patterns) {
      if (static_cast<unsigned char>(c) < 32) c = '?';
    }
    text += "; Kept on Update:" + patterns + kCrLf;
  }
  if (folderList.empty() && topLevelFiles) {
    text += std::string("D") + kCrLf;
    ++result.directories;
  }
  for (const auto& folder : folderList) {
    text += "D " + folder + kCrLf;
    ++result.directories;
  }
  for (const DistributionEntry* file : files) {
    const bool keep = MatchesAnyGlob(options.keep, file->path);
    text += std::string(keep ? "0 " : "1 ") + file->path + kCrLf;
    result.keptFiles += keep ? 1 : 0;
    result.bytes += file->size;
  }
  result.files = files.size();
  return result;
}

}  // namespace core
