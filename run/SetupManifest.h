// setup.ini read whole and parsed once at the start: closed before anything is done, and every question a
// start or a run asks of it answered from that one value.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/Manifest.h"
#include "run/RunSink.h"

namespace run {

// What a run does with each item of the manifest, in order. A refused item (its path broke the one rule)
// comes to refused with its kind and text: no call site can take its path for a checked one.
struct ItemActions {
  std::function<void(const core::ItemPath& folder)> folder;
  std::function<void(const core::ItemPath& file, core::ItemKind kind)> file;
  std::function<void(core::ItemKind kind, const std::string& text)> refused;
};

class SetupManifest {
 public:
  // Reads sourceDir + "setup.ini" (sourceDir ends with a backslash) whole and parses it; the file is closed
  // on return. One that cannot be read gives a manifest that says why.
  static SetupManifest Read(const std::string& sourceDir);
  // A manifest of these bytes, as if read (for tests and tools).
  static SetupManifest FromBytes(std::string bytes);

  // False when setup.ini could not be opened or read; ReadError() is the runtime's text for it ("File not
  // found") and ReadErrorCode() the system's code.
  bool Readable() const { return parsed_.has_value(); }
  const std::string& ReadError() const { return readError_; }
  unsigned long ReadErrorCode() const { return readErrorCode_; }
  // Throws utils::InOutError when it could not be read and core::ManifestError when its count is no
  // number: what stops a run before its first item.
  void ThrowIfUnusable() const;

  // The parsed manifest (when Readable).
  const core::Manifest& Parsed() const { return *parsed_; }
  // The longest destination every item fits below; the system's limit when the manifest cannot be read or
  // its count is no number (the run says so then).
  std::size_t MaxDestination() const;

  // True when an item the installer accepts names this path relative to the folder it is joined to (in
  // any case by the system's folding; '/' taken as '\'; a folder with or without its trailing backslash).
  bool Names(const std::string& relativePath) const;

  // The one pass a run makes over the items, whatever it does with each: sets the bar to the count (never
  // negative), hands every directory and file item to actions in order (letting messages through once per
  // item), moves the bar after each file item, and, when fewer file items came than the count announces (a
  // cut download, LF-only line ends, an early Ctrl+Z), ends with the short-manifest line and "Error". True
  // when the count was met. Throws as ThrowIfUnusable before anything else.
  bool ForEachItem(RunSink& sink, const ItemActions& actions) const;

 private:
  std::optional<core::Manifest> parsed_;
  std::string readError_;
  unsigned long readErrorCode_ = 0;
  mutable std::optional<std::unordered_set<std::string>> names_;  // comparable paths, made on first use
};

}  // namespace run
