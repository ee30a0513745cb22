// Checks a setup.ini against the installer's reading rules and the distribution folder it lies in.
#include "core/ManifestCheck.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <set>

#include "core/Hex.h"
#include "core/Manifest.h"
#include "core/PathText.h"

namespace core {

namespace {

// Whether a piece of the file holds anything but blanks and control characters, by the reader's own
// trimming rule: ParseItemLine finds no item in exactly those pieces.
bool HasText(const std::string& piece) { return ParseItemLine(piece).has_value(); }

// Control characters shown as escapes, so a message never breaks its own line; long texts are shortened
// in the middle.
std::string Quote(const std::string& text, std::size_t limit = 300) {
  std::string shown;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else if (code < 32)
      shown += "\\x" + HexNumber(code, 2);
    else
      shown += c;
  }
  if (shown.size() > limit) shown = shown.substr(0, limit / 2) + "..." + shown.substr(shown.size() - limit / 2 + 3);
  return "\"" + shown + "\"";
}

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Thousands(std::uint64_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so a comma put in does not shift the places still to come: "1234567"
  // becomes "1234,567" at 4, then "1,234,567" at 1. Up to three digits stay as they are.
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

// The path as the file system is asked for it: "/" is a separator to Windows too, and empty or "."
// names do not change which file is meant. Only for guessing what an ignored line meant: what the
// installer does with a path is the path rule's (CheckItemPath).
std::string LookupKey(const std::string& path) {
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '/', '\\');
  std::string key;
  for (const std::string& name : SplitNames(normal)) {
    if (!name.empty() && name != ".") key += (key.empty() ? "" : "\\") + name;
  }
  return key;
}

// Line numbers as the author's editor shows them: CR LF, a lone CR and a lone LF each end a line.
class EditorLines {
 public:
  struct Line {
    std::size_t start;
    std::size_t end;  // where its break begins
    bool loneLf;      // the break is a line feed without a carriage return: the installer does not see it
  };

  explicit EditorLines(const std::string& bytes) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r') {
        lines_.push_back({start, i, false});
        // Steps over the LF of a pair, so the branch below meets only line feeds without a
        // carriage return before them.
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
      } else if (bytes[i] == '\n') {
        lines_.push_back({start, i, true});
        start = i + 1;
      }
    }
    // Added even when empty, so there is at least one line and At finds a line for the end of the
    // file too.
    lines_.push_back({start, bytes.size(), false});
  }

  // 1-based number of the line holding this byte.
  int At(std::size_t offset) const {
    const auto it = std::upper_bound(lines_.begin(), lines_.end(), offset,
                                     [](std::size_t o, const Line& l) { return o < l.start; });
    return static_cast<int>(it - lines_.begin());
  }
  const Line& operator[](int number) const { return lines_[static_cast<std::size_t>(number - 1)]; }

 private:
  std::vector<Line> lines_;
};

// Where a path was first used. The maps are keyed by folded paths, so the spelling from the
// manifest is kept here for the messages.
struct FileUse {
  int line;
  char kind;
  std::string path;
};

class Checker {
 public:
  Checker(const Manifest& manifest, const std::vector<DistributionEntry>& folder, const CheckOptions& options)
      : manifest_(manifest), bytes_(manifest.Bytes()), folder_(folder), options_(options), editor_(bytes_) {
    for (std::size_t i = 0; i < folder_.size(); ++i) index_[FoldCase(LookupKey(folder_[i].path))].push_back(i);
    dataEnd_ = manifest_.DataEnd();
    countEnd_ = manifest_.CountEnd();
    result_.summary.count = manifest_.Count();
    result_.summary.countRead = manifest_.CountRead();
  }

  CheckResult Run() {
    CheckCtrlZ();
    CheckCountLine();
    std::size_t next = 0;  // the next item among the manifest's items, in line order
    const auto& items = manifest_.Items();
    for (std::size_t i = 0; i < manifest_.Lines().size(); ++i) {
      const ManifestItem* item = next < items.size() && items[next].line == i ? &items[next++] : nullptr;
      CheckItemLine(manifest_.Lines()[i], item);
    }
    CheckTotals();
    if (harmlessLfLines_ > 0) {
      Add(firstHarmlessLf_, Severity::Warning,
          "line ends with LF only (" + Plural(harmlessLfLines_, "line", "lines") +
              " in all); the installer ends lines at CR only, which does no harm here, but save the file with CR "
              "LF line ends");
    }
    std::stable_sort(result_.diagnostics.begin(), result_.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                       return (a.line == 0 ? INT_MAX : a.line) < (b.line == 0 ? INT_MAX : b.line);
                     });
    for (const auto& d : result_.diagnostics) {
      if (d.severity == Severity::Error) ++result_.summary.errors;
      if (d.severity == Severity::Warning) ++result_.summary.warnings;
      if (d.severity == Severity::Note) ++result_.summary.notes;
    }
    return result_;
  }

 private:
  void Add(int line, Severity severity, std::string message) {
    result_.diagnostics.push_back({line, severity, std::move(message)});
  }

  std::string Piece(std::size_t from, std::size_t to) const { return bytes_.substr(from, to - from); }

  // Editor lines that hold text within [from, to).
  std::vector<int> TextLines(std::size_t from, std::size_t to) const {
    std::vector<int> found;
    if (to <= from) return found;
    for (int n = editor_.At(from); n <= editor_.At(to - 1); ++n) {
      // Each editor line is clipped to the range, since a range may begin or end inside one, as
      // after a Ctrl+Z. The start must not be the LF of a CR LF pair: it would lie past that
      // line's end and the piece's length would wrap. Callers pass 0, the start of an installer
      // line or the byte after a Ctrl+Z, which are never such a place.
      if (HasText(Piece(std::max(from, editor_[n].start), std::min(to, editor_[n].end)))) found.push_back(n);
    }
    return found;
  }

  // Called for stretches with at most one line of text, where a lone line feed joins only blank
  // lines to it. Stretches with more text get an error of their own instead.
  void CountHarmlessLf(std::size_t from, std::size_t to) {
    if (to <= from) return;
    for (int n = editor_.At(from); n <= editor_.At(to - 1); ++n) {
      if (editor_[n].loneLf && editor_[n].end >= from && editor_[n].end < to) {
        if (harmlessLfLines_++ == 0) firstHarmlessLf_ = n;
      }
    }
  }

  void CheckCtrlZ() {
    if (dataEnd_ == bytes_.size()) return;
    // Only text counts: a Ctrl+Z at the very end, or followed by nothing but blanks and breaks, is
    // passed over in silence.
    const std::size_t after = TextLines(dataEnd_ + 1, bytes_.size()).size();
    if (after > 0) {
      Add(editor_.At(dataEnd_), Severity::Error,
          "Ctrl+Z (code 26) ends the manifest for the installer: it ignores the " + Plural(after, "line", "lines") +
              " of text after it");
    }
  }

  void CheckCountLine() {
    const std::vector<int> text = TextLines(0, countEnd_);
    // Nothing but blanks before the end of the data: ReadCount gave 0, and there is no line to
    // point at.
    if (text.empty()) {
      CountHarmlessLf(0, countEnd_);
      return;
    }
    countLine_ = text.front();
    if (!result_.summary.countRead) {
      const auto& line = editor_[countLine_];
      const std::string word = FirstWord(Piece(line.start, line.end));
      std::string message = "the count " + Quote(word, 40) +
                            " is not a number: the installer stops with \"Invalid numeric input\" and installs nothing";
      if (word[0] == ';' || word[0] == '#' || word[0] == '/' || FoldCase(word) == "rem") {
        message += "; the first word of the file must be the count, so comments go after the count line";
      }
      Add(countLine_, Severity::Error, message);
    }
    if (text.size() == 1) {
      CountHarmlessLf(0, countEnd_);
      return;
    }
    // More than one line of text was read as the count line. Without a single CR in the data that
    // took in the whole file, so no item lines exist; lfOnly_ then tells CheckTotals to leave out
    // comparisons that would only repeat this one cause.
    if (std::memchr(bytes_.data(), '\r', dataEnd_) == nullptr) {
      lfOnly_ = true;
      Add(countLine_, Severity::Error,
          "the file has LF-only line ends: the installer ends lines at CR only, reads the whole file as the count "
          "line and installs nothing; save it with CR LF line ends");
      return;
    }
    Add(text[1] - 1, Severity::Error,
        "line ends with LF only (no CR): the installer reads " + LineSpan(text[1], text.back()) +
            " as part of the count line and skips " + (text.size() == 2 ? "it" : "them"));
  }

  static std::string LineSpan(int first, int last) {
    return first == last ? "line " + std::to_string(first)
                         : "lines " + std::to_string(first) + " to " + std::to_string(last);
  }

  // For messages only: the count as the author sees it, up to the first blank.
  static std::string FirstWord(const std::string& line) {
    std::size_t start = 0;
    while (start < line.size() && static_cast<unsigned char>(line[start]) <= 32) ++start;
    std::size_t end = start;
    while (end < line.size() && static_cast<unsigned char>(line[end]) > 32) ++end;
    return line.substr(start, end - start);
  }

  void CheckItemLine(const ManifestLine& line, const ManifestItem* item) {
    const std::string lineText = manifest_.LineText(line);
    const std::vector<int> text = TextLines(line.start, line.end);
    const auto parsed = ParseItemLine(lineText);
    if (!parsed) {
      CountHarmlessLf(line.start, line.end);
      return;
    }
    const int number = text.front();
    if (item && !item->IsFile()) ++result_.summary.directories;
    if (item && item->IsFile()) ++result_.summary.files;
    if (text.size() > 1) {
      Add(number, Severity::Error,
          "line ends with LF only (no CR): the installer reads " + LineSpan(number, text.back()) + " as one line, " +
              Quote(lineText, 80) + ", and does not install them as listed");
      return;
    }
    CountHarmlessLf(line.start, line.end);

    // The kind is the first character above a blank, so its first occurrence is where the item starts.
    const std::size_t kindAt = lineText.find(parsed->kind);
    const char separator = parsed->path.empty() ? ' ' : lineText[kindAt + 1];
    if (!item) {
      CheckIgnoredLine(number, lineText.substr(kindAt), *parsed, separator);
    } else if (!CheckPath(number, *item, separator)) {
      if (item->IsFile()) {
        CheckFile(number, *item);
      } else {
        CheckDirectory(number, *item);
      }
    }
  }

  void CheckIgnoredLine(int number, const std::string& text, const LineItem& item, char separator) {
    const bool remark = text.size() >= 3 && FoldCase(text.substr(0, 3)) == "rem" &&
                        (text.size() == 3 || static_cast<unsigned char>(text[3]) <= 32);
    if (item.kind == ';' || item.kind == '#' || text.compare(0, 2, "//") == 0 || remark) return;

    const bool separated = !item.path.empty() && static_cast<unsigned char>(separator) <= 32;
    std::string meant;
    if (item.kind == 'd') meant = "'D' for a folder";
    if (item.kind == 'o' || item.kind == 'O') meant = "'0' for a file kept on Update";
    if (item.kind == 'l' || item.kind == 'I' || item.kind == 'i' || item.kind == '|') meant = "'1' for a file";
    if (separated && !meant.empty()) {
      Add(number, Severity::Warning,
          std::string("'") + item.kind + "' is not a kind, so the installer ignores this line; write " + meant);
    } else if (separated && LooksLikePath(item.path)) {
      Add(number, Severity::Warning,
          std::string("unknown kind '") + item.kind +
              "': the installer ignores this line; kinds are 'D', '0' and '1' (comment lines start with ';')");
    } else {
      Add(number, Severity::Note, "the installer ignores this line; mark comment lines with ';'");
    }
  }

  bool LooksLikePath(const std::string& path) const {
    // A space is taken as a sign of prose, so paths with spaces in them are not recognised here.
    if (path.find(' ') != std::string::npos) return false;
    if (path.find_first_of("\\/") != std::string::npos || index_.count(FoldCase(LookupKey(path)))) return true;
    const auto dot = path.rfind('.');
    // The length includes the dot, so one to four characters may follow it: "notes.html" passes,
    // while "end." and "a.config" do not.
    return dot != std::string::npos && dot + 1 < path.size() && path.size() - dot <= 5;
  }

  // The installer's own verdict on the path (the one rule, so that every item it refuses is an error
  // here), then the separator. True when the item is refused and needs no more checks.
  bool CheckPath(int number, const ManifestItem& item, char separator) {
    const std::string& path = item.text;
    const std::string refused = ": the installer refuses the item and logs \"Error\"";
    switch (item.check.fault) {
      case PathFault::None: break;
      case PathFault::NoPath:
        Add(number, Severity::Error, "file item without a path: the installer logs \"Error\" for it");
        return true;
      case PathFault::ParentFolder: Add(number, Severity::Error, "\"..\" in " + Quote(path) + refused); return true;
      case PathFault::TooLong:
        Add(number, Severity::Error,
            "the path is longer than " + std::to_string(kMaxItemPathLength) + " characters (it goes on after " +
                Quote(path.substr(path.size() - 30)) + ")" + refused);
        return true;
      case PathFault::Colon:
        Add(number, Severity::Error, "':' in " + Quote(path) + ": paths are relative to the destination; " + refused.substr(2));
        return true;
      case PathFault::Slash:
        Add(number, Severity::Error,
            "'/' in " + Quote(path) + ": the installer makes folders only at backslashes, so it refuses the item and "
            "logs \"Error\"; write '\\'");
        return true;
      case PathFault::EmptyName:
        if (!item.IsFile() && !path.empty() && path[0] == '\\') {
          Add(number, Severity::Error,
              Quote(path) +
                  " starts with a backslash: the destination already ends with one, and the installer "
                  "cannot create a folder named with a doubled backslash (it logs \"Error\")");
          return true;
        }
        [[fallthrough]];
      default:
        Add(number, Severity::Error, Quote(path) + ": " + PathFaultText(item.check) + refused);
        return true;
    }
    if (static_cast<unsigned char>(separator) > 32) {
      Add(number, Severity::Warning,
          std::string("the second character, '") + separator +
              "', is the separator and not part of the path: the installer reads the path " + Quote(path));
    }
    return false;
  }

  void CheckDirectory(int number, const ManifestItem& item) {
    const std::string key = FoldCase(item.path->Folder());
    const auto [first, isNew] = folderLines_.emplace(key, number);
    if (!isNew) {
      Add(number, Severity::Warning,
          "folder " + Quote(item.text) + " is listed again (first on line " + std::to_string(first->second) + ")");
      return;
    }
    const auto user = firstFileUnder_.find(key);
    if (!key.empty() && user != firstFileUnder_.end()) {
      Add(number, Severity::Note,
          "folder " + Quote(item.text) + " comes after " + Quote(user->second.path) + " (line " +
              std::to_string(user->second.line) + "), whose copy already created it; harmless");
    }
  }

  void CheckFile(int number, const ManifestItem& item) {
    // The stricter profile: what the installer accepts but the author should write otherwise.
    if (item.path->LeadingBackslash()) {
      Add(number, Severity::Warning,
          Quote(item.text) +
              " starts with a backslash: the destination already ends with one; Windows accepts the "
              "doubled backslash, but write the path without it");
    }

    const std::string key = item.path->Relative();
    const std::string folded = FoldCase(key);
    CheckSource(number, item.text, key);
    const auto [first, isNew] = fileLines_.emplace(folded, FileUse{number, item.kindChar, item.text});
    if (!isNew) {
      std::string message = Quote(item.text) + " is listed again (first on line " + std::to_string(first->second.line) +
                            "): the installer copies it twice";
      if (first->second.kind != item.kindChar) {
        message += std::string(", the first time as kind '") + first->second.kind + "', then as '" + item.kindChar + "'";
      }
      Add(number, Severity::Warning, message);
    }
    for (const std::string& folder : FolderLevels(DirectoryPart(folded))) {
      firstFileUnder_.emplace(folder, FileUse{number, item.kindChar, item.text});
    }
  }

  void CheckSource(int number, const std::string& path, const std::string& key) {
    const auto found = index_.find(FoldCase(key));
    if (found == index_.end()) {
      Add(number, Severity::Error,
          Quote(path) + " is not in the distribution folder: the installer logs \"Error\" for it");
      return;
    }
    const DistributionEntry* exact = nullptr;
    for (std::size_t i : found->second) {
      if (folder_[i].path == key) exact = &folder_[i];
    }
    // An entry spelt exactly like the key wins; otherwise the first in folder order stands for the
    // group. The group has at least one entry, since a key is only made when an entry is added to
    // it.
    const DistributionEntry& entry = exact ? *exact : folder_[found->second.front()];
    if (entry.isDirectory) {
      Add(number, Severity::Error, Quote(path) + " is a folder, not a file: the installer logs \"Error\" for it");
      return;
    }
    if (!exact && options_.caseSensitiveNames) {
      Add(number, Severity::Warning,
          Quote(path) + " matches " + Quote(entry.path) +
              " only without regard to case: Windows finds it, this file system does not");
    }
    // The folder's own spelling is stored, not the manifest's, because CheckTotals looks up folder
    // entries by exact path.
    listed_.insert(entry.path);
    result_.summary.bytes += entry.size;
  }

  void CheckTotals() {
    CheckSummary& s = result_.summary;
    // Only file items are compared, not directories. A count of 5 with 3 files is an error, a
    // count of 2 with 3 files a warning. The comparison is signed because ReadCount can return a
    // negative number.
    if (s.countRead && s.count != static_cast<std::int64_t>(s.files) && !lfOnly_) {
      // Fewer items than announced look like a cut file to the installer: it reports the run as failed.
      const bool missing = s.count > static_cast<std::int64_t>(s.files);
      Add(countLine_ > 0 ? countLine_ : 1, missing ? Severity::Error : Severity::Warning,
          "the count is " + std::to_string(s.count) + " but there " + (s.files == 1 ? "is " : "are ") +
              Plural(s.files, "file item", "file items") +
              (missing ? ": the installer takes the manifest for incomplete, logs \"Error\" and reports the run as failed"
                       : ": the progress bar is full before the last file"));
    }
    // Skipped when the count could not be read, since that error already says that nothing is
    // installed.
    if (s.directories + s.files == 0 && !lfOnly_ && s.countRead) {
      Add(0, Severity::Warning, "the manifest lists no items: the installer installs nothing");
    }
    // No item line was read in this case, so every file in the folder would be named as not
    // listed.
    if (lfOnly_) {
      Add(0, Severity::Note, "the folder's files are compared with the manifest once its line ends are fixed");
      return;
    }
    std::vector<std::string> unlisted;
    for (const auto& entry : PayloadOf(folder_, options_.exclude)) {
      if (!entry.isDirectory && listed_.count(entry.path) == 0) unlisted.push_back(entry.path);
    }
    // Makes the order of the messages independent of the order in which the folder was listed.
    std::sort(unlisted.begin(), unlisted.end());
    for (const auto& path : unlisted) {
      Add(0, Severity::Warning,
          Quote(path) + " is in the distribution folder but not listed: the installer does not install it");
    }
  }

  const Manifest& manifest_;
  const std::string& bytes_;
  const std::vector<DistributionEntry>& folder_;
  const CheckOptions& options_;
  EditorLines editor_;
  std::size_t dataEnd_ = 0;   // where the installer's data ends: the first Ctrl+Z or the end of the file
  std::size_t countEnd_ = 0;  // where the first item line starts
  int countLine_ = 0;
  std::map<std::string, std::vector<std::size_t>> index_;  // folded path -> folder_ entries
  std::set<std::string> listed_;                           // folder_ paths some file item copies
  std::map<std::string, int> folderLines_;                 // folded folder path -> its first line
  std::map<std::string, FileUse> fileLines_;               // folded file path -> its first use
  std::map<std::string, FileUse> firstFileUnder_;          // folded folder -> first file item inside it
  bool lfOnly_ = false;
  std::size_t harmlessLfLines_ = 0;
  int firstHarmlessLf_ = 0;
  CheckResult result_;
};

}  // namespace

CheckResult CheckManifest(const Manifest& manifest, const std::vector<DistributionEntry>& folder,
                          const CheckOptions& options) {
  return Checker(manifest, folder, options).Run();
}

std::string FormatDiagnostic(const std::string& fileName, const Diagnostic& diagnostic) {
  const char* severity = diagnostic.severity == Severity::Error     ? "error"
                         : diagnostic.severity == Severity::Warning ? "warning"
                                                                    : "note";
  std::string text = fileName;
  if (diagnostic.line > 0) text += ":" + std::to_string(diagnostic.line);
  return text + ": " + severity + ": " + diagnostic.message;
}

std::string FormatSummary(const std::string& fileName, const CheckSummary& summary) {
  std::string text = fileName + ": ";
  // Items are counted even after an unreadable count, but those totals are withheld here because
  // none of them would be installed.
  if (summary.countRead) {
    text += Plural(summary.directories, "directory", "directories") + ", " + Plural(summary.files, "file", "files") +
            ", " + Thousands(summary.bytes) + (summary.bytes == 1 ? " byte" : " bytes");
  } else {
    text += "the installer stops at the count and installs nothing";
  }
  text += "; " + Plural(summary.errors, "error", "errors") + ", " + Plural(summary.warnings, "warning", "warnings");
  if (summary.notes > 0) text += ", " + Plural(summary.notes, "note", "notes");
  return text;
}

// Errors outrank warnings: 2 for any error, with or without strict, 1 for warnings under strict, 0
// otherwise. Notes never change the status.
int ExitStatus(const CheckSummary& summary, bool strict) {
  if (summary.errors > 0) return 2;
  if (strict && summary.warnings > 0) return 1;
  return 0;
}

}  // namespace core
