// setup.sha256 written for a distribution folder and checked against it: the tools' side, kept apart from
// the reader so that the installer, which only reads the file, does not carry it.
#include <algorithm>
#include <unordered_map>

#include "core/Checksums.h"
#include "core/Distribution.h"

namespace core {

std::string WriteChecksumFile(std::vector<ChecksumItem> items) {
  for (auto& item : items) std::replace(item.path.begin(), item.path.end(), '\\', '/');
  // Byte order of the paths: the same file for the same folder on every machine and in every locale.
  std::sort(items.begin(), items.end(), [](const ChecksumItem& a, const ChecksumItem& b) { return a.path < b.path; });
  std::string text;
  for (const auto& item : items) text += FoldCase(item.digest) + "  " + item.path + "\n";
  return text;
}

std::vector<Diagnostic> CheckChecksums(const ChecksumFile& file, const std::vector<DistributionEntry>& payload,
                                       const std::function<std::string(const std::string& path)>& digestOf) {
  std::vector<Diagnostic> found;
  std::unordered_map<std::string, const DistributionEntry*> files;
  for (const auto& entry : payload) {
    if (!entry.isDirectory) files.emplace(FoldCase(entry.path), &entry);
  }
  for (const auto& listed : file.Entries()) {
    const auto it = files.find(FoldCase(listed.path));
    if (it == files.end()) {
      found.push_back({listed.line, Severity::Error, "\"" + listed.path + "\" is not in the distribution folder"});
      continue;
    }
    const std::string digest = digestOf(it->second->path);
    if (digest.empty()) {
      found.push_back({listed.line, Severity::Error, "cannot read \"" + listed.path + "\""});
    } else if (FoldCase(digest) != listed.digest) {
      found.push_back(
          {listed.line, Severity::Error,
           "\"" + listed.path + "\" has changed: its SHA-256 is " + FoldCase(digest) + ", not the one listed"});
    }
  }
  for (const auto& problem : file.Problems()) {
    auto at = found.begin();  // in line order among the diagnostics about listed files
    while (at != found.end() && at->line < problem.line) ++at;
    found.insert(at, {problem.line, Severity::Error, problem.message});
  }
  for (const auto& entry : payload) {
    if (!entry.isDirectory && !file.Find(entry.path)) {
      found.push_back({0, Severity::Error, "\"" + entry.path + "\" is not listed"});
    }
  }
  return found;
}

}  // namespace core
