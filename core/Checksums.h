// setup.sha256, the distribution's checksum file: read it, look a file up, and write it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Distribution.h"
#include "core/ManifestCheck.h"

namespace core {

// One line of the file.
struct ChecksumEntry {
  std::string digest;  // 64 lower-case hex digits
  std::string path;    // relative to the distribution folder, backslashes between names
  int line = 0;        // 1-based
};

// A line that is not a checksum line, and why.
struct ChecksumProblem {
  int line = 0;  // 1-based
  std::string message;
};

// The file as read. Lines are "<64 hex digits><two blanks><path>" as sha256sum writes them, or
// "<64 hex digits><blank>*<path>" (sha256sum's binary mode); hex digits in either case; "/" and "\" both
// separate folders; each line ends with LF or CR LF (the last one may end without). Any other line is
// malformed: reading goes on past it, so the good lines are still there; the first one is the file's
// error, and every one is kept for a checker to report.
class ChecksumFile {
 public:
  static ChecksumFile Parse(const std::string& text);

  const std::vector<ChecksumEntry>& Entries() const { return entries_; }
  const std::vector<ChecksumProblem>& Problems() const { return problems_; }  // in line order
  bool Malformed() const { return !problems_.empty(); }
  int ErrorLine() const { return problems_.empty() ? 0 : problems_[0].line; }  // the first; 0: none
  const std::string& Error() const { return problems_.empty() ? kNone : problems_[0].message; }

  // The entry for a relative path with either separator, found without regard to case (as Windows opens
  // files); nullptr when the file does not list it.
  const ChecksumEntry* Find(const std::string& path) const;

 private:
  std::vector<ChecksumEntry> entries_;
  std::unordered_map<std::string, std::size_t> byKey_;  // folded path -> index in entries_
  std::vector<ChecksumProblem> problems_;
  static const std::string kNone;
};

// A file to list: its path relative to the distribution folder (either separator) and its digest.
struct ChecksumItem {
  std::string path;
  std::string digest;
};

// The file's text as sha256sum writes it, so that "sha256sum -c setup.sha256" run in the distribution
// folder verifies it: one line per item, sorted by path, "/" between names, LF line ends.
std::string WriteChecksumFile(std::vector<ChecksumItem> items);

// Compares a checksum file with the distribution's files and reports, as errors: every malformed line,
// listed files that are missing or whose digest differs, and payload files the checksum file does not
// list. payload is the folder's listing without the installer's own files (PayloadOf); digestOf gives a
// file's digest in hex, or "" when it cannot be read. Diagnostics in line order, unlisted files last.
std::vector<Diagnostic> CheckChecksums(const ChecksumFile& file, const std::vector<DistributionEntry>& payload,
                                       const std::function<std::string(const std::string& path)>& digestOf);

}  // namespace core
