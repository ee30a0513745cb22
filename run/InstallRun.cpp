// The install run: carries out setup.ini against the destination, one logged item at a time.
#include "run/InstallRun.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "core/Manifest.h"
#include "core/PathText.h"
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
    throw ChecksumFileError(std::string("setup.sha256 cannot be read: ") + e.what());
  }
  core::ChecksumFile checksums = core::ChecksumFile::Parse(text);
  if (checksums.Malformed()) {
    throw ChecksumFileError("setup.sha256, line " + std::to_string(checksums.ErrorLine()) + ": " +
                            core::PrintableText(checksums.Error()));
  }
  return checksums;
}

}  // namespace

InstallRun::InstallRun(const std::string& sourceDir, const std::string& destination, SetupMode mode,
                       std::optional<SetupManifest> manifest)
    : sourceDir_(sourceDir),
      destination_(core::WithTrailingBackslash(destination)),
      mode_(mode),
      manifest_(manifest ? std::make_unique<SetupManifest>(std::move(*manifest))
                         : std::make_unique<SetupManifest>(sourceDir)),
      checksums_(ReadChecksums(sourceDir)) {}

InstallRun::~InstallRun() = default;

bool InstallRun::Execute(RunSink& sink) {
  if (!manifest_) throw std::logic_error("an install run is carried out once");
  const std::string& destination = destination_;
  DestinationFolders folders(destination);
  const utils::CopyPump pump = [&sink] { sink.LetMessagesThrough(); };
  bool clean = true;
  const auto outcome = [&](Outcome result) {
    if (result == Outcome::Error) clean = false;
    sink.ItemOutcome(result);
  };

  const bool complete = manifest_->ForEachItem(sink, [&](const RunItem& item) {
    if (item.kind == core::ItemKind::Directory) {
      sink.ItemBegins("Create sub-dir \"" + destination + item.shown + "\" .. ");
      outcome(!item.refused && folders.Ensure(item.path) ? Outcome::Ok : Outcome::Error);
      return;
    }
    sink.ItemBegins("copying file " + item.shown + " .. ");
    if (item.refused) return outcome(Outcome::Error);
    const std::string target = destination + item.path;
    // A top-level file's folder is the destination itself, made like any other.
    const std::string folder = core::DirectoryPart(item.path);
    const bool known = folders.Check(folder) == DestinationFolders::State::Ready;
    // A folder that cannot be made shows up in the copy that follows; a link on the way stops it here.
    if (!known && folders.Ensure(folder).code == kLinkOnTheWay) return outcome(Outcome::Error);
    if (mode_ == SetupMode::Update && item.kind == core::ItemKind::KeepFile && utils::FileExists(target)) {
      return outcome(Outcome::Skip);
    }
    // With checksums, only a listed file is copied, and its bytes must match.
    const core::ChecksumEntry* listed = checksums_ ? checksums_->Find(item.path) : nullptr;
    if (checksums_ && !listed) {
      outcome(Outcome::Error);
      sink.ItemBegins(kNotListedLine);
      return;
    }
    const std::string* expected = listed ? &listed->digest : nullptr;
    const auto copy = [&] { return utils::CopyFileReplacing(sourceDir_ + item.path, target, pump, expected); };
    // After a failed copy into a folder found before: when the folder had gone meanwhile, it is made
    // again (checked again from the destination down) as for a folder never seen, and copied to again.
    const auto lost = [&] {
      if (utils::DirExists(core::WithoutTrailingBackslashes(destination + folder))) return false;
      folders.ForgetAll();
      return static_cast<bool>(folders.Ensure(folder));
    };
    utils::SysResult copied;
    if ((copied = copy()) || (known && lost() && (copied = copy()))) return outcome(Outcome::Ok);
    outcome(Outcome::Error);
    if (copied.code == ERROR_CRC) sink.ItemBegins(kChecksumDiffersLine);
  });

  manifest_.reset();  // closed before "Done", so that the log's last line means the run let go of it
  sink.ItemBegins("Done");
  return clean && complete;
}

}  // namespace run
