// The destination folder: the text rules that turn what was typed into a full path, or a reason to refuse it.
#include "core/Destination.h"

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

// The text rules alone: the normal form of the path, or the fault.
DestinationFault Normalise(const std::string& typed, std::string* normal) {
  std::string path = TrimBlanks(typed);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  if (path.empty()) return DestinationFault::Empty;
  if (HasBadCharacter(path)) return DestinationFault::BadCharacter;
  if (!IsAbsoluteDestination(path)) return DestinationFault::NotFull;
  if (path.compare(0, 2, "\\\\") == 0) {
    // The server and the share are names too: "\\srv\..\x" must not pass as a share called "..".
    const std::size_t server = path.find('\\', 2);
    const std::size_t share = path.find('\\', server + 1);
    if (IsDotsOnly(path.substr(2, server - 2)) ||
        IsDotsOnly(path.substr(server + 1, share == std::string::npos ? std::string::npos : share - server - 1))) {
      return DestinationFault::DotFolder;
    }
  }
  // The root as it stands ("C:\", "\\server\share\"), then the folder names below it.
  const std::size_t root = RootLength(path);
  std::string result = WithTrailingBackslash(path.substr(0, root));
  for (const std::string& name : SplitNames(path.substr(root))) {
    if (IsDotsOnly(name)) return DestinationFault::DotFolder;
    if (!name.empty()) result += name + '\\';
  }
  *normal = result;
  return DestinationFault::None;
}

}  // namespace

bool Destination::IsRoot() const { return RootLength(path_) >= path_.size(); }

DestinationCheck CheckDestination(const std::string& typed, std::size_t maxLength, RunMode mode,
                                  const std::function<std::string(const std::string&)>& fullPath) {
  DestinationCheck check;
  check.typed_ = TrimBlanks(typed);
  check.maxLength_ = maxLength;
  std::string path;
  check.fault_ = Normalise(typed, &path);
  // The system may still read it otherwise (trailing dots and blanks of a name dropped): take its reading.
  if (check.fault_ == DestinationFault::None && fullPath) check.fault_ = Normalise(fullPath(path), &path);
  if (check.fault_ != DestinationFault::None) return check;
  Destination destination;
  destination.path_ = path;
  if (path.size() > maxLength) {
    check.fault_ = DestinationFault::TooLong;
  } else if (mode == RunMode::Uninstall && destination.IsRoot()) {
    check.fault_ = DestinationFault::Root;
  } else {
    check.destination_ = destination;
  }
  return check;
}

std::size_t MaxDestinationForFolder(std::size_t relativeLength) {
  return relativeLength >= kMaxFolderPath ? 0 : kMaxFolderPath - relativeLength;
}

std::size_t MaxDestinationForFile(std::size_t relativeLength) {
  return relativeLength >= kMaxFilePath ? 0 : kMaxFilePath - relativeLength;
}

}  // namespace core
