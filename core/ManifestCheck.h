// Checks a setup.ini against the installer's reading rules and the distribution folder it lies in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Distribution.h"
#include "core/Manifest.h"

namespace core {

enum class Severity { Note, Warning, Error };

struct Diagnostic {
  int line = 0;  // 1-based, counted as an editor shows the file (CR LF, CR and LF each end a line); 0: the
                 // manifest as a whole
  Severity severity = Severity::Note;
  std::string message;
};

struct CheckOptions {
  std::vector<std::string> exclude;  // patterns of folder entries a manifest need not list (besides
                                     // setup.exe and setup.ini)
  bool caseSensitiveNames = false;   // the listing comes from a file system that tells "a" from "A": a
                                     // manifest path that matches only without regard to case is found on
                                     // Windows but is worth a warning
};

// What the installer would do with the manifest.
struct CheckSummary {
  bool countRead = false;  // false: the run stops at the count with "Invalid numeric input"
  std::int32_t count = 0;
  std::size_t directories = 0;  // directory items it carries out
  std::size_t files = 0;        // file items
  std::uint64_t bytes = 0;      // total size of the files those items copy, as far as they are present
  std::size_t errors = 0;
  std::size_t warnings = 0;
  std::size_t notes = 0;
};

struct CheckResult {
  std::vector<Diagnostic> diagnostics;  // in line order; those about the whole manifest come last
  CheckSummary summary;
};

// Reads the manifest as the installer reads it (Manifest::Parse, its items checked by the one path rule,
// CheckItemPath) and reports what would go wrong or differ from what the author meant:
// - errors: line ends that merge item lines (LF only), text after a Ctrl+Z, a count that is not a number,
//   every item whose path the installer refuses (cut at 255 characters, "..", a drive or stream, '/', a
//   character or name Windows cannot hold, a folder with a leading backslash, a file without a path), file
//   items whose source is missing or is a folder;
// - warnings: count differing from the number of file items, unknown or look-alike kinds ('d', 'o', 'l'),
//   a separator that is not a blank, a file with a leading backslash, a name that matches only without
//   regard to case, duplicate items, folder files not listed, a manifest without items;
// - notes: lines the installer ignores that are not marked as comments (';', '#', "//", "REM"), folder
//   items after files whose copy already created the folder.
// folder lists the distribution folder's entries, named in the manifest's code page; matching follows
// Windows: without regard to case.
CheckResult CheckManifest(const Manifest& manifest, const std::vector<DistributionEntry>& folder,
                          const CheckOptions& options);
// The same for the manifest's bytes, parsed here.
inline CheckResult CheckManifest(std::string manifestBytes, const std::vector<DistributionEntry>& folder,
                                 const CheckOptions& options) {
  return CheckManifest(Manifest::Parse(std::move(manifestBytes)), folder, options);
}

// "setup.ini:12: warning: text", or "setup.ini: warning: text" for line 0, as compilers write them.
std::string FormatDiagnostic(const std::string& fileName, const Diagnostic& diagnostic);

// "setup.ini: 3 directories, 12 files, 1,234,567 bytes; 0 errors, 2 warnings".
std::string FormatSummary(const std::string& fileName, const CheckSummary& summary);

// 2 with errors, 1 with warnings when strict, otherwise 0. Notes never count.
int ExitStatus(const CheckSummary& summary, bool strict);

}  // namespace core
