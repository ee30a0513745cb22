// A user of the machine swaps a folder or a file of the destination for a link while the real setup.exe
// works in it, as a deployment tool runs it, at several moments of an install, an update and an uninstall:
// nothing outside the destination changes, and what the swap touched ends Error or Kept with 1603.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/Session.h"
#include "tests/support/Driver.h"

namespace {

using e2e::LogBody;
using e2e::Names;

constexpr DWORD kExitOk = 0, kExitFailure = 1603;

// Every file below a folder with its size and the bytes at both ends, to show that nothing in it changed.
std::vector<std::string> Snapshot(const std::string& folder) {
  std::vector<std::string> entries;
  for (const std::string& name : e2e::ListFolder(folder)) {
    const std::string path = folder + "\\" + name;
    entries.push_back(name + (e2e::DirExists(path) ? "\\" : " " + e2e::Fingerprint(path)));
  }
  return entries;
}

// When the swap comes, as a user watching the destination sees it.
enum class When {
  Before,        // the link is there before setup starts
  FolderMade,    // install: the run made f1; uninstall: it removed f0's file, f1's are next
  InTheFolder,   // the run is at f1's large file: install, its first file is there; update, the large
                 // file's temporary is; uninstall, the first file is gone
};

struct Moment {
  const char* name;
  const char* mode;  // "/UPDATE", "/UNINSTALL" or "" (install)
  When when;
  bool file;         // f1\z.dat is swapped for a link to the byte-equal copy outside, not the folder f1
  DWORD code;
  // The log line of the item the swap touched ends so: "Error" or "Kept" (for one of the lines naming f1, or
  // its folder's line), or "Ok" for the file whose link the installed file replaced.
  const char* ends;
};

// The distribution: two folders, the second with a large file between two small ones, so that the run is
// in that folder for a while.
class Race : public ::testing::TestWithParam<Moment> {
 protected:
  void SetUp() override {
    dist.AddFile("f0\\a.dat", "f0 a");
    dist.AddFile("f1\\a.dat", "f1 a");
    e2e::MakeLargeFile(dist.Dir() + "f1\\big.dat");
    dist.AddFile("f1\\z.dat", "f1 z");
    // What the swapped link leads to: a folder of another's holding byte-equal copies (anyone can read the
    // distribution).
    ASSERT_TRUE(e2e::CreateDirectories(outside));
    ASSERT_TRUE(e2e::WriteFile(outside + "\\a.dat", "f1 a"));
    ASSERT_TRUE(e2e::WriteFile(outside + "\\z.dat", "f1 z"));
  }
  void TearDown() override { link.reset(); }

  // Swaps f1 (or f1\z.dat) for a link: the real one is renamed away and the link takes its name.
  void Swap(bool file) {
    const std::string swapped = dest + (file ? "\\f1\\z.dat" : "\\f1");
    if (e2e::FileExists(swapped) || e2e::DirExists(swapped)) {
      ASSERT_TRUE(e2e::UnixRename(swapped, swapped + "-away")) << swapped;
    }
    ASSERT_NO_THROW(link.emplace(file ? outside + "\\z.dat" : outside, swapped));
  }

  bool Reached(When when, const std::string& mode) const {
    const bool removing = mode == "/UNINSTALL";
    if (when == When::FolderMade) return removing ? !e2e::FileExists(dest + "\\f0\\a.dat") : e2e::DirExists(dest + "\\f1");
    if (mode == "/UPDATE") {
      const std::vector<std::string> names = e2e::ListFolder(dest + "\\f1");
      return std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.compare(0, 3, "tws") == 0; });
    }
    return removing != e2e::FileExists(dest + "\\f1\\a.dat");
  }

  e2e::Distribution dist{std::string("3\r\nD f0\r\nD f1\r\n1 f0\\a.dat\r\n1 f1\\a.dat\r\n1 f1\\big.dat\r\n"
                                     "1 f1\\z.dat\r\n")};
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick");
  const std::string outside = temp.Join("outside");
  const std::string log = temp.Join("setup.log");
  std::optional<e2e::UnixLink> link;
};

TEST_P(Race, NothingOutsideChangesAndWhatTheSwapTouchedFails) {
  const Moment& m = GetParam();
  const std::string mode = m.mode;
  if (mode == "/UPDATE" || mode == "/UNINSTALL") {
    ASSERT_EQ(e2e::RunUnattended(dist, "/VERYSILENT /TASKS= /DIR=" + dest), kExitOk) << "the installation first";
  }
  if (m.when == When::Before) {
    ASSERT_TRUE(e2e::CreateDirectories(dest));
    Swap(m.file);
  }
  const std::vector<std::string> outsideBefore = Snapshot(outside);

  e2e::SetupProcess setup;
  const std::string tasks = mode == "/UNINSTALL" ? "" : " /TASKS=";
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "/VERYSILENT " + mode + tasks + " /DIR=" + dest + " /LOG=" + log, dist.Dir()))
      << setup.Error();
  if (m.when != When::Before) {
    ASSERT_TRUE(e2e::WaitUntil([&] { return Reached(m.when, mode); }, e2e::kRunMs)) << "the moment never came";
    ASSERT_TRUE(setup.IsRunning()) << "the run ended before the moment";
    Swap(m.file);
  }
  DWORD code = ~0u;
  ASSERT_TRUE(setup.WaitForExit(e2e::kRunMs, &code)) << setup.Describe();

  const std::vector<std::string> body = LogBody(log);
  EXPECT_EQ(code, m.code) << Names(body);
  EXPECT_EQ(Names(Snapshot(outside)), Names(outsideBefore)) << "written or deleted through the link\n" << Names(body);
  // A line naming f1 (a file of it, or the folder) that ends as the swap should make it end.
  const std::string word = m.ends;
  const bool told = std::any_of(body.begin(), body.end(), [&](const std::string& line) {
    const bool aboutF1 = line.find("f1\\") != std::string::npos || line.find("\\f1\"") != std::string::npos;
    return aboutF1 && line.size() >= word.size() && line.compare(line.size() - word.size(), word.size(), word) == 0;
  });
  EXPECT_TRUE(told) << "no line about f1 ends with " << word << " in\n" << Names(e2e::LogFileLines(log));
}

// clang-format off
const Moment kMoments[] = {
    {"InstallIntoALinkThereBefore", "", When::Before, false, kExitFailure, "Error"},
    {"InstallWhenTheFolderIsMade", "", When::FolderMade, false, kExitFailure, "Error"},
    {"InstallInTheMiddleOfTheFolder", "", When::InTheFolder, false, kExitFailure, "Error"},
    {"UpdateInTheMiddleOfTheFolder", "/UPDATE", When::InTheFolder, false, kExitFailure, "Error"},
    // A file link is replaced itself: the installed file takes its place, and what it led to stays.
    {"UpdateOfAFileSwappedForALink", "/UPDATE", When::InTheFolder, true, kExitOk, "Ok"},
    {"UninstallOfALinkThereBefore", "/UNINSTALL", When::Before, false, kExitFailure, "Kept"},
    {"UninstallWhenTheFolderIsNext", "/UNINSTALL", When::FolderMade, false, kExitFailure, "Kept"},
    {"UninstallInTheMiddleOfTheFolder", "/UNINSTALL", When::InTheFolder, false, kExitFailure, "Kept"},
    {"UninstallOfAFileSwappedForALink", "/UNINSTALL", When::InTheFolder, true, kExitFailure, "Kept"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Moments, Race, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<Moment>& info) { return std::string(info.param.name); });

}  // namespace
