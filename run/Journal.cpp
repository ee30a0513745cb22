// The journal of a run in its destination, and the undo of an interrupted run.
#include "run/Journal.h"

#include <algorithm>
#include <set>

#include "core/PathText.h"
#include "run/DestinationFolders.h"
#include "utils/Files.h"

namespace run {

namespace {

bool IsMissing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The folder part and the name of a relative path.
std::string FolderOf(const std::string& path) { return core::WithoutTrailingBackslashes(core::DirectoryPart(path)); }
std::string NameOf(const std::string& path) { return path.substr(core::DirectoryPart(path).size()); }

utils::SysResult Write(HANDLE file, const std::string& text) {
  DWORD written = 0;
  if (!::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    return utils::SysFailure(::GetLastError());
  }
  return written == text.size() ? utils::SysResult{} : utils::SysFailure(ERROR_DISK_FULL);
}

}  // namespace

utils::SysValue<RunJournal> RunJournal::Begin(const utils::HeldFolder& destination) {
  RunJournal journal;
  DWORD code = ERROR_SUCCESS;
  journal.file_ = destination.CreateNewFile(core::kJournalName, GENERIC_WRITE | DELETE, FILE_ATTRIBUTE_NORMAL, &code);
  if (!journal.file_) return utils::SysFailure(code, RunJournal());
  if (const utils::SysResult written = Write(journal.file_.Get(), std::string(core::kJournalHeader) + "\r\n"); !written) {
    journal.Remove();
    return utils::SysFailure(written.code, RunJournal());
  }
  return utils::SysSuccess(std::move(journal));
}

utils::SysResult RunJournal::Record(const std::vector<core::JournalEntry>& entries) {
  if (entries.empty()) return {};
  return Write(file_.Get(), core::JournalText(entries));
}

utils::SysResult RunJournal::Flush() {
  return ::FlushFileBuffers(file_.Get()) ? utils::SysResult{} : utils::SysFailure(::GetLastError());
}

utils::SysResult RunJournal::Commit() {
  core::JournalEntry commit;
  commit.kind = core::JournalEntry::Kind::Commit;
  return Record({commit});
}

void RunJournal::Remove() {
  if (!file_) return;
  static_cast<void>(utils::DeleteByHandle(file_.Get()));
  file_.Reset();
}

Recovery Recover(const core::Destination& destination, RunSink& sink, RecoveryOf of) {
  const std::string& dest = destination.Path();
  const std::string destinationText = destination.IsRoot() ? dest : dest.substr(0, dest.size() - 1);
  utils::SysValue<utils::HeldFolder> root = utils::HeldFolder::Open(destinationText);
  if (!root) return Recovery::None;
  DWORD code = ERROR_SUCCESS;
  platform::FileHandle file = root.value.OpenFile(core::kJournalName, GENERIC_READ | DELETE, FILE_SHARE_READ, &code);
  if (!file) {
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return Recovery::None;
    // A journal that cannot be read (held open by a setup of another session, a link in its place): no run
    // may start over what it records.
    sink.ItemStarts(Action::UndoInterrupted, destinationText);
    sink.ItemEnds(Outcome::Error);
    return Recovery::Unfinished;
  }
  std::string text;
  {
    char buffer[16 * 1024];
    DWORD got = 0;
    while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  }
  const core::ParsedJournal journal = core::ParseJournal(text);
  if (journal.headerCut) {
    // A run stopped between making its journal and writing it: it recorded nothing, and had changed nothing
    // but perhaps made the destination. The journal goes, or no run after it could make its own.
    static_cast<void>(utils::DeleteByHandle(file.Get()));
    return Recovery::Done;
  }
  // A file of that name that is no journal is somebody's own: left alone.
  if (!journal.headed) return Recovery::None;
  if (journal.entries.empty()) {
    // Stopped before it recorded anything: nothing of the run to undo.
    static_cast<void>(utils::DeleteByHandle(file.Get()));
    return Recovery::Done;
  }

  bool finished = true;
  const auto outcome = [&](Action action, const std::string& subject, utils::Removal removal) {
    if (removal == utils::Removal::Absent) return;  // nothing was there: nothing to tell
    sink.ItemStarts(action, subject);
    if (removal == utils::Removal::Failed) finished = false;
    sink.ItemEnds(removal == utils::Removal::Failed ? Outcome::Error
                                                      : removal == utils::Removal::Kept ? Outcome::Kept : Outcome::Ok);
  };
  DestinationFolders folders(destination);
  // The folder a file of the run lies in, checked and held as the run held it; null when it is gone or a
  // link now stands there (nothing is done through it, and the undo is not finished).
  std::set<std::string> linked;  // folders told about once
  const auto folderOf = [&](const std::string& path) -> const utils::HeldFolder* {
    const std::string folder = FolderOf(path);
    switch (folders.Check(folder)) {
      case DestinationFolders::State::Ready: return folders.Folder(folder);
      case DestinationFolders::State::Link:
        // Put there since the run worked in it: what the run left in the real folder cannot be reached.
        finished = false;
        if (linked.insert(utils::FoldedPath(folder)).second) {
          sink.ItemStarts(Action::CheckFolder, dest + folder);
          sink.ItemEnds(Outcome::Error);
        }
        return nullptr;
      case DestinationFolders::State::Missing: return nullptr;
    }
    return nullptr;
  };

  using Kind = core::JournalEntry::Kind;
  const bool committed = journal.committed;
  // Undone in reverse order, a file named twice by the manifest comes back as it was before the first:
  // its second entry puts back the run's own first copy, its first removes or restores that.
  std::set<std::string> pending;  // temporaries that wait for the restart that puts them in place
  for (const core::JournalEntry& e : journal.entries) {
    if (e.kind == Kind::Pending) pending.insert(utils::FoldedPath(FolderOf(e.path) + "\\" + e.temp));
  }
  std::vector<std::string> madeFolders;
  bool destinationMade = false;
  for (std::size_t i = journal.entries.size(); i-- > 0;) {
    const core::JournalEntry& e = journal.entries[i];
    if (e.kind == Kind::Commit || e.kind == Kind::Pending) continue;
    if (e.kind == Kind::Folder) {
      if (e.path.empty()) {
        destinationMade = true;
      } else if (!committed) {
        madeFolders.push_back(e.path);
      }
      continue;
    }
    const utils::HeldFolder* held = folderOf(e.path);
    if (!held) continue;
    const std::string folderPrefix = FolderOf(e.path).empty() ? std::string() : FolderOf(e.path) + "\\";
    if (e.kind == Kind::NewFile) {
      if (committed) continue;
      outcome(Action::RemoveFile, e.path, utils::RemoveFileIn(*held, NameOf(e.path)).value);
      continue;
    }
    // Replaced: its new bytes' temporary goes, unless the restart is to put it in place.
    if (!(committed && pending.count(utils::FoldedPath(FolderOf(e.path) + "\\" + e.temp)))) {
      outcome(Action::RemoveTemporary, folderPrefix + e.temp, utils::RemoveFileIn(*held, e.temp).value);
    }
    if (committed) {
      outcome(Action::RemoveTemporary, folderPrefix + e.aside, utils::RemoveFileIn(*held, e.aside).value);
      continue;
    }
    // The old bytes back under their name, over whatever the run had put there.
    DWORD opened = ERROR_SUCCESS;
    const platform::FileHandle old =
        held->OpenFile(e.aside, DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &opened);
    if (!old) {
      if (!IsMissing(opened)) outcome(Action::RestoreFile, e.path, utils::Removal::Failed);
      continue;
    }
    utils::SysResult back = held->MoveInto(old.Get(), NameOf(e.path), true);
    if (back.code == ERROR_ACCESS_DENIED) {
      // The run's new file is read-only: it goes first, then the old one takes its name.
      if (utils::RemoveFileIn(*held, NameOf(e.path)).value != utils::Removal::Failed) {
        back = held->MoveInto(old.Get(), NameOf(e.path), false);
      }
    }
    outcome(Action::RestoreFile, e.path, back ? utils::Removal::Removed : utils::Removal::Failed);
  }
  // The folders the run made, deepest first (the journal lists them outermost first), each when empty.
  for (const std::string& folder : madeFolders) {
    const std::size_t slash = folder.rfind('\\');
    const std::string parent = slash == std::string::npos ? std::string() : folder.substr(0, slash);
    if (folders.Check(parent) != DestinationFolders::State::Ready) continue;
    folders.Release(folder);
    const utils::SysResult removed = folders.Folder(parent)->RemoveEmptyChild(folder.substr(slash + 1));
    if (removed.code == ERROR_DIR_NOT_EMPTY || IsMissing(removed.code)) continue;  // the user's files stay
    outcome(Action::RemoveFolder, dest + folder, removed ? utils::Removal::Removed : utils::Removal::Failed);
  }
  folders.Release("");
  const Action summary = of == RecoveryOf::ThisRun ? Action::UndoRun
                         : committed               ? Action::FinishInterrupted
                                                   : Action::UndoInterrupted;
  if (!finished) {
    // The journal stays: the next start takes it up again where this one stopped.
    sink.ItemStarts(summary, destinationText);
    sink.ItemEnds(Outcome::Error);
    return Recovery::Unfinished;
  }
  static_cast<void>(utils::DeleteByHandle(file.Get()));
  file.Reset();
  root.value = utils::HeldFolder();
  if (destinationMade && !committed) {
    // The destination itself, made by the run: it goes when nothing is left in it.
    const utils::SysValue<utils::Removal> removed = utils::RemoveEmptyFolder(destinationText);
    if (removed.value == utils::Removal::Removed) outcome(Action::RemoveFolder, destinationText, removed.value);
  }
  sink.ItemStarts(summary, destinationText);
  sink.ItemEnds(Outcome::Ok);
  return Recovery::Done;
}

}  // namespace run
