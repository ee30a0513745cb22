// setup.sha256: reading it line by line with the first malformed line's number, and looking a file up.
#include "core/Checksums.h"

#include <algorithm>

#include "core/Distribution.h"
#include "core/PathText.h"

namespace core {

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// Why a path cannot name a file inside the distribution folder; empty when it can. The installer will
// open these paths below its own folder, so nothing may lead out of it.
std::string PathFault(const std::string& path) {
  if (path.empty()) return "no path after the checksum";
  if (path[0] == '\\') return "the path starts with a separator";
  if (path.find(':') != std::string::npos) return "a colon in the path";
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 32) return "a control character in the path";
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t end = path.find('\\', start);
    const std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (name.empty()) return "an empty name in the path";
    // "." and ".." name no file of the folder; nor do "..." or ".. ", since the system drops a name's
    // trailing dots and blanks.
    std::string trimmed = name;
    while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
    if (trimmed == "." || HasParentComponent(name)) return "\"" + name + "\" in the path";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return "";
}

// The entry of one line without its line end, or the reason it is malformed.
std::string ParseLine(const std::string& line, ChecksumEntry* entry) {
  if (line.size() < 64 || !std::all_of(line.begin(), line.begin() + 64, IsHex)) {
    return "a line must start with 64 hex digits";
  }
  if (line.size() > 64 && IsHex(line[64])) return "more than 64 hex digits";
  if (line.compare(64, 2, "  ") != 0 && line.compare(64, 2, " *") != 0) {
    return "the checksum must be followed by two blanks, or a blank and '*', then the path";
  }
  const std::string path = Backslashed(line.substr(66));
  const std::string fault = PathFault(path);
  if (!fault.empty()) return fault;
  entry->digest = FoldCase(line.substr(0, 64));
  entry->path = path;
  return "";
}

}  // namespace

const std::string ChecksumFile::kNone;

ChecksumFile ChecksumFile::Parse(const std::string& text) {
  ChecksumFile file;
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > start && text[end - 1] == '\r') --end;
    const std::string line = text.substr(start, end - start);
    start = next;
    ++number;

    ChecksumEntry entry;
    std::string fault = ParseLine(line, &entry);
    if (fault.empty()) {
      entry.line = number;
      const std::string key = FoldCase(entry.path);
      const auto found = file.byKey_.find(key);
      if (found != file.byKey_.end()) {
        fault = "\"" + entry.path + "\" is listed twice (first on line " +
                std::to_string(file.entries_[found->second].line) + ")";
      } else {
        file.byKey_.emplace(key, file.entries_.size());
        file.entries_.push_back(entry);
      }
    }
    if (!fault.empty()) file.problems_.push_back({number, fault});
  }
  return file;
}

const ChecksumEntry* ChecksumFile::Find(const std::string& path) const {
  const auto found = byKey_.find(FoldCase(Backslashed(path)));
  return found == byKey_.end() ? nullptr : &entries_[found->second];
}

}  // namespace core
