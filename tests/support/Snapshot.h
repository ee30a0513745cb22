// What a folder tree holds, to tell an installation before a run from the one after it: every folder and
// file below it by its relative path (a large file by its size and the bytes at both ends), and what a run
// leaves there only when it did not end well.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// How many bytes Fingerprint shows at either end of a file.
constexpr DWORD kFingerprintEnds = 8;

// The file's size; -1 when it cannot be read.
LONGLONG FileSize(const std::string& path);
// The size and the bytes at both ends, "N bytes, from \"...\" to \"...\"": tells a complete copy of a large
// file from a cut one without reading it all.
std::string Fingerprint(const std::string& path);

// Every folder and file below a folder (not the folder itself), by its path relative to it ("doc\\a.htm"):
// a folder as kSnapshotFolder, a file of up to kSnapshotWholeBytes as its bytes, a larger one as its
// Fingerprint. Empty when the folder is not there.
using Snapshot = std::map<std::string, std::string>;
constexpr const char kSnapshotFolder[] = "<folder>";
constexpr LONGLONG kSnapshotWholeBytes = 1 << 20;
Snapshot TakeSnapshot(const std::string& root);
// What TakeSnapshot records for one file.
std::string SnapshotOf(const std::string& file);

// The entries that a run leaves behind only when it did not end well: its temporaries (tws*.tmp) and its
// journal, at any depth.
std::vector<std::string> RunLeftovers(const Snapshot& snapshot);

// How found differs from expected, one line a path ("f1\\a.dat: 12 bytes \"...\", expected absent"), at
// most `most` of them and then how many more; empty when they are alike.
std::vector<std::string> Differences(const Snapshot& found, const Snapshot& expected, std::size_t most = 10);

}  // namespace e2e
