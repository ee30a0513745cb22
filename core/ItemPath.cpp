// The one rule for a relative path: what a run may join to its folders, and why anything else is refused.
#include "core/ItemPath.h"

#include <vector>

#include "core/PathText.h"

namespace core {

namespace {

PathCheck Fault(PathFault fault, std::string detail = std::string()) { return PathCheck{fault, std::move(detail)}; }

// The faults a single name can have, in the order they are reported.
PathCheck CheckName(const std::string& name) {
  // Windows drops trailing blanks, then dots: "..", "...", ".. " all mean the parent.
  std::string trimmed = name;
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  const bool dotsOnly = !trimmed.empty() && trimmed.find_first_not_of('.') == std::string::npos;
  if (dotsOnly && trimmed.size() >= 2) return Fault(PathFault::ParentFolder, name);
  if (dotsOnly) return Fault(PathFault::CurrentFolder, name);
  return {};
}

}  // namespace

bool IsDeviceName(const std::string& name) {
  const std::string base = FoldCase(name.substr(0, name.find('.')));
  if (base == "con" || base == "prn" || base == "aux" || base == "nul") return true;
  return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}

std::string ItemPath::Folder() const {
  const std::string relative = Relative();
  if (use_ == PathUse::Folder) return WithoutTrailingBackslashes(relative);
  return WithoutTrailingBackslashes(DirectoryPart(relative));
}

PathCheck CheckItemPath(const std::string& text, PathUse use, bool cut, std::optional<ItemPath>* path) {
  if (path) path->reset();
  if (text.empty() && use == PathUse::File) return Fault(PathFault::NoPath);
  // A folder's names are checked first: ".." is the fault that matters most, whatever else the text holds.
  const std::vector<std::string> names = SplitNames(text);
  for (const std::string& name : names) {
    if (PathCheck check = CheckName(name); !check.Ok()) return check;
  }
  if (cut || text.size() > kMaxItemPathLength) {
    return Fault(PathFault::TooLong, cut ? std::string() : std::to_string(text.size()));
  }
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (code < 32) return Fault(PathFault::ControlCharacter);
    if (c == ':') return Fault(PathFault::Colon, ":");
    if (c == '/') return Fault(PathFault::Slash, "/");
    if (c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"') {
      return Fault(PathFault::ReservedCharacter, std::string(1, c));
    }
  }
  // Empty names: only the destination itself ("D" alone), a folder's one trailing backslash and a file's
  // one leading backslash are read as the author meant them.
  const bool leading = use == PathUse::File && text.size() > 1 && text[0] == '\\';
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty()) continue;
    const bool whole = names.size() == 1;                                // "" (a folder: the destination)
    const bool trailing = use == PathUse::Folder && i + 1 == names.size();  // "doc\"
    if (whole || trailing || (leading && i == 0)) continue;
    return Fault(PathFault::EmptyName);
  }
  for (const std::string& name : names) {
    if (!name.empty() && (name.back() == '.' || name.back() == ' ')) return Fault(PathFault::TrailingDotOrBlank, name);
    if (!name.empty() && IsDeviceName(name)) return Fault(PathFault::DeviceName, name);
  }
  if (path) {
    ItemPath checked;
    checked.text_ = text;
    checked.use_ = use;
    checked.leadingBackslash_ = leading;
    *path = checked;
  }
  return {};
}

std::string PathFaultText(const PathCheck& check) {
  switch (check.fault) {
    case PathFault::None: break;
    case PathFault::NoPath: return "empty path";
    case PathFault::TooLong:
      return (check.detail.empty() ? std::string("longer than ") + std::to_string(kMaxItemPathLength) + " characters"
                                   : check.detail + " characters") +
             "; the installer reads at most " + std::to_string(kMaxItemPathLength) + " and would cut the rest";
    case PathFault::ParentFolder:
    case PathFault::CurrentFolder: return "\"" + check.detail + "\" in the path";
    case PathFault::Colon: return "':' is not allowed in Windows file names (a colon names a drive or a stream)";
    case PathFault::ControlCharacter: return "control character in a name";
    case PathFault::Slash:
    case PathFault::ReservedCharacter: return "'" + check.detail + "' is not allowed in Windows file names";
    case PathFault::EmptyName: return "empty name between backslashes";
    case PathFault::TrailingDotOrBlank: return "Windows drops the blank or dot at the end of \"" + check.detail + "\"";
    case PathFault::DeviceName: return "\"" + check.detail + "\" is a device name on Windows";
  }
  return std::string();
}

}  // namespace core
