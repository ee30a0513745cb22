// Text rules for Windows paths and the command line.
#include "core/PathText.h"

namespace core {

std::string DirectoryPart(const std::string& path) {
  const auto cut = path.find_last_of("\\:");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string WithTrailingBackslash(const std::string& dir) {
  if (dir.empty() || dir.back() == '\\') return dir;
  return dir + '\\';
}

std::string FileNameWithoutExtension(const std::string& path) {
  std::string name = path.substr(DirectoryPart(path).size());
  const auto dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

bool HasParentComponent(const std::string& relativePath) {
  std::size_t start = 0;
  while (start <= relativePath.size()) {
    std::size_t end = relativePath.find_first_of("\\/", start);
    if (end == std::string::npos) end = relativePath.size();
    // Windows drops trailing dots and blanks from a name, so "..." and ".. " also mean the parent.
    std::string part = relativePath.substr(start, end - start);
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (part.size() >= 2 && part.find_first_not_of('.') == std::string::npos) return true;
    start = end + 1;
  }
  return false;
}

bool IsTestSwitch(const std::vector<std::string>& args) {
  return args.size() == 1 && args[0] == "/t";
}

}  // namespace core
