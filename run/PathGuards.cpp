// The paths a start is given, checked once at the edge: the destination, and the log file against the
// distribution and what the run installs or removes.
#include "run/PathGuards.h"

#include "core/PathText.h"
#include "core/Texts.h"
#include "utils/Files.h"
#include "utils/HeldFolder.h"

namespace run {

namespace {

// True only when something follows the prefix: a text equal to it gives false, so the substr calls
// in LogFileProblem always leave a non-empty relative path.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

core::DestinationCheck MakeDestination(const std::string& typed, const SetupManifest& manifest, core::RunMode mode) {
  return core::CheckDestination(typed, manifest.MaxDestination(), mode, utils::FullPathName);
}

std::string LogFileProblem(const std::string& logPath, const LogFileRules& rules, const std::string& resolved) {
  const std::string log = utils::ComparablePath(resolved.empty() ? logPath : resolved);
  const std::string source = utils::ComparablePath(rules.sourceDir);
  const std::string shown = core::PrintableText(logPath);
  const std::string distributionFile = core::text::LogFileOverwritesDistribution(shown);
  if (!rules.program.empty() && log == utils::ComparablePath(rules.program)) return distributionFile;
  if (StartsWith(log, core::WithTrailingBackslash(source))) {
    const std::string relative = log.substr(core::WithTrailingBackslash(source).size());
    if (relative == "SETUP.INI" || relative == "SETUP.SHA256") return distributionFile;
    if (rules.manifest && rules.manifest->Names(relative)) return distributionFile;
  }
  if (rules.destination && rules.manifest) {
    const std::string destination = core::WithTrailingBackslash(utils::ComparablePath(rules.destination->Path()));
    if (StartsWith(log, destination) && rules.manifest->Names(log.substr(destination.size()))) {
      return core::text::LogFileIsInstalled(shown);
    }
  }
  for (const std::string& shortcut : rules.shortcuts) {
    if (log == utils::ComparablePath(shortcut)) return core::text::LogFileIsShortcut(shown);
  }
  return std::string();
}

OpenedLog OpenLogFile(const std::string& logPath, const LogFileRules& rules) {
  OpenedLog opened;
  const std::string shown = core::PrintableText(logPath);
  const auto refuse = [&](std::string problem) {
    opened.file.Reset();
    opened.problem = std::move(problem);
    opened.result = utils::SysFailure(ERROR_ACCESS_DENIED);
    return std::move(opened);
  };
  // The folder it goes into, by the system's full form of the path, and that folder must be where that
  // path says: no link on the way.
  const std::string full = utils::FullPathName(logPath);
  const std::string folderPath = core::DirectoryPart(full);
  const std::string name = full.substr(folderPath.size());
  if (name.empty() || folderPath.empty()) {
    opened.result = utils::SysFailure(ERROR_INVALID_NAME);
    return opened;
  }
  const std::string folderText =
      core::RootLength(folderPath) >= folderPath.size() ? folderPath : core::WithoutTrailingBackslashes(folderPath);
  utils::SysValue<utils::HeldFolder> folder = utils::HeldFolder::Open(folderText);
  if (!folder) {
    opened.result = folder;
    return opened;
  }
  if (utils::FoldedPath(folder.value.Path()) != utils::ComparablePath(folderText)) {
    return refuse(core::text::LogFileThroughLink(shown));
  }
  DWORD code = ERROR_SUCCESS;
  bool created = false;
  // Others may read the log while the run goes on (a deployment tool shows it as it grows).
  opened.file = folder.value.OpenOrCreateFile(name, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, &code,
                                              &created);
  if (!opened.file) {
    if (code == utils::kLinkOnTheWay) return refuse(core::text::LogFileThroughLink(shown));
    opened.result = utils::SysFailure(code);
    return opened;
  }
  const HANDLE file = opened.file.Get();
  std::string problem;
  if (utils::LinkCountOf(file) > 1) problem = core::text::LogFileHasOtherNames(shown);
  if (problem.empty()) {
    // The installer's own files by what they are, whatever names lead to them.
    const utils::FileIdentity identity = utils::IdentityOf(file);
    const std::string source = core::WithTrailingBackslash(rules.sourceDir);
    for (const std::string& own : {rules.program, source + "setup.ini", source + "setup.sha256"}) {
      if (own.empty()) continue;
      const platform::FileHandle other(::CreateFileA(own.c_str(), FILE_READ_ATTRIBUTES,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                     OPEN_EXISTING, 0, nullptr));
      if (other && utils::IdentityOf(other.Get()) == identity) problem = core::text::LogFileOverwritesDistribution(shown);
    }
  }
  if (problem.empty()) {
    // What the run installs or removes, by the path the system resolves the log to (no link on its way,
    // so that path is the file's one name); the message names it as it was given.
    problem = LogFileProblem(logPath, rules, folder.value.Path() + "\\" + name);
  }
  if (!problem.empty()) {
    if (created) {
      // Made just now for the log: it goes again, by a handle that may remove it.
      const platform::FileHandle again(::ReOpenFile(file, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
      if (again) static_cast<void>(utils::DeleteByHandle(again.Get()));
    }
    return refuse(problem);
  }
  // Accepted: what an older log held goes now.
  LARGE_INTEGER start{};
  if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(file)) {
    opened.result = utils::SysFailure(::GetLastError());
    opened.file.Reset();
  }
  return opened;
}

}  // namespace run
