// The journal of a run as text: its lines written and read back.
#include "core/Journal.h"

#include "core/ItemPath.h"

namespace core {

namespace {

// A name as a journal line holds it: no line break, no tab (the manifest's rule refuses both in a path, and
// the temporary names the run makes hold neither).
bool Plain(const std::string& text) { return text.find_first_of("\r\n\t") == std::string::npos; }

// A name the run gives a temporary: "tws", 16 hex digits, ".tmp".
bool TemporaryName(const std::string& name) {
  if (name.size() != 23 || name.compare(0, 3, "tws") != 0 || name.compare(19, 4, ".tmp") != 0) return false;
  for (std::size_t i = 3; i < 19; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  }
  return true;
}

// The path of an entry by the manifest's rule: a relative file path, or a folder's (empty: the destination).
bool Checked(const std::string& path, PathUse use) {
  if (use == PathUse::File && !path.empty() && path[0] == '\\') return false;
  if (use == PathUse::Folder && !path.empty() && path.back() == '\\') return false;
  return CheckItemPath(path, use, false).Ok();
}

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = text.find('\t', start);
    fields.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

std::string JournalText(const std::vector<JournalEntry>& entries) {
  std::string text;
  for (const JournalEntry& e : entries) {
    switch (e.kind) {
      case JournalEntry::Kind::Folder: text += "F " + e.path; break;
      case JournalEntry::Kind::NewFile: text += "N " + e.path; break;
      case JournalEntry::Kind::Replaced: text += "R " + e.path + "\t" + e.aside + "\t" + e.temp; break;
      case JournalEntry::Kind::Pending: text += "P " + e.path + "\t" + e.temp; break;
      case JournalEntry::Kind::Commit: text += "C"; break;
    }
    text += "\r\n";
  }
  return text;
}

ParsedJournal ParseJournal(const std::string& text) {
  ParsedJournal journal;
  std::size_t start = 0;
  bool first = true;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) break;  // none, or a last line cut short by a kill
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (first) {
      first = false;
      if (line != kJournalHeader) {
        journal.valid = false;
        break;
      }
      journal.headed = true;
      continue;
    }
    JournalEntry entry;
    const std::string rest = line.size() > 2 ? line.substr(2) : std::string();
    const std::vector<std::string> fields = Fields(rest);
    const bool spaced = line.size() >= 2 && line[1] == ' ';
    if (line == "C") {
      entry.kind = JournalEntry::Kind::Commit;
      journal.committed = true;
    } else if (spaced && line[0] == 'F' && fields.size() == 1) {
      entry.kind = JournalEntry::Kind::Folder;
      entry.path = rest;
    } else if (spaced && line[0] == 'N' && fields.size() == 1 && !rest.empty()) {
      entry.kind = JournalEntry::Kind::NewFile;
      entry.path = rest;
    } else if (spaced && line[0] == 'R' && fields.size() == 3 && !fields[0].empty() && !fields[1].empty() &&
               !fields[2].empty()) {
      entry.kind = JournalEntry::Kind::Replaced;
      entry.path = fields[0];
      entry.aside = fields[1];
      entry.temp = fields[2];
    } else if (spaced && line[0] == 'P' && fields.size() == 2 && !fields[0].empty() && !fields[1].empty()) {
      entry.kind = JournalEntry::Kind::Pending;
      entry.path = fields[0];
      entry.temp = fields[1];
    } else {
      journal.valid = false;
      continue;
    }
    const bool file = entry.kind != JournalEntry::Kind::Folder && entry.kind != JournalEntry::Kind::Commit;
    const bool checked = entry.kind == JournalEntry::Kind::Commit ||
                         Checked(entry.path, file ? PathUse::File : PathUse::Folder);
    const bool temporaries = (entry.aside.empty() || TemporaryName(entry.aside)) &&
                             (entry.temp.empty() || TemporaryName(entry.temp));
    if (!Plain(entry.path) || !checked || !temporaries) {
      journal.valid = false;
      continue;
    }
    journal.entries.push_back(entry);
  }
  if (first) {
    journal.valid = false;  // not even the header
    const std::string line = std::string(kJournalHeader) + "\r\n";
    journal.headerCut = text.size() < line.size() && line.compare(0, text.size(), text) == 0;
  }
  return journal;
}

}  // namespace core
