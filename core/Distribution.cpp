// A distribution folder as the manifest tools see it: case folding, name patterns, the installer's own files.
#include "core/Distribution.h"

#include <algorithm>
#include <vector>

namespace core {

namespace {

std::string LastName(const std::string& path) {
  const auto cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Dynamic programming over (pattern position, text position), so patterns with many stars cost
// pattern length × text length and never backtrack exponentially.
bool MatchFolded(const std::string& pattern, const std::string& text) {
  const std::size_t m = pattern.size(), n = text.size();
  // can[j]: pattern[0..i) matches text[0..j); one row per pattern position.
  std::vector<char> can(n + 1, 0), next(n + 1, 0);
  can[0] = 1;
  for (std::size_t i = 0; i < m;) {
    std::fill(next.begin(), next.end(), 0);
    const char p = pattern[i];
    std::size_t width = 1;
    if (p == '*') {
      const bool crossesNames = i + 1 < m && pattern[i + 1] == '*';
      if (crossesNames) width = 2;
      bool reachable = false;
      for (std::size_t j = 0; j <= n; ++j) {
        if (can[j]) reachable = true;
        next[j] = reachable;
        // A single star stops at a backslash: what lies before it cannot stretch past it.
        if (!crossesNames && j < n && text[j] == '\\') reachable = false;
      }
    } else {
      for (std::size_t j = 0; j < n; ++j) {
        if (!can[j]) continue;
        if (p == '?' ? text[j] != '\\' : p == text[j]) next[j + 1] = 1;
      }
    }
    can.swap(next);
    i += width;
  }
  return can[n] != 0;
}

}  // namespace

bool MatchesGlob(const std::string& pattern, const std::string& path) {
  std::string p = FoldCase(pattern);
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  const std::string text = FoldCase(path);
  return MatchFolded(p, p.find('\\') == std::string::npos ? LastName(text) : text);
}

bool MatchesAnyGlob(const std::vector<std::string>& patterns, const std::string& path) {
  for (const auto& pattern : patterns) {
    if (MatchesGlob(pattern, path)) return true;
  }
  return false;
}

bool IsInstallerOwnFile(const std::string& path) {
  const std::string folded = FoldCase(path);
  return folded == "setup.exe" || folded == "setup.ini" || folded == "setup.sha256";
}

std::vector<DistributionEntry> PayloadOf(const std::vector<DistributionEntry>& entries,
                                         const std::vector<std::string>& exclude) {
  std::vector<DistributionEntry> payload;
  for (const auto& entry : entries) {
    if (!entry.isDirectory && IsInstallerOwnFile(entry.path)) continue;
    // The entry itself and each folder above it: excluding "build" excludes "build\x\y.obj" too.
    bool excluded = MatchesAnyGlob(exclude, entry.path);
    for (const std::string& folder : FolderLevels(DirectoryPart(entry.path))) {
      excluded = excluded || MatchesAnyGlob(exclude, folder);
    }
    if (!excluded) payload.push_back(entry);
  }
  return payload;
}

}  // namespace core
