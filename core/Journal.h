// The journal of a run as text: what a run records in its destination before it changes anything there,
// so that whatever stops it, the next start can undo it (or, once it committed, finish it).
#pragma once

#include <string>
#include <vector>

namespace core {

// The journal's name in the destination. No manifest item can be a journal: the runs leave it alone.
inline constexpr const char* kJournalName = "tarnwick-setup.journal";

struct JournalEntry {
  enum class Kind {
    Folder,    // a folder the run makes (relative; "" for the destination itself)
    NewFile,   // a file the run creates where none was
    Replaced,  // a file the run replaces: its old bytes go to aside, the new ones are written to temp
    Pending,   // a file in use: its new bytes wait in temp for the next restart to take its place
    Commit,    // the run is whole: what it did stays, and only the old bytes and temporaries go
  };
  Kind kind = Kind::Folder;
  std::string path;   // relative to the destination, '\' between names
  std::string aside;  // Replaced: the old file's name beside it while the run lasts
  std::string temp;   // Replaced, Pending: the temporary beside it
  bool operator==(const JournalEntry& other) const {
    return kind == other.kind && path == other.path && aside == other.aside && temp == other.temp;
  }
};

// The entries as lines ("F path", "N path", "R path<TAB>aside<TAB>temp", "P path<TAB>temp", "C"), each
// ended by CR LF, in order.
std::string JournalText(const std::vector<JournalEntry>& entries);

// The journal's first line, which says it is one.
inline constexpr const char* kJournalHeader = "tarnwick-setup journal 1";

// The entries read back. A journal is appended to as the run goes, so a run killed in the middle of a write
// leaves its last line cut short: only lines ended by CR LF count. Whoever can write the destination can
// write a journal too, so an entry is taken only when its paths pass the manifest's own rule (nothing
// outside the destination, no device) and its temporaries are names the run makes ("tws", 16 hex digits,
// ".tmp"): undone, it can only remove or rename what lies below the destination, as that writer could
// anyway. Lines that are no such entry are skipped, and valid is false.
struct ParsedJournal {
  std::vector<JournalEntry> entries;
  bool headed = false;     // the first line is kJournalHeader: a file of that name that is no journal is not
  // Empty, or its first line cut short: a run's journal made and not yet written when the run stopped
  // (between the two calls), so the run had recorded, and changed, nothing through it.
  bool headerCut = false;
  bool valid = true;
  bool committed = false;  // a Commit entry is among them
};
ParsedJournal ParseJournal(const std::string& text);

}  // namespace core
