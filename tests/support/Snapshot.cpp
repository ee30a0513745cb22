// What a folder tree holds: a file's fingerprint, a whole tree's snapshot, what a run left behind.
#include "tests/support/Snapshot.h"

#include <cctype>

#include "core/Journal.h"
#include "platform/Handles.h"
#include "tests/support/Driver.h"

namespace e2e {

// The two halves of the size come from the folder entry, so the file itself need not be opened.
LONGLONG FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined:
  // high 1 and low 5 give 4294967301.
  return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string Fingerprint(const std::string& path) {
  platform::FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
  if (file.Get() == INVALID_HANDLE_VALUE) return "<cannot open: " + ErrorText(::GetLastError()) + ">";
  LARGE_INTEGER size{};
  ::GetFileSizeEx(file.Get(), &size);
  const auto readAt = [&](LONGLONG offset) {
    char bytes[kFingerprintEnds] = {};
    LARGE_INTEGER at;
    at.QuadPart = offset;
    DWORD got = 0;
    if (offset < 0 || !::SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN)) return std::string("<none>");
    ::ReadFile(file.Get(), bytes, sizeof bytes, &got, nullptr);
    // Just the bytes that arrived are shown, so the zeros that fill the buffer don't appear after
    // a short read.
    return Visible(std::string(bytes, got));
  };
  return std::to_string(size.QuadPart) + " bytes, from \"" + readAt(0) + "\" to \"" +
         readAt(size.QuadPart - kFingerprintEnds) + "\"";
}

std::string SnapshotOf(const std::string& file) {
  const LONGLONG size = FileSize(file);
  // A size of -1 is not above the limit either, so an unreadable file goes on to the open below,
  // which yields the reason as text.
  if (size > kSnapshotWholeBytes) return Fingerprint(file);
  // Read with every kind of sharing, so that a file another program holds open is looked at too.
  platform::FileHandle in(::CreateFileA(file.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        0, nullptr));
  if (in.Get() == INVALID_HANDLE_VALUE) return "<cannot open: " + ErrorText(::GetLastError()) + ">";
  std::string bytes;
  char buffer[64 * 1024];
  DWORD got = 0;
  while (::ReadFile(in.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  return bytes;
}

namespace {

// Walks depth first. root stays the same through the recursion while relative grows ("", "doc",
// "doc\\English"), so the keys don't depend on where the tree lies.
void Collect(const std::string& root, const std::string& relative, Snapshot* out) {
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  for (const std::string& name : ListFolder(folder)) {
    const std::string path = relative.empty() ? name : relative + "\\" + name;
    const std::string full = root + "\\" + path;
    // A folder gets an entry of its own, so that an empty one is recorded too.
    if (DirExists(full)) {
      (*out)[path] = kSnapshotFolder;
      Collect(root, path, out);
    } else {
      (*out)[path] = SnapshotOf(full);
    }
  }
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char above 127 may have; hence the
  // cast to unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// An entry for a failure message: a folder, a file's first bytes and its size, or nothing.
std::string Shown(const Snapshot& snapshot, const std::string& path) {
  const auto found = snapshot.find(path);
  if (found == snapshot.end()) return "absent";
  if (found->second == kSnapshotFolder) return "a folder";
  const std::string& bytes = found->second;
  // Cut before Visible, so that the limit of 40 counts the file's bytes and not the characters
  // used to show them.
  const std::string head = Visible(bytes.substr(0, 40)) + (bytes.size() > 40 ? "..." : "");
  return std::to_string(bytes.size()) + " bytes \"" + head + "\"";
}

}  // namespace

Snapshot TakeSnapshot(const std::string& root) {
  Snapshot snapshot;
  if (DirExists(root)) Collect(root, "", &snapshot);
  return snapshot;
}

std::vector<std::string> RunLeftovers(const Snapshot& snapshot) {
  std::vector<std::string> left;
  for (const auto& entry : snapshot) {
    const std::size_t slash = entry.first.find_last_of('\\');
    const std::string name = Lower(slash == std::string::npos ? entry.first : entry.first.substr(slash + 1));
    // "tws" and ".tmp" make 7 characters, so a match needs at least one between them: "tws1.tmp"
    // is one, "tws.tmp" is not. The length test comes first because size() - 4 would wrap round
    // for a shorter name.
    const bool temporary =
        name.size() > 7 && name.compare(0, 3, "tws") == 0 && name.compare(name.size() - 4, 4, ".tmp") == 0;
    // name is in lower case here, so kJournalName must be too; the path is reported as it was
    // spelled.
    if (temporary || name == core::kJournalName) left.push_back(entry.first);
  }
  return left;
}

std::vector<std::string> Differences(const Snapshot& found, const Snapshot& expected, std::size_t most) {
  std::vector<std::string> paths;
  // This pass takes paths that are extra or changed, the next one those that are missing, so no
  // path is listed twice.
  for (const auto& entry : found) {
    const auto other = expected.find(entry.first);
    if (other == expected.end() || other->second != entry.second) paths.push_back(entry.first);
  }
  for (const auto& entry : expected) {
    if (found.find(entry.first) == found.end()) paths.push_back(entry.first);
  }
  std::vector<std::string> lines;
  for (const std::string& path : paths) {
    // Tested before adding: with most = 10, 10 paths give 10 lines, and 13 give 10 lines and "...
    // and 3 more".
    if (lines.size() == most) {
      lines.push_back("... and " + std::to_string(paths.size() - most) + " more");
      break;
    }
    lines.push_back(path + ": " + Shown(found, path) + ", expected " + Shown(expected, path));
  }
  return lines;
}

}  // namespace e2e
