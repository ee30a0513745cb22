// Writes a setup.ini that lists a distribution folder: CRLF, the right count, folders before their files.
#include "core/ManifestWriter.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/Manifest.h"

namespace core {

namespace {

const char kCrLf[] = "\r\n";

std::vector<std::string> Names(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const auto cut = path.find('\\', start);
    names.push_back(path.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) return names;
    start = cut + 1;
  }
}

// Name by name without regard to case, so that a folder sorts right before its contents ("doc" <
// "doc\a" < "doc-old"); ties are broken by the exact bytes so the order never depends on the listing.
bool NameOrder(const std::string& a, const std::string& b) {
  const auto na = Names(a), nb = Names(b);
  for (std::size_t i = 0; i < na.size() && i < nb.size(); ++i) {
    const std::string fa = FoldCase(na[i]), fb = FoldCase(nb[i]);
    if (fa != fb) return fa < fb;
  }
  if (na.size() != nb.size()) return na.size() < nb.size();
  return a < b;
}

bool IsDeviceName(const std::string& name) {
  // Windows reserves these names with any extension: "con.txt" is the console.
  const std::string base = FoldCase(name.substr(0, name.find('.')));
  static const std::set<std::string> fixed = {"con", "prn", "aux", "nul"};
  if (fixed.count(base)) return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

}  // namespace

std::string PathProblem(const std::string& path) {
  if (path.empty()) return "empty path";
  if (path.size() > kMaxItemPathLength) {
    return std::to_string(path.size()) + " characters; the installer reads at most " +
           std::to_string(kMaxItemPathLength) + " and would cut the rest";
  }
  for (const auto& name : Names(path)) {
    if (name.empty()) return "empty name between backslashes";
    for (char c : name) {
      if (static_cast<unsigned char>(c) < 32) return "control character in a name";
      if (std::string("<>:\"|?*/").find(c) != std::string::npos) {
        return std::string("'") + c + "' is not allowed in Windows file names";
      }
    }
    // The installer trims blanks off the end of its lines, and Windows drops trailing blanks and dots.
    if (name.back() == ' ' || name.back() == '.')
      return "Windows drops the blank or dot at the end of \"" + name + "\"";
    if (IsDeviceName(name)) return "\"" + name + "\" is a device name on Windows";
  }
  return std::string();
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
    for (auto cut = entry.path.find('\\'); cut != std::string::npos; cut = entry.path.find('\\', cut + 1)) {
      folders.insert(entry.path.substr(0, cut));
    }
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
