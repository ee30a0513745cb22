// setup.ini read whole at the start of a run: closed before anything is done, looked at as a whole first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/Manifest.h"
#include "run/RunSink.h"

namespace run {

// A manifest line that names a directory or a file, as a run takes it.
struct RunItem {
  core::ItemKind kind;
  std::string path;   // relative to the source and the destination
  bool refused;       // cut, or with "..", a colon or a control character: nothing is done for it but "Error"
  std::string shown;  // the path as the log shows it (control characters as '?')
};

// The item a manifest line names; nullopt for empty lines, comments and notes.
std::optional<RunItem> ItemOfLine(const std::string& line);

// The log line of a manifest that ended before the file items its count announces ("setup.ini lists 2
// files, found 0 .. "), to which "Error" is appended.
std::string ManifestShortLine(std::int32_t count, int found);

// What the whole manifest holds, before any item is carried out.
struct ManifestSummary {
  std::int32_t count = 0;  // as announced on its first line
  int fileItems = 0;       // file items found, refused ones included
  // The longest destination (with its trailing backslash) below which every item that is not refused
  // still fits the system's path limits.
  std::size_t maxDestination = 0;
};

class SetupManifest {
 public:
  // Reads sourceDir + "setup.ini" (sourceDir ends with a backslash); throws utils::InOutError when it
  // cannot be opened or read. The file is closed on return.
  explicit SetupManifest(const std::string& sourceDir);

  // The manifest's bytes, to be read with a core::ManifestReader over a core::StringByteSource.
  const std::string& Bytes() const { return bytes_; }

  // Worked out on the first call and kept (the start, the session and the uninstall all ask). Throws
  // core::ManifestError when the count is not a number.
  const ManifestSummary& Summarize() const;

  // True when an item that is not refused names this path relative to the folder it is joined to (any
  // case; '/' taken as '\'; a folder with or without its trailing backslash).
  bool Names(const std::string& relativePath) const;

  // The one pass a run makes over the items, whatever it does with each: sets the bar to the count (never
  // negative), hands every directory and file item to action in order (letting messages through once per
  // line read), moves the bar after each file item, and, when fewer file items came than the count
  // announces (a cut download, LF-only line ends, an early Ctrl+Z), ends with the short-manifest line and
  // "Error". True when the count was met. Throws core::ManifestError when the count is not a number.
  bool ForEachItem(RunSink& sink, const std::function<void(const RunItem& item)>& action) const;

 private:
  std::string bytes_;
  mutable std::optional<ManifestSummary> summary_;
};

}  // namespace run
