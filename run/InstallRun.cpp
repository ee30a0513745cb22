// The install run: carries out setup.ini against the destination, one logged item at a time.
#include "run/InstallRun.h"

#include <windows.h>

#include <algorithm>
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

std::size_t InstallRun::MaxDestinationLength() const {
  if (!manifest_) throw std::logic_error("the install run has been carried out");
  return manifest_->Summarize().maxDestination;
}

bool InstallRun::Execute(RunSink& sink) {
  if (!manifest_) throw std::logic_error("an install run is carried out once");
  bool clean = true;
  {
    core::StringByteSource bytes(manifest_->Bytes());
    core::ManifestReader manifest(bytes);
    const std::string& destination = destination_;

    // A negative count would make an empty bar; the bar takes 32-bit ranges, so large counts work.
    const std::int32_t count = manifest.ReadCount();
    sink.ProgressMax(std::max<std::int32_t>(count, 0));
    int counter = 0;
    DestinationFolders folders(destination);
    const utils::CopyPump pump = [&sink] { sink.LetMessagesThrough(); };

    RunItem item;
    while (NextRunItem(manifest, sink, &item)) {
      const core::ItemKind kind = item.kind;
      const bool refused = item.refused;
      const std::string& shown = item.shown;
      if (kind == core::ItemKind::Directory) {
        sink.ItemBegins("Create sub-dir \"" + destination + shown + "\" .. ");
        const bool made = !refused && folders.Ensure(item.path);
        if (!made) clean = false;
        sink.ItemOutcome(made ? Outcome::Ok : Outcome::Error);
        continue;
      }

      sink.ItemBegins("copying file " + shown + " .. ");
      const std::string target = destination + item.path;
      if (refused) {
        sink.ItemOutcome(Outcome::Error);
        clean = false;
      } else {
        // A top-level file's folder is the destination itself, made like any other.
        const std::string folder = core::DirectoryPart(item.path);
        const bool known = folders.Check(folder) == DestinationFolders::State::Ready;
        // A folder that cannot be made shows up in the copy that follows; a link on the way stops it here.
        const bool linked = !known && folders.Ensure(folder).code == kLinkOnTheWay;
        // With checksums, only a listed file is copied, and its bytes must match.
        const core::ChecksumEntry* listed = checksums_ ? checksums_->Find(item.path) : nullptr;
        const std::string* expected = listed ? &listed->digest : nullptr;
        const auto copy = [&] { return utils::CopyFileReplacing(sourceDir_ + item.path, target, pump, expected); };
        utils::SysResult copied;
        // After a failed copy into a folder found before: when the folder had gone meanwhile, it is made
        // again (checked again from the destination down) as for a folder never seen, and copied to again.
        const auto lost = [&] {
          if (utils::DirExists(core::WithoutTrailingBackslashes(destination + folder))) return false;
          folders.ForgetAll();
          return static_cast<bool>(folders.Ensure(folder));
        };
        if (linked) {
          sink.ItemOutcome(Outcome::Error);
          clean = false;
        } else if (mode_ == SetupMode::Update && kind == core::ItemKind::KeepFile && utils::FileExists(target)) {
          sink.ItemOutcome(Outcome::Skip);
        } else if (checksums_ && !listed) {
          sink.ItemOutcome(Outcome::Error);
          sink.ItemBegins(kNotListedLine);
          clean = false;
        } else if ((copied = copy()) || (known && lost() && (copied = copy()))) {
          sink.ItemOutcome(Outcome::Ok);
        } else {
          sink.ItemOutcome(Outcome::Error);
          if (copied.code == ERROR_CRC) sink.ItemBegins(kChecksumDiffersLine);
          clean = false;
        }
      }
      sink.Progress(++counter);
    }

    // The manifest ended before the items its count announces: a cut download, LF-only line ends or an
    // early Ctrl+Z. What is installed is incomplete.
    if (counter < count) {
      sink.ItemBegins(ManifestShortLine(count, counter));
      sink.ItemOutcome(Outcome::Error);
      clean = false;
    }
  }
  manifest_.reset();  // closed before "Done", so that the log's last line means the run let go of it
  sink.ItemBegins("Done");
  return clean;
}

}  // namespace run
