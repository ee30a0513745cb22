// The install run: carries out setup.ini against the destination, one logged item at a time, recording in
// its journal what it is about to change.
#include "run/InstallRun.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "core/PathText.h"
#include "core/Texts.h"
#include "run/DestinationFolders.h"
#include "utils/Files.h"

namespace run {

namespace {

using Kind = core::JournalEntry::Kind;

// The distribution's checksums, when it carries them.
std::optional<core::ChecksumFile> ReadChecksums(const std::string& sourceDir) {
  std::string text;
  try {
    text = utils::ReadWholeFile(sourceDir + "setup.sha256");
  } catch (const utils::InOutError& e) {
    if (e.Code() == ERROR_FILE_NOT_FOUND) return std::nullopt;
    throw ChecksumFileError(core::text::ChecksumFileUnreadable(e.what()));
  }
  core::ChecksumFile checksums = core::ChecksumFile::Parse(text);
  if (checksums.Malformed()) {
    throw ChecksumFileError(
        core::text::ChecksumFileMalformed(checksums.ErrorLine(), core::PrintableText(checksums.Error())));
  }
  return checksums;
}

std::string NameOf(const std::string& relative) { return relative.substr(relative.find_last_of('\\') + 1); }

// Another program has the file open and will not share it: the system refuses to take its name away.
bool InUse(DWORD code) { return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION; }

// What stands at a target name keeps the copy from replacing it: a folder, or a file the system's own
// copy would refuse to overwrite.
constexpr DWORD kNotReplaced = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

// The file names of one folder, in the case the file system ignores, with their attributes and sizes.
using Listing = std::map<std::string, utils::FolderEntry>;

Listing ListingOf(const std::vector<utils::FolderEntry>& entries) {
  Listing listing;
  for (const utils::FolderEntry& entry : entries) listing.emplace(utils::FoldedPath(entry.name), entry);
  return listing;
}

// The sizes of a source folder's files, from one search of it; empty when it cannot be searched.
Listing SourceListing(const std::string& folder) {
  std::vector<utils::FolderEntry> entries;
  WIN32_FIND_DATAA data;
  const platform::FindHandle find(
      ::FindFirstFileExA((folder + "*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 2));
  if (!find.Valid()) return Listing();
  do {
    utils::FolderEntry entry;
    entry.name = data.cFileName;
    entry.attributes = data.dwFileAttributes;
    entry.size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    entries.push_back(std::move(entry));
  } while (::FindNextFileA(find.Get(), &data));
  return ListingOf(entries);
}

// Room on the volume of path (or of the nearest folder above it that exists) for the caller: free bytes
// and the size of a cluster, or nothing when the system cannot tell.
struct Room {
  unsigned long long free = 0;
  unsigned long long cluster = 4096;
  std::string volume;
};
std::optional<Room> RoomOn(std::string path) {
  for (;;) {
    ULARGE_INTEGER available{};
    if (::GetDiskFreeSpaceExA(path.c_str(), &available, nullptr, nullptr)) {
      Room room;
      room.free = available.QuadPart;
      char volume[MAX_PATH + 1] = {};
      if (::GetVolumePathNameA(path.c_str(), volume, sizeof volume)) {
        room.volume = volume;
        DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
        if (::GetDiskFreeSpaceA(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
            sectorsPerCluster && bytesPerSector) {
          room.cluster = static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector;
        }
      }
      return room;
    }
    const std::string above = core::DirectoryPart(core::WithoutTrailingBackslashes(path));
    if (above.empty() || above.size() >= path.size()) return std::nullopt;
    path = above;
  }
}

}  // namespace

// A replaced file's old bytes, renamed aside until the run is over.
struct InstallRun::Aside {
  std::string folder;    // relative, as DestinationFolders knows it
  std::string name;      // the aside's name in it
  std::string relative;  // the file's own relative path, for the log
  platform::FileHandle file;  // the old file, open for its removal; closed when handles run short
};

// What the run is about to do to each file item, in order, and what it needs of the destination's drive.
struct InstallRun::Plan {
  enum class Step {
    Create,   // nothing of the name is there: a new file
    Replace,  // a file is there: new bytes beside it, then the old ones aside
    Skip,     // Update keeps a file that is there
    Refuse,   // what is there cannot be replaced (a folder, a read-only or hidden file), or it is the journal
    AsItGoes, // its folder cannot be looked into (a link on the way): the item finds out as it runs
  };
  struct File {
    Step step = Step::AsItGoes;
    std::string aside, temp;
  };
  std::vector<File> files;                 // the file items with a path, in order
  std::vector<core::JournalEntry> intents; // what the journal records before anything is changed
  bool destinationMissing = false;
  unsigned long long needed = 0;           // bytes of new files, each rounded up to whole clusters
};

InstallRun::InstallRun(const std::string& sourceDir, const core::Destination& destination, core::RunMode mode,
                       const SetupManifest& manifest, Failures failures)
    : sourceDir_(sourceDir),
      destination_(destination),
      mode_(mode),
      manifest_(manifest),
      failures_(failures),
      checksums_(ReadChecksums(sourceDir)) {}

InstallRun::~InstallRun() = default;

std::unique_ptr<InstallRun::Plan> InstallRun::MakePlan() {
  auto plan = std::make_unique<Plan>();
  const bool allOrNothing = failures_ == Failures::AllOrNothing;
  std::optional<Room> room;
  if (allOrNothing) room = RoomOn(destination_.Path());
  const unsigned long long cluster = room ? room->cluster : 4096;

  // Each folder of the manifest asked about once: whether it is there (made by the run, outermost first,
  // when it is not), and what it holds.
  std::map<std::string, std::optional<Listing>> listings;  // by folded relative folder; none: not there
  std::map<std::string, Listing> sources;
  std::set<std::string> planned;  // folded relative paths of files the run will have made by then
  const auto folderListing = [&](const std::string& folder) -> std::optional<Listing>* {
    const std::string key = utils::FoldedPath(folder);
    // A folder that cannot be looked into (a link on the way) has no listing, and is asked about once.
    if (const auto found = listings.find(key); found != listings.end()) return found->second ? &found->second : nullptr;
    std::optional<Listing>& listing = listings[key];
    switch (folders_->Check(folder)) {
      case DestinationFolders::State::Ready: {
        const utils::SysValue<std::vector<utils::FolderEntry>> entries = folders_->Folder(folder)->List();
        if (entries) listing = ListingOf(entries.value);
        else return nullptr;
        break;
      }
      case DestinationFolders::State::Link:
        return nullptr;
      case DestinationFolders::State::Missing: {
        // The levels that are missing are made by the run: the journal names each, outermost first.
        if (folder.empty()) {
          plan->destinationMissing = true;
        } else {
          for (const std::string& level : core::FolderLevels(folder)) {
            if (folders_->Check(level) == DestinationFolders::State::Ready) continue;
            core::JournalEntry made;
            made.kind = Kind::Folder;
            made.path = level;
            if (std::find(plan->intents.begin(), plan->intents.end(), made) == plan->intents.end()) {
              plan->intents.push_back(made);
            }
          }
          if (folders_->Check("") != DestinationFolders::State::Ready) plan->destinationMissing = true;
        }
        listing = Listing();  // nothing there yet
        break;
      }
    }
    return &listing;
  };

  for (const core::ManifestItem& item : manifest_.Parsed().Items()) {
    if (!item.path) continue;
    const std::string folder = item.path->Folder();
    std::optional<Listing>* listing = folderListing(folder);
    if (!item.IsFile()) continue;
    Plan::File file;
    const std::string relative = item.path->Relative();
    const std::string key = utils::FoldedPath(relative);
    if (!listing) {
      plan->files.push_back(file);
      continue;
    }
    const std::string name = NameOf(relative);
    const auto there = (*listing)->find(utils::FoldedPath(name));
    const bool made = planned.count(key) > 0;
    const bool exists = made || there != (*listing)->end();
    if (key == utils::FoldedPath(core::kJournalName)) {
      file.step = Plan::Step::Refuse;
    } else if (exists && mode_ == core::RunMode::Update && item.kind == core::ItemKind::KeepFile &&
               (made || !(there->second.attributes & FILE_ATTRIBUTE_DIRECTORY))) {
      file.step = Plan::Step::Skip;
    } else if (!made && exists && (there->second.attributes & kNotReplaced)) {
      file.step = Plan::Step::Refuse;
    } else {
      core::JournalEntry intent;
      intent.path = relative;
      if (exists) {
        file.step = Plan::Step::Replace;
        const utils::SysValue<std::string> aside = utils::TempFileName();
        const utils::SysValue<std::string> temp = utils::TempFileName();
        file.aside = aside.value;
        file.temp = temp.value;
        intent.kind = Kind::Replaced;
        intent.aside = file.aside;
        intent.temp = file.temp;
      } else {
        file.step = Plan::Step::Create;
        intent.kind = Kind::NewFile;
      }
      plan->intents.push_back(intent);
      planned.insert(key);
      if (allOrNothing) {
        const std::string sourceFolder = core::DirectoryPart(relative);
        auto source = sources.find(utils::FoldedPath(sourceFolder));
        if (source == sources.end()) {
          source = sources.emplace(utils::FoldedPath(sourceFolder), SourceListing(sourceDir_ + sourceFolder)).first;
        }
        const auto sized = source->second.find(utils::FoldedPath(name));
        const unsigned long long size = sized == source->second.end() ? 0 : sized->second.size;
        plan->needed += (size + cluster - 1) / cluster * cluster;
      }
    }
    plan->files.push_back(file);
  }
  return plan;
}

utils::SysResult InstallRun::Replace(const utils::HeldFolder& held, const std::string& folder, const std::string& name,
                                     const std::string& relative, const std::string& source,
                                     const std::string* expected, const std::string& aside, const std::string& temp,
                                     RunSink& sink) {
  const utils::CopyPump pump = [&sink] { sink.LetMessagesThrough(); };
  // The old file is renamed aside and the new one written under its name, marked for deletion until it is
  // complete: a kill at any moment leaves the old bytes aside and nothing, or the whole new file, under
  // the name. (A temporary beside it and a rename over the old name would cost Wine one more new name
  // a file.) The old file's handle is kept for its removal at the end.
  DWORD code = ERROR_SUCCESS;
  platform::FileHandle old =
      held.OpenFile(name, DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &code);
  if (old) {
    const utils::SysResult away = held.MoveInto(old.Get(), aside, false);
    if (away) {
      utils::SysValue<utils::CopiedFile> copied = utils::CopyToNewFile(source, held, name, pump, expected, Guard());
      if (!copied) {
        // Nothing of the new file is left under the name: the old one takes it back.
        // (Should somebody have taken the name meanwhile, the old bytes stay aside: nothing is lost.)
        static_cast<void>(held.MoveInto(old.Get(), name, false));
        return copied;
      }
      utils::FinishCopy(copied.value);
      asides_.push_back(Aside{folder, aside, relative, std::move(old)});
      return {};
    }
    code = away.code;
    old.Reset();
  } else if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
    // Gone since the run looked: a new file, which the journal learns of first.
    core::JournalEntry made;
    made.kind = Kind::NewFile;
    made.path = relative;
    if (journal_.Open()) {
      if (const utils::SysResult recorded = journal_.Record({made}); !recorded) return recorded;
    }
    utils::SysValue<utils::CopiedFile> copied = utils::CopyToNewFile(source, held, name, pump, expected, Guard());
    if (copied) utils::FinishCopy(copied.value);
    return copied;
  }
  // A link put in its place: the new file is written beside it and replaces the link itself, never what
  // it leads to (nor is the link kept: it was not what the run found there).
  if (code == utils::kLinkOnTheWay) {
    utils::SysValue<utils::CopiedFile> copied = utils::CopyToNewFile(source, held, temp, pump, expected, Guard());
    if (!copied) return copied;
    if (const utils::SysResult moved = held.MoveInto(copied.value.file.Get(), name, true); !moved) {
      static_cast<void>(utils::DiscardCopy(copied.value));
      return moved;
    }
    utils::FinishCopy(copied.value);
    return {};
  }
  // Another program holds the file and will not let its name go. All or nothing, the new bytes wait
  // beside it and Windows puts them in its place when it restarts (only an administrator may ask that).
  if (failures_ != Failures::AllOrNothing || !InUse(code)) return utils::SysFailure(code);
  utils::SysValue<utils::CopiedFile> copied = utils::CopyToNewFile(source, held, temp, pump, expected, Guard());
  if (!copied) return copied;
  utils::CopiedFile& copy = copied.value;
  core::JournalEntry pending;
  pending.kind = Kind::Pending;
  pending.path = relative;
  pending.temp = temp;
  if (const utils::SysResult recorded = journal_.Record({pending}); !recorded) {
    static_cast<void>(utils::DiscardCopy(copy));
    return recorded;
  }
  utils::FinishCopy(copy);
  const std::string from = held.Path() + "\\" + temp;
  const std::string to = held.Path() + "\\" + name;
  if (!::MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING)) {
    code = ::GetLastError();
    static_cast<void>(utils::DiscardCopy(copy));
    return utils::SysFailure(code);
  }
  copy.file.Reset();
  restartNeeded_ = true;
  sink.ItemEnds(Outcome::Ok);
  sink.ItemStarts(Action::ReplaceAtRestart, relative);
  return {};
}

bool InstallRun::Execute(RunSink& sink, const BeforeKeeping& beforeKeeping) {
  manifest_.ThrowIfUnusable();
  const bool allOrNothing = failures_ == Failures::AllOrNothing;
  const std::string& destination = destination_.Path();
  folders_ = std::make_unique<DestinationFolders>(destination_);
  const std::unique_ptr<Plan> plan = MakePlan();

  if (allOrNothing) {
    // The old bytes of replaced files stay until the end, so the drive must hold every new byte at once.
    const std::optional<Room> room = RoomOn(destination);
    if (room && plan->needed > room->free) {
      sink.ItemStarts(Action::CheckRoom, room->volume.empty() ? destination : room->volume);
      sink.ItemEnds(Outcome::Error);
      sink.RoomShort(plan->needed, room->free);
      sink.RunEnds();
      return false;
    }
  }
  // The journal goes into the destination before anything else changes in it; a destination the run
  // makes is made first, and the journal's first entry says so.
  if (plan->destinationMissing && !plan->intents.empty()) {
    if (folders_->Ensure("")) {
      core::JournalEntry made;
      made.kind = Kind::Folder;
      plan->intents.insert(plan->intents.begin(), made);
    }
  }
  if (folders_->Check("") == DestinationFolders::State::Ready && !plan->intents.empty()) {
    utils::SysValue<RunJournal> begun = RunJournal::Begin(*folders_->Folder(""));
    if (begun) {
      journal_ = std::move(begun.value);
      if (!journal_.Record(plan->intents) || !journal_.Flush()) {
        journal_.Remove();
      }
    }
    if (!journal_.Open() && allOrNothing) {
      // Without its journal the run could not be undone: it changes nothing.
      sink.ItemStarts(Action::BeginJournal, destination + core::kJournalName);
      sink.ItemEnds(Outcome::Error);
      sink.RunEnds();
      return false;
    }
  }

  const utils::CopyPump pump = [&sink] { sink.LetMessagesThrough(); };
  bool clean = true;
  bool stopped = false;  // all or nothing: an item failed, the rest is not done
  const auto outcome = [&](Outcome result, Reason reason = Reason::None) {
    if (result == Outcome::Error) {
      clean = false;
      stopped = allOrNothing;
    }
    sink.ItemEnds(result, reason);
  };

  std::size_t fileIndex = 0;
  ItemActions actions;
  actions.folder = [&](const core::ItemPath& folder) {
    if (stopped) return;
    sink.ItemStarts(Action::CreateFolder, destination + folder.Text());
    outcome(folders_->Ensure(folder.Folder()) ? Outcome::Ok : Outcome::Error);
  };
  actions.refused = [&](core::ItemKind kind, const std::string& text) {
    if (stopped) return;
    sink.ItemStarts(kind == core::ItemKind::Directory ? Action::CreateFolder : Action::Copy,
                    kind == core::ItemKind::Directory ? destination + text : text);
    outcome(Outcome::Error);
  };
  actions.file = [&](const core::ItemPath& file, core::ItemKind) {
    const Plan::File& planned = plan->files[fileIndex++];
    if (stopped) return;
    sink.ItemStarts(Action::Copy, file.Text());
    if (planned.step == Plan::Step::Skip) return outcome(Outcome::Skip);
    if (planned.step == Plan::Step::Refuse) return outcome(Outcome::Error);
    // A top-level file's folder is the destination itself, made like any other. A folder that cannot be
    // made fails the copy; a link on the way stops it here.
    const std::string folder = file.Folder();
    if (folders_->Check(folder) != DestinationFolders::State::Ready) {
      if (!folders_->Ensure(folder)) return outcome(Outcome::Error);
    }
    const utils::HeldFolder& held = *folders_->Folder(folder);
    const std::string relative = file.Relative();
    const std::string name = NameOf(relative);
    // With checksums, only a listed file is copied, and its bytes must match.
    const core::ChecksumEntry* listed = checksums_ ? checksums_->Find(relative) : nullptr;
    if (checksums_ && !listed) return outcome(Outcome::Error, Reason::NotInChecksums);
    const std::string* expected = listed ? &listed->digest : nullptr;
    const std::string source = sourceDir_ + relative;
    const auto copy = [&]() -> utils::SysResult {
      if (planned.step == Plan::Step::Replace) {
        return Replace(held, folder, name, relative, source, expected, planned.aside, planned.temp, sink);
      }
      utils::SysValue<utils::CopiedFile> made = utils::CopyToNewFile(source, held, name, pump, expected, Guard());
      if (made) {
        utils::FinishCopy(made.value);
        return {};
      }
      if (made.code != ERROR_FILE_EXISTS && made.code != ERROR_ALREADY_EXISTS) return made;
      if (planned.step == Plan::Step::AsItGoes) return utils::CopyFileInto(source, held, name, pump, expected);
      // Someone put a file of the name there since the run looked: it is replaced like any other, and
      // the journal learns of it first.
      core::JournalEntry late;
      late.kind = Kind::Replaced;
      late.path = relative;
      late.aside = utils::TempFileName().value;
      late.temp = utils::TempFileName().value;
      if (journal_.Open()) {
        if (const utils::SysResult recorded = journal_.Record({late}); !recorded) return recorded;
      }
      return Replace(held, folder, name, relative, source, expected, late.aside, late.temp, sink);
    };
    utils::SysResult copied = copy();
    if (copied.code == ERROR_TOO_MANY_OPEN_FILES && !asides_.empty()) {
      // The old files' handles kept for their removal took what the process may hold: they are reopened at
      // the end instead, and the copy tried once more (a failed one left everything as it was).
      LetGoOfAsides();
      copied = copy();
    }
    if (copied) return outcome(Outcome::Ok);
    outcome(Outcome::Error, copied.code == ERROR_CRC ? Reason::ChecksumDiffers : Reason::None);
  };

  const bool complete = manifest_.ForEachItem(sink, actions);
  if (!stopped) {
    // Where the system lets a held folder be renamed (Wine does; Windows does not), what went into it is
    // not at its place: the run says so for each such folder and is not clean.
    for (const std::string& moved : folders_->Moved()) {
      sink.ItemStarts(Action::CheckFolder, moved.empty() ? core::WithoutTrailingBackslashes(destination) : destination + moved);
      outcome(Outcome::Error);
    }
  }
  bool whole = clean && complete;
  if (allOrNothing) {
    if (whole && beforeKeeping) whole = beforeKeeping(sink);
    if (whole) whole = Keep(sink);
    if (!whole) Undo(sink);
  } else {
    // The window keeps what it did, failed items or not.
    Keep(sink);
  }
  sink.RunEnds();
  return whole;
}

bool InstallRun::Keep(RunSink& sink) {
  // Once the commit is recorded, an interruption is finished at the next start rather than undone.
  if (journal_.Open() && !journal_.Commit()) return false;
  bool finished = true;
  for (Aside& aside : asides_) {
    const utils::HeldFolder* held = folders_->Folder(aside.folder);
    DWORD code = ERROR_SUCCESS;
    if (!aside.file && held) {
      aside.file = held->OpenFile(aside.name, DELETE | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  &code);
    }
    if (aside.file && utils::DeleteByHandle(aside.file.Get())) {
      aside.file.Reset();
      continue;
    }
    if (aside.file || InUse(code)) {
      // A running program's file can be renamed but not removed: Windows removes it when it restarts.
      aside.file.Reset();
      sink.ItemStarts(Action::RemoveAtRestart, aside.relative);
      const std::string path = held->Path() + "\\" + aside.name;
      if (::MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        restartNeeded_ = true;
        sink.ItemEnds(Outcome::Ok);
        continue;
      }
      sink.ItemEnds(Outcome::Error);
    }
    // The journal stays: the next start removes what is left.
    finished = false;
  }
  asides_.clear();
  if (finished) journal_.Remove();
  journal_.Close();
  folders_.reset();
  return true;
}

void InstallRun::LetGoOfAsides() {
  for (Aside& aside : asides_) aside.file.Reset();
}

bool InstallRun::Undo(RunSink& sink) {
  asides_.clear();
  // The run's own holds go first: the undo removes folders the run made.
  folders_.reset();
  if (!journal_.Open()) return true;
  journal_.Close();
  return Recover(destination_, sink, RecoveryOf::ThisRun) == Recovery::Done;
}

}  // namespace run
