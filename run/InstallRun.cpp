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
    const std::string target = destination + file.Relative();
    // A top-level file's folder is the destination itself, made like any other.
    const std::string folder = file.Folder();
    const bool known = folders.Check(folder) == DestinationFolders::State::Ready;
    // A folder that cannot be made shows up in the copy that follows; a link on the way stops it here.
    if (!known && folders.Ensure(folder).code == kLinkOnTheWay) return outcome(Outcome::Error);
    if (mode_ == core::RunMode::Update && kind == core::ItemKind::KeepFile && utils::FileExists(target)) {
      return outcome(Outcome::Skip);
    }
    // With checksums, only a listed file is copied, and its bytes must match.
    const core::ChecksumEntry* listed = checksums_ ? checksums_->Find(file.Relative()) : nullptr;
    if (checksums_ && !listed) return outcome(Outcome::Error, Reason::NotInChecksums);
    const std::string* expected = listed ? &listed->digest : nullptr;
    const auto copy = [&] { return utils::CopyFileReplacing(sourceDir_ + file.Relative(), target, pump, expected); };
    // After a failed copy into a folder found before: when the folder had gone meanwhile, it is made
    // again (checked again from the destination down) as for a folder never seen, and copied to again.
    const auto lost = [&] {
      if (utils::DirExists(core::WithoutTrailingBackslashes(destination + folder))) return false;
      folders.ForgetAll();
      return static_cast<bool>(folders.Ensure(folder));
    };
    utils::SysResult copied;
    if ((copied = copy()) || (known && lost() && (copied = copy()))) return outcome(Outcome::Ok);
    outcome(Outcome::Error, copied.code == ERROR_CRC ? Reason::ChecksumDiffers : Reason::None);
  };

  const bool complete = manifest_.ForEachItem(sink, actions);
  sink.RunEnds();
  return clean && complete;
}

}  // namespace run
