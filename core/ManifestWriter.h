// Writes a setup.ini that lists a distribution folder: CRLF, the right count, folders before their files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Distribution.h"

namespace core {

struct GenerateOptions {
  std::vector<std::string> keep;     // patterns (MatchesGlob) of user-editable files: kind '0', kept on Update
  std::vector<std::string> exclude;  // patterns of entries left out besides setup.exe and setup.ini
};

// An entry that no manifest line can name so that the installer copies exactly it.
struct NameProblem {
  std::string path;
  std::string reason;
};

struct GeneratedManifest {
  std::string text;  // the whole file; empty when there are problems
  std::vector<NameProblem> problems;
  std::size_t directories = 0;  // "D" lines
  std::size_t files = 0;        // file lines, the count
  std::size_t keptFiles = 0;    // of those, kind '0'
  std::uint64_t bytes = 0;      // sum of the listed files' sizes
};

// Why the installer would refuse a manifest line naming this relative path (the one rule, CheckItemPath:
// too long, a character Windows refuses, a trailing blank or dot, a device name, ...); empty when it
// would copy exactly it.
std::string PathProblem(const std::string& path);

// The manifest for a folder listing: the count on the first line (the installer reads the first word of
// the file as the count, so nothing may come before it), then a ';' comment header, then a "D" line for
// every folder, parents first, then the files, each sorted by name without regard to case. Files
// matching options.keep get kind '0', the rest '1'. When files lie at the top level and there is no
// folder to list, a bare "D" line names the destination itself, so that the manifest says the folder is
// made before anything goes into it (the installer makes a file's folder when it is missing anyway).
GeneratedManifest GenerateManifest(const std::vector<DistributionEntry>& entries, const GenerateOptions& options);

}  // namespace core
