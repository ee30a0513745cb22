// The paths a start is given, checked once at the edge: the destination, and the log file against the
// distribution and what the run installs or removes.
#include "run/PathGuards.h"

#include "core/PathText.h"
#include "core/Texts.h"
#include "utils/Files.h"

namespace run {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

core::DestinationCheck MakeDestination(const std::string& typed, const SetupManifest& manifest, core::RunMode mode) {
  return core::CheckDestination(typed, manifest.MaxDestination(), mode, utils::FullPathName);
}

std::string LogFileProblem(const std::string& logPath, const LogFileRules& rules) {
  const std::string log = utils::ComparablePath(logPath);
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

}  // namespace run
