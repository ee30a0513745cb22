// The destination folder: the text rules that turn what was typed into a full path, or a reason to refuse it.
#include "core/Destination.h"

#include <vector>

#include "core/PathText.h"

namespace core {

namespace {

bool IsDotsOnly(std::string name) {
  // The system drops trailing blanks and dots from a name: "..", ". ." and "..." all mean something else.
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return !name.empty() && name.find_first_not_of('.') == std::string::npos;
}

bool HasBadCharacter(const std::string& path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (c < 32) return true;
    if (c == '"' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|') return true;
    // A drive's colon is the second character; any other names a stream or another drive.
    if (c == ':' && i != 1) return true;
  }
  return false;
}

}  // namespace

Destination Destination::FromText(const std::string& typed) {
  Destination d;
  std::string path = TrimBlanks(typed);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  d.path_ = path;
  if (path.empty()) return d;  // Empty
  if (HasBadCharacter(path)) {
    d.fault_ = DestinationFault::BadCharacter;
    return d;
  }
  if (!IsAbsoluteDestination(path)) {
    d.fault_ = DestinationFault::NotFull;
    return d;
  }
  if (path.compare(0, 2, "\\\\") == 0) {
    // The server and the share are names too: "\\srv\..\x" must not pass as a share called "..".
    const std::size_t server = path.find('\\', 2);
    const std::size_t share = path.find('\\', server + 1);
    if (IsDotsOnly(path.substr(2, server - 2)) ||
        IsDotsOnly(path.substr(server + 1, share == std::string::npos ? std::string::npos : share - server - 1))) {
      d.fault_ = DestinationFault::DotFolder;
      return d;
    }
  }
  // The root as it stands ("C:\", "\\server\share\"), then the folder names below it.
  std::size_t root = RootLength(path);
  std::string normal = path.substr(0, root);
  if (normal.back() != '\\') normal += '\\';
  std::size_t start = root;
  while (start <= path.size()) {
    std::size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (IsDotsOnly(name)) {
      d.fault_ = DestinationFault::DotFolder;
      return d;
    }
    if (!name.empty()) normal += name + '\\';
    start = end + 1;
  }
  d.path_ = normal;
  d.fault_ = DestinationFault::None;
  return d;
}

bool Destination::IsRoot() const { return Ok() && RootLength(path_) >= path_.size(); }

Destination Destination::LimitedTo(std::size_t maxLength) const {
  Destination d = *this;
  if (Ok() && path_.size() > maxLength) d.fault_ = DestinationFault::TooLong;
  return d;
}

Destination Destination::NotRoot() const {
  Destination d = *this;
  if (IsRoot()) d.fault_ = DestinationFault::Root;
  return d;
}

std::size_t MaxDestinationForFolder(std::size_t relativeLength) {
  return relativeLength >= kMaxFolderPath ? 0 : kMaxFolderPath - relativeLength;
}

std::size_t MaxDestinationForFile(std::size_t relativeLength) {
  return relativeLength >= kMaxFilePath ? 0 : kMaxFilePath - relativeLength;
}

}  // namespace core
