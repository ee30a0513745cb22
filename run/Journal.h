// The journal of a run in its destination, written before the run changes anything there, and the undo of
// an interrupted run that a start does before anything else.
#pragma once

#include <string>
#include <vector>

#include "core/Destination.h"
#include "core/Journal.h"
#include "platform/Handles.h"
#include "run/RunSink.h"
#include "utils/HeldFolder.h"
#include "utils/Result.h"

namespace run {

// The journal file of one run, open for appending while the run lasts. Each Record is one write: a run
// records its intents in batches, never a line per byte.
class RunJournal {
 public:
  RunJournal() = default;
  RunJournal(RunJournal&&) = default;
  RunJournal& operator=(RunJournal&&) = default;

  // Makes the journal in the held destination (there must be none: an interrupted run's is undone first).
  static utils::SysValue<RunJournal> Begin(const utils::HeldFolder& destination);

  bool Open() const { return file_.Valid(); }
  utils::SysResult Record(const std::vector<core::JournalEntry>& entries);
  // What was recorded reaches the disk before the run goes on (once, after the run's intents).
  utils::SysResult Flush();
  // The run is whole from here on: whatever stops it now, the next start keeps what it did.
  utils::SysResult Commit();
  // The run is over and nothing of it is left to undo or finish: the journal goes.
  void Remove();
  // The journal is let go and stays, for Recover to take up.
  void Close() { file_.Reset(); }

 private:
  platform::FileHandle file_;
};

// What a start found of an interrupted run in its destination.
enum class Recovery {
  None,        // no journal: nothing was interrupted
  Done,        // the interrupted run is undone (or finished, had it committed) and its journal gone
  Unfinished,  // something could not be undone (a file held open): the journal stays for the next start
};

// Whose journal Recover takes up: one a kill or a crash interrupted, found by a start, or the run's own,
// undone after it failed.
enum class RecoveryOf { Interrupted, ThisRun };

// Undoes what the journal in destination records, in reverse order, or finishes it when it committed:
// temporaries and the files the run created are removed, the old bytes it kept put back, the folders it
// made removed when empty. A line per item to sink, then one line that sums it up. Never through a link.
Recovery Recover(const core::Destination& destination, RunSink& sink, RecoveryOf of = RecoveryOf::Interrupted);

}  // namespace run
