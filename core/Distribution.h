// A distribution folder as the manifest tools see it: relative paths with backslashes, sizes, name patterns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/PathText.h"

namespace core {

// One file or folder below the distribution folder. Listings come from a folder walk in the tool, or are
// written out by hand in tests, so nothing here touches the file system.
struct DistributionEntry {
  std::string path;        // relative, backslashes between names, no leading or trailing backslash
  std::uint64_t size = 0;  // bytes; 0 for a folder
  bool isDirectory = false;
};

// Matches a relative path against a pattern, case-insensitively: "?" is one character other than a
// backslash, "*" any run of characters within one name, "**" any run across names. "/" in the pattern
// stands for "\". A pattern without a backslash is matched against the last name only, so "*.ini" finds
// ini files in every folder, while "conf\*.ini" only finds those directly in "conf".
bool MatchesGlob(const std::string& pattern, const std::string& path);
bool MatchesAnyGlob(const std::vector<std::string>& patterns, const std::string& path);

// "setup.exe", "setup.ini" and "setup.sha256" at the top of the folder: the installer, its manifest and the
// checksums of the items are never items themselves.
bool IsInstallerOwnFile(const std::string& path);

// The entries a manifest should list: all but the installer's own files, entries matching an exclude
// pattern and everything inside an excluded folder. Order is kept.
std::vector<DistributionEntry> PayloadOf(const std::vector<DistributionEntry>& entries,
                                         const std::vector<std::string>& exclude);

}  // namespace core
