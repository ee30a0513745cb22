// The log's lines of a run, made in one place from its events.
#include "run/RunSink.h"

#include "core/PathText.h"
#include "core/Texts.h"

namespace run {

namespace text = core::text;

const char* OutcomeWord(Outcome outcome) {
  switch (outcome) {
    case Outcome::Ok: return "Ok";
    case Outcome::Error: return "Error";
    case Outcome::Skip: return "Skip";
    case Outcome::Absent: return "Absent";
    case Outcome::Kept: return "Kept";
  }
  // Reached only by a value outside the enumerators, which then reads as a failure and not as a
  // success.
  return "Error";
}

namespace {

std::string ItemLine(Action action, const std::string& subject) {
  const std::string shown = core::PrintableText(subject);
  switch (action) {
    case Action::CreateFolder: return text::kCreateFolderLine + shown + text::kQuotedLineEnd;
    case Action::Copy: return text::kCopyFileLine + shown + text::kLineEnd;
    case Action::RemoveShortcut: return text::kRemoveShortcutLine + shown + text::kLineEnd;
    case Action::RemoveFile: return text::kRemoveFileLine + shown + text::kLineEnd;
    case Action::RemoveFolder: return text::kRemoveFolderLine + shown + text::kQuotedLineEnd;
    case Action::CheckFolder: return text::kCheckFolderLine + shown + text::kQuotedLineEnd;
    case Action::RestoreFile: return text::kRestoreFileLine + shown + text::kLineEnd;
    case Action::RemoveTemporary: return text::kRemoveTemporaryLine + shown + text::kLineEnd;
    case Action::UndoInterrupted: return text::kUndoInterruptedLine + shown + text::kQuotedLineEnd;
    case Action::FinishInterrupted: return text::kFinishInterruptedLine + shown + text::kQuotedLineEnd;
    case Action::UndoRun: return text::kUndoRunLine + shown + text::kQuotedLineEnd;
    case Action::ReplaceAtRestart: return text::kReplaceAtRestartLine + shown + text::kLineEnd;
    case Action::RemoveAtRestart: return text::kRemoveAtRestartLine + shown + text::kLineEnd;
    case Action::CheckRoom: return text::kCheckRoomLine + shown + text::kLineEnd;
    case Action::BeginJournal: return text::kBeginJournalLine + shown + text::kLineEnd;
  }
  // No default case above: a value that is none of the enumerators falls through to here and shows
  // its subject without an action.
  return shown;
}

}  // namespace

// Ends an item's line that never got its outcome, so the next text starts on a fresh line. With no
// line open it does nothing, so callers need not check first.
void LineSink::EndOpenLine() {
  if (!open_) return;
  open_ = false;
  LineEnds();
}

// Leaves the line open on purpose: ItemEnds appends the outcome word to it, or the next line of
// any kind ends it without one.
void LineSink::ItemStarts(Action action, const std::string& subject) {
  EndOpenLine();
  LineBegins(ItemLine(action, subject));
  open_ = true;
}

void LineSink::ItemEnds(Outcome outcome, Reason reason) {
  // An outcome always completes an item's line; one without a line to complete gets a line of its own.
  if (open_) {
    LineGoesOn(OutcomeWord(outcome));
  } else {
    LineBegins(OutcomeWord(outcome));
  }
  // Cleared before the reason is written: FreeLine calls EndOpenLine first, and with open_ still
  // true LineEnds would run twice, which in the log file adds an empty line.
  open_ = false;
  LineEnds();
  switch (reason) {
    case Reason::None: break;
    case Reason::NotInChecksums: FreeLine(text::kNotInChecksumsLine); break;
    case Reason::ChecksumDiffers: FreeLine(text::kChecksumDiffersLine); break;
  }
}

// Begun and completed in one go, so open_ stays false and no ItemEnds is needed for it.
void LineSink::ManifestShort(std::int32_t count, int found) {
  EndOpenLine();
  LineBegins(text::ManifestShortLine(count, found));
  LineGoesOn(OutcomeWord(Outcome::Error));
  LineEnds();
}

void LineSink::RoomShort(std::uint64_t needed, std::uint64_t free) { FreeLine(text::RoomShortLine(needed, free)); }

void LineSink::NothingRemoved() { FreeLine(text::kNothingRemoved); }

void LineSink::RunEnds() { FreeLine(text::kDone); }

// Cuts an item short if one is open: after ItemStarts, FreeLine, ItemEnds(Ok), the item's line has
// no outcome and "Ok" stands on a line of its own below the free one.
void LineSink::FreeLine(const std::string& line) {
  EndOpenLine();
  LineBegins(line);
  LineEnds();
}

}  // namespace run
