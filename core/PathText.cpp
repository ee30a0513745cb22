// Text rules for Windows paths and the command line.
#include "core/PathText.h"

namespace core {

std::string DirectoryPart(const std::string& path) {
  const auto cut = path.find_last_of("\\:");
  // The cut keeps its separator, so "C:\a\b.txt" gives "C:\a\" and "C:x" gives "C:". A forward
  // slash does not count as a separator here.
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string WithTrailingBackslash(const std::string& dir) {
  // An empty text stays empty because a lone backslash would turn "no folder" into the root of the
  // current drive.
  if (dir.empty() || dir.back() == '\\') return dir;
  return dir + '\\';
}

std::string WithoutTrailingBackslashes(std::string path) {
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

std::size_t RootLength(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t server = path.find('\\', 2);
    if (server == std::string::npos) return path.size();
    const std::size_t share = path.find('\\', server + 1);
    // For "\\s\h\x" the backslash after the server is at 3 and the one after the share at 5, so
    // the root is 6 characters long.
    return share == std::string::npos ? path.size() : share + 1;
  }
  return 0;
}

std::string FileNameWithoutExtension(const std::string& path) {
  std::string name = path.substr(DirectoryPart(path).size());
  const auto dot = name.rfind('.');
  // A dot at position 0 is kept, so ".profile" stays whole; "a.tar.gz" loses only ".gz".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

std::vector<std::string> SplitNames(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (;;) {
    const std::size_t cut = path.find('\\', start);
    names.push_back(path.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) return names;
    start = cut + 1;
  }
}

std::vector<std::string> FolderLevels(const std::string& relativeFolder) {
  const std::string folder = WithoutTrailingBackslashes(relativeFolder);
  std::vector<std::string> levels;
  if (folder.empty()) return levels;
  for (std::size_t cut = folder.find('\\'); cut != std::string::npos; cut = folder.find('\\', cut + 1)) {
    levels.push_back(folder.substr(0, cut));
  }
  levels.push_back(folder);
  return levels;
}

std::string FoldCase(const std::string& text) {
  std::string folded(text);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

std::string PrintableText(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return text;
}

std::string TrimBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  // A non-blank exists here, so the second search cannot fail: " a b " has first 1 and last 3,
  // giving 3 characters.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool IsAbsoluteDestination(const std::string& path) {
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 3 && isLetter(path[0]) && path[1] == ':' && path[2] == '\\') return true;
  if (path.compare(0, 2, "\\\\") != 0) return false;
  // "\\server\share": both names present. "\\.\" and "\\?\" name devices and raw paths, no share.
  const std::size_t serverEnd = path.find('\\', 2);
  // Position 2 means an empty server name, as in "\\\share".
  if (serverEnd == std::string::npos || serverEnd == 2) return false;
  const std::string server = path.substr(2, serverEnd - 2);
  if (server == "." || server == "?") return false;
  const std::size_t shareEnd = path.find('\\', serverEnd + 1);
  // The share needs at least one character: "\\srv\" compares 6 > 6 and fails, "\\srv\d" compares
  // 7 > 6 and passes.
  return (shareEnd == std::string::npos ? path.size() : shareEnd) > serverEnd + 1;
}

bool IsTestSwitch(const std::vector<std::string>& args) {
  return args.size() == 1 && args[0] == "/t";
}

}  // namespace core
