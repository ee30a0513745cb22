// The install run: carries out setup.ini against the destination, one logged item at a time.
#include "run/InstallRun.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "core/PathText.h"
#include "core/Texts.h"
#include "run/DestinationFolders.h"
#include "utils/Files.h"

namespace run {

namespace {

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

}  // namespace

InstallRun::InstallRun(const std::string& sourceDir, const core::Destination& destination, core::RunMode mode,
                       const SetupManifest& manifest)
    : sourceDir_(sourceDir),
      destination_(destination),
      mode_(mode),
      manifest_(manifest),
      checksums_(ReadChecksums(sourceDir)) {}

bool InstallRun::Execute(RunSink& sink) {
  const std::string& destination = destination_.Path();
  DestinationFolders folders(destination_);
  const utils::CopyPump pump = [&sink] { sink.LetMessagesThrough(); };
  bool clean = true;
  const auto outcome = [&](Outcome result, Reason reason = Reason::None) {
    if (result == Outcome::Error) clean = false;
    sink.ItemEnds(result, reason);
  };

  ItemActions actions;
  actions.folder = [&](const core::ItemPath& folder) {
    sink.ItemStarts(Action::CreateFolder, destination + folder.Text());
    outcome(folders.Ensure(folder.Folder()) ? Outcome::Ok : Outcome::Error);
  };
  actions.refused = [&](core::ItemKind kind, const std::string& text) {
    sink.ItemStarts(kind == core::ItemKind::Directory ? Action::CreateFolder : Action::Copy,
                    kind == core::ItemKind::Directory ? destination + text : text);
    outcome(Outcome::Error);
  };
  actions.file = [&](const core::ItemPath& file, core::ItemKind kind) {
    sink.ItemStarts(Action::Copy, file.Text());
    // A top-level file's folder is the destination itself, made like any other. A folder that cannot be
    // made fails the copy; a link on the way stops it here.
    const std::string folder = file.Folder();
    if (folders.Check(folder) != DestinationFolders::State::Ready) {
      if (!folders.Ensure(folder)) return outcome(Outcome::Error);
    }
    const utils::HeldFolder& held = *folders.Folder(folder);
    const std::string name = file.Relative().substr(file.Relative().find_last_of('\\') + 1);
    if (mode_ == core::RunMode::Update && kind == core::ItemKind::KeepFile) {
      DWORD code = ERROR_SUCCESS;
      const DWORD existing = held.AttributesOf(name, &code);
      if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY)) return outcome(Outcome::Skip);
    }
    // With checksums, only a listed file is copied, and its bytes must match.
    const core::ChecksumEntry* listed = checksums_ ? checksums_->Find(file.Relative()) : nullptr;
    if (checksums_ && !listed) return outcome(Outcome::Error, Reason::NotInChecksums);
    const std::string* expected = listed ? &listed->digest : nullptr;
    const utils::SysResult copied = utils::CopyFileInto(sourceDir_ + file.Relative(), held, name, pump, expected);
    if (copied) return outcome(Outcome::Ok);
    outcome(Outcome::Error, copied.code == ERROR_CRC ? Reason::ChecksumDiffers : Reason::None);
  };

  const bool complete = manifest_.ForEachItem(sink, actions);
  // Where the system lets a held folder be renamed (Wine does; Windows does not), what went into it is not
  // at its place: the run says so for each such folder and is not clean.
  for (const std::string& moved : folders.Moved()) {
    sink.ItemStarts(Action::CheckFolder, moved.empty() ? core::WithoutTrailingBackslashes(destination) : destination + moved);
    outcome(Outcome::Error);
  }
  sink.RunEnds();
  return clean && complete;
}

}  // namespace run
