// All or nothing, against the real setup.exe as deployment tools start it: unattended runs killed at random
// moments and the start after each, an Update that fails at its 1,500th item, a file in use replaced when
// the prefix restarts (3010), and a recovery that cannot finish.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/Journal.h"
#include "platform/Handles.h"
#include "tests/e2e/Session.h"
#include "tests/support/Driver.h"
#include "tests/support/KilledRuns.h"
#include "tests/support/Snapshot.h"

namespace {

using e2e::Joined;
using e2e::LogBody;
using e2e::Names;
using e2e::Seconds;
using e2e::Snapshot;
using e2e::TakeSnapshot;
using e2e::operator+;

constexpr DWORD kExitOk = 0, kExitFailure = 1603, kExitRestartNeeded = 3010;

// The warning box's text, as a failed unattended run writes it to the log file instead.
const std::vector<std::string> kWarningLines = {"Warning : during setup was some errors !", "See log"};

// "path: found ..., expected ..." for each entry that differs, one a line.
std::string Described(const Snapshot& found, const Snapshot& expected) {
  return Joined(e2e::Differences(found, expected));
}

// Where two lists of log lines part, with a few lines of each from there: a log of 2,000 lines is not shown
// whole.
std::string WhereTheyDiffer(const std::vector<std::string>& found, const std::vector<std::string>& expected) {
  std::size_t same = 0;
  while (same < found.size() && same < expected.size() && found[same] == expected[same]) ++same;
  const auto from = [same](const std::vector<std::string>& lines) {
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(std::min(same, lines.size())),
                                    lines.begin() + static_cast<std::ptrdiff_t>(std::min(same + 5, lines.size())));
  };
  return "the log has " + std::to_string(found.size()) + " lines, expected " + std::to_string(expected.size()) +
         "; from line " + std::to_string(same + 1) + " it reads:\n" + Joined(from(found)) + "where expected:\n" +
         Joined(from(expected));
}

// ---- Kills at random moments ------------------------------------------------------------------------------

// The suite in two versions, laid out so that a kill is likely to land between two of a run's system calls:
// 300 small files in five folders (one in ten larger than one 64 KiB chunk of the copy), the old version
// holding most of them, with other bytes; new files among them, two folders only the new version has,
// settings files (kind 0) that an Update keeps where they exist, a file only the old version had, and one
// large file in the middle of the manifest.
struct Suite {
  struct File {
    char kind;  // '0' or '1'
    std::string path;
    std::optional<std::string> old;  // its bytes in the old installation; none: the old one has no such file
    std::string bytes;               // its bytes in the new version
  };
  static constexpr const char* kLarge = "app\\big.dat";
  static constexpr LONGLONG kLargeOld = 96LL << 20, kLargeNew = 128LL << 20;
  static constexpr const char* kOldOnly = "app\\obsolete.txt";

  std::vector<File> files;

  Suite() {
    const struct {
      const char* folder;
      int count;
      bool old;  // the old installation has the folder
    } folders[] = {{"app", 120, true},
                   {"app\\doc", 80, true},
                   {"data", 60, true},
                   {"plugins", 20, false},
                   {"plugins\\extra", 20, false}};
    int n = 0;
    for (const auto& folder : folders) {
      for (int i = 0; i < folder.count; ++i, ++n) {
        File file;
        const bool settings = std::string(folder.folder) == "data" && i < 12;
        file.kind = settings ? '0' : '1';
        file.path = std::string(folder.folder) + "\\" + (settings ? "settings" : "file") + std::to_string(i) +
                    (settings ? ".cfg" : ".dat");
        const std::size_t size =
            n % 10 == 3 ? 100 * 1024 + static_cast<std::size_t>(n) : 600 + 37 * static_cast<std::size_t>(n % 50);
        file.bytes = Filled("new " + file.path, size);
        // Every seventh file is new, and every other settings file.
        const bool isNew = !folder.old || (settings ? i % 2 == 1 : n % 7 == 5);
        if (!isNew) {
          file.old = Filled("old " + file.path, size + (n % 3 == 0 ? 0 : 11 * static_cast<std::size_t>(n % 5)));
        }
        files.push_back(file);
      }
    }
  }

  // The text repeated to size bytes: each file's bytes tell whose they are, whatever part of it is looked at.
  static std::string Filled(const std::string& text, std::size_t size) {
    std::string bytes;
    while (bytes.size() < size) bytes += text + "\r\n";
    bytes.resize(size);
    return bytes;
  }

  std::string Manifest() const {
    std::string ini = std::to_string(files.size() + 1) + "\r\nD app\\doc\r\nD data\r\nD plugins\\extra\r\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (i == files.size() / 2) ini += std::string("1 ") + kLarge + "\r\n";
      ini += std::string(1, files[i].kind) + " " + files[i].path + "\r\n";
    }
    return ini;
  }

  void AddTo(const e2e::Distribution& dist) const {
    for (const File& file : files) dist.AddFile(file.path, file.bytes);
    e2e::MakeLargeFile(dist.Dir() + kLarge, kLargeNew);
  }

  // The old installation, or (installed) the new one as an Install leaves it, written below dest.
  void Write(const std::string& dest, bool installed) const {
    ASSERT_TRUE(e2e::CreateDirectories(dest));
    for (const File& file : files) {
      if (installed || file.old) {
        ASSERT_TRUE(e2e::WriteFile(dest + "\\" + file.path, installed ? file.bytes : *file.old));
      }
    }
    if (!installed) {
      ASSERT_TRUE(e2e::WriteFile(dest + "\\" + kOldOnly, "left by the old version"));
    }
    e2e::MakeLargeFile(dest + "\\" + kLarge, installed ? kLargeNew : kLargeOld);
  }

  // What the destination holds after a clean Install (over nothing) or Update (over the old installation).
  Snapshot After(const e2e::Distribution& dist, bool update) const {
    Snapshot after;
    for (const char* folder : {"app", "app\\doc", "data", "plugins", "plugins\\extra"}) {
      after[folder] = e2e::kSnapshotFolder;
    }
    for (const File& file : files) {
      after[file.path] = update && file.kind == '0' && file.old ? *file.old : file.bytes;
    }
    after[kLarge] = e2e::SnapshotOf(dist.Dir() + kLarge);
    if (update) after[kOldOnly] = "left by the old version";
    return after;
  }
};

struct KillMode {
  const char* name;
  const char* mode;  // the switch: "", "/UPDATE" or "/UNINSTALL"
  int kills;
  unsigned seed;
};

void PrintTo(const KillMode& mode, std::ostream* os) { *os << mode.name; }

class Kills : public ::testing::TestWithParam<KillMode> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(suite.AddTo(dist)); }

  bool Update() const { return std::string(GetParam().mode) == "/UPDATE"; }
  bool Uninstall() const { return std::string(GetParam().mode) == "/UNINSTALL"; }

  // The destination as the run finds it: nothing (Install), the old installation (Update) or the new one
  // installed (uninstall).
  void Prepare() {
    ASSERT_TRUE(e2e::RemoveTree(dest));
    if (Update() || Uninstall()) {
      ASSERT_NO_FATAL_FAILURE(suite.Write(dest, Uninstall()));
    }
  }

  std::string Arguments(const std::string& log = std::string()) const {
    const std::string mode = GetParam().mode;
    return "/VERYSILENT " + (mode.empty() ? "" : mode + " ") + (Uninstall() ? "" : "/TASKS= ") + "/DIR=" + dest +
           (log.empty() ? "" : " /LOG=" + log);
  }

  Suite suite;
  e2e::Distribution dist{suite.Manifest()};
  // The same switches with a manifest of no files: a start that does nothing but take up what a killed
  // run left, so that what that leaves can be looked at.
  e2e::Distribution recoverOnly{std::string("0\r\n")};
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick");
  const std::string log = temp.Join("recover.log");
};

TEST_P(Kills, AfterEveryKillTheNextStartLeavesTheOldOrTheNewInstallationWhole) {
  const KillMode& mode = GetParam();
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const Snapshot before = TakeSnapshot(dest);

  // The kills fall anywhere in the span in which a run changes the destination (the median of three runs: a
  // program's first start is slower); before it, nothing of the destination would be touched yet.
  const e2e::Start command{dist.SetupExe(), Arguments(), dist.Dir()};
  std::string error;
  const std::optional<e2e::Span> span = e2e::MeasureSpan(
      command, {dest, dest + "\\app"},
      [&] {
        Prepare();
        return !HasFatalFailure();
      },
      3, &error);
  ASSERT_TRUE(span) << error;
  const Snapshot after = TakeSnapshot(dest);
  if (Uninstall()) {
    EXPECT_FALSE(e2e::DirExists(dest)) << "an uninstall leaves " << Names(e2e::ListFolder(dest));
  } else {
    ASSERT_EQ(after, suite.After(dist, Update())) << "a clean run: " << Described(after, suite.After(dist, Update()));
  }

  std::mt19937 random(mode.seed);
  std::uniform_real_distribution<double> moment(span->firstChange, span->end);
  int running = 0, undone = 0, finished = 0, untouched = 0;
  for (int kill = 1; kill <= mode.kills; ++kill) {
    const double at = moment(random);
    SCOPED_TRACE("kill " + std::to_string(kill) + " at " + std::to_string(static_cast<int>(at * 1000)) + " ms of " +
                 std::to_string(static_cast<int>(span->firstChange * 1000)) + " to " +
                 std::to_string(static_cast<int>(span->end * 1000)) + " ms");
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const e2e::Killed killed = e2e::KillAt(command, at, &error);
    ASSERT_TRUE(killed.started) << error;
    if (killed.running) ++running;

    if (Uninstall()) {
      // An uninstall removes: whatever it had removed stays removed, the rest is as installed.
      const Snapshot now = TakeSnapshot(dest);
      for (const auto& entry : now) {
        const auto was = before.find(entry.first);
        EXPECT_TRUE(was != before.end() && was->second == entry.second)
            << "after the kill: " << Described({entry}, was == before.end() ? Snapshot{} : Snapshot{*was});
      }
    } else {
      // What the kill left, taken up by a start that has nothing else to do: the installation is the old
      // one or the new one, whole, with nothing of the run left.
      ASSERT_TRUE(e2e::RemoveTree(log));
      EXPECT_EQ(e2e::RunUnattended(recoverOnly, Arguments(log)), kExitOk) << Joined(LogBody(log));
      const Snapshot now = TakeSnapshot(dest);
      EXPECT_TRUE(now == before || now == after)
          << "neither the old nor the new installation after the recovery:\nagainst the old one:\n"
          << Described(now, before) << "against the new one:\n"
          << Described(now, after) << "the recovery's log:\n"
          << Joined(LogBody(log));
      const std::vector<std::string> body = LogBody(log);
      const auto summary = std::find_if(body.begin(), body.end(), [](const std::string& line) {
        return e2e::StartsWith(line, "Undo interrupted setup in ") ||
               e2e::StartsWith(line, "Finish interrupted setup in ");
      });
      if (summary == body.end()) {
        ++untouched;
      } else {
        EXPECT_EQ(*summary, std::string(e2e::StartsWith(*summary, "Undo") ? "Undo" : "Finish") +
                                " interrupted setup in \"" + dest + "\" .. Ok");
        ++(e2e::StartsWith(*summary, "Undo") ? undone : finished);
      }
    }

    // The same command once more: the new installation whole (an uninstall: nothing left), exit 0.
    ASSERT_EQ(e2e::RunUnattended(dist, Arguments()), kExitOk);
    const Snapshot again = TakeSnapshot(dest);
    EXPECT_EQ(Names(e2e::RunLeftovers(again)), Names({}));
    EXPECT_TRUE(again == after) << "the run after the kill's recovery:\n" << Described(again, after);
    if (::testing::Test::HasFatalFailure()) return;
  }
  const std::string figures =
      std::to_string(mode.kills) + " kills from " + std::to_string(static_cast<int>(span->firstChange * 1000)) +
      " ms to the end of a run of " + std::to_string(static_cast<int>(span->end * 1000)) + " ms, " +
      std::to_string(running) + " while it ran; recoveries: " + std::to_string(undone) + " undone, " +
      std::to_string(finished) + " finished, " + std::to_string(untouched) + " nothing to do";
  RecordProperty("kills", figures);
  std::printf("[ figures  ] %s: %s\n", mode.name, figures.c_str());
}

INSTANTIATE_TEST_SUITE_P(AllOrNothing, Kills,
                         ::testing::Values(KillMode{"Install", "", 20, 20270102u},
                                           KillMode{"Update", "/UPDATE", 20, 20270103u},
                                           KillMode{"Uninstall", "/UNINSTALL", 20, 20270104u}),
                         [](const ::testing::TestParamInfo<KillMode>& info) { return std::string(info.param.name); });

// ---- A failure part-way -----------------------------------------------------------------------------------

// An Update of 2,000 files over an older installation of ten folders, with two folders and 56 files that the
// old one has not, whose 1,500th file item is a read-only file of the old installation, which the copy
// refuses to replace (a target that cannot be replaced: a file that is merely held open is replaced at the
// restart instead, below). The run stops there and puts everything back, as it tells line by line.
TEST(AllOrNothing, AnUpdateWhose1500thItemFailsPutsEveryFileBack) {
  constexpr int kFiles = 2000, kFailing = 1499;  // counted from 0
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick"), log = temp.Join("update.log");
  std::string ini = std::to_string(kFiles) + "\r\n";
  std::vector<std::string> made;  // "Create sub-dir" lines
  for (const std::string folder : {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "n0", "n1"}) {
    ini += "D " + folder + "\r\n";
    made.push_back("Create sub-dir \"" + dest + "\\" + folder + "\" .. Ok");
  }
  struct File {
    std::string path;
    bool fresh;  // the old installation has no such file
  };
  std::vector<File> files;
  for (int i = 0; i < kFiles; ++i) {
    const bool fresh = i % 36 == 7;
    files.push_back({fresh ? "n" + std::to_string(i / 36 % 2) + "\\new" + std::to_string(i) + ".dat"
                           : "f" + std::to_string(i % 10) + "\\file" + std::to_string(i) + ".dat",
                     fresh});
    ini += "1 " + files.back().path + "\r\n";
  }
  e2e::Distribution dist(ini);
  for (const File& file : files) {
    dist.AddFile(file.path, "new " + file.path);
    if (!file.fresh) {
      ASSERT_TRUE(e2e::WriteFile(dest + "\\" + file.path, "old " + file.path)) << file.path;
    }
  }
  const std::string locked = dest + "\\" + files[kFailing].path;
  ASSERT_FALSE(files[kFailing].fresh);
  ASSERT_TRUE(::SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY));
  const Snapshot before = TakeSnapshot(dest);
  ASSERT_EQ(std::count_if(files.begin(), files.begin() + kFailing, [](const File& f) { return f.fresh; }), 42);

  EXPECT_EQ(e2e::RunUnattended(dist, "/VERYSILENT /UPDATE /TASKS= /DIR=" + dest + " /LOG=" + log), kExitFailure);

  const Snapshot after = TakeSnapshot(dest);
  EXPECT_TRUE(after == before) << "what the failed Update left:\n" << Described(after, before);
  EXPECT_NE(::GetFileAttributesA(locked.c_str()) & FILE_ATTRIBUTE_READONLY, 0u) << "the read-only file is so no more";
  // Its items up to the one that fails, then the undo of each file it changed (the last first) and of the
  // folders it made, the summary, and nothing more of the manifest.
  std::vector<std::string> expected = made;
  for (int i = 0; i < kFailing; ++i) expected.push_back("copying file " + files[i].path + " .. Ok");
  expected.push_back("copying file " + files[kFailing].path + " .. Error");
  for (int i = kFailing - 1; i >= 0; --i) {
    expected.push_back((files[i].fresh ? "Remove file " : "Restore file ") + files[i].path + " .. Ok");
  }
  expected.push_back("Remove sub-dir \"" + dest + "\\n1\" .. Ok");
  expected.push_back("Remove sub-dir \"" + dest + "\\n0\" .. Ok");
  expected.push_back("Undo this setup in \"" + dest + "\" .. Ok");
  expected.push_back("Done");
  expected.insert(expected.end(), kWarningLines.begin(), kWarningLines.end());
  expected.push_back("Exit code: 1603");
  const std::vector<std::string> body = LogBody(log);
  EXPECT_TRUE(body == expected) << WhereTheyDiffer(body, expected);
}

// ---- A file in use ----------------------------------------------------------------------------------------

// Restarts the prefix as Wine restarts Windows, with every program left running: wineboot -r carries out
// what was asked for the restart, the renames of MOVEFILE_DELAY_UNTIL_REBOOT among them. Its exit code, or
// ~0u when it did not start or end.
DWORD RestartPrefix() {
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, sizeof system);
  e2e::SetupProcess wineboot;
  if (!wineboot.Start(std::string(system) + "\\wineboot.exe", "-r", system)) {
    ADD_FAILURE() << "wineboot -r: " << wineboot.Error();
    return ~0u;
  }
  DWORD code = ~0u;
  EXPECT_TRUE(wineboot.WaitForExit(e2e::kRunMs, &code)) << wineboot.Describe();
  return code;
}

// The installation's program runs while the Update comes: its file is held open as a running program's is
// (read, shared for reading only, never for deletion or renaming). The new bytes wait beside it, Windows is
// asked to put them in place when it restarts, and the run ends with 3010; after the restart the file holds
// them and nothing of the run is left.
TEST(AllOrNothing, AFileInUseIsReplacedWhenThePrefixRestarts) {
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick"), log = temp.Join("update.log");
  e2e::Distribution dist(std::string("2\r\n1 tarnwick.exe\r\n1 readme.txt\r\n"));
  dist.AddFile("tarnwick.exe", "new program");
  dist.AddFile("readme.txt", "new readme");
  ASSERT_TRUE(e2e::WriteFile(dest + "\\tarnwick.exe", "old program"));
  ASSERT_TRUE(e2e::WriteFile(dest + "\\readme.txt", "old readme"));
  platform::FileHandle running(::CreateFileA((dest + "\\tarnwick.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(running.Get(), INVALID_HANDLE_VALUE) << e2e::ErrorText(::GetLastError());

  EXPECT_EQ(e2e::RunUnattended(dist, "/VERYSILENT /UPDATE /TASKS= /DIR=" + dest + " /LOG=" + log), kExitRestartNeeded);
  EXPECT_EQ(LogBody(log),
            (std::vector<std::string>{"copying file tarnwick.exe .. Ok", "Replace at restart tarnwick.exe .. Ok",
                                      "copying file readme.txt .. Ok", "Done", "Exit code: 3010"}));
  Snapshot waiting = TakeSnapshot(dest);
  const std::vector<std::string> left = e2e::RunLeftovers(waiting);
  ASSERT_EQ(left.size(), 1u) << "one temporary waits for the restart, and no journal: " << Names(left);
  EXPECT_EQ(waiting[left[0]], "new program") << left[0];
  EXPECT_EQ(waiting.erase(left[0]), 1u);
  EXPECT_EQ(waiting, (Snapshot{{"tarnwick.exe", "old program"}, {"readme.txt", "new readme"}}))
      << "the program keeps its old bytes until the restart: " << Described(waiting, {});

  running.Reset();
  ASSERT_EQ(RestartPrefix(), 0u);
  const Snapshot restarted = TakeSnapshot(dest);
  EXPECT_EQ(restarted, (Snapshot{{"tarnwick.exe", "new program"}, {"readme.txt", "new readme"}}))
      << "after the restart:\n"
      << Described(restarted, {{"tarnwick.exe", "new program"}, {"readme.txt", "new readme"}});
}

// ---- A recovery that cannot finish ------------------------------------------------------------------------

// An Update killed while it copies its large file, after it replaced one file and created another; then the
// created file is held open without delete sharing (a user opened it, a scanner reads it). The next start
// cannot undo the killed run: it puts back what it can, says so, keeps the journal and does nothing else
// (1603). Once the file is let go, the start after that finishes the undo and carries out its own run.
TEST(AllOrNothing, ARecoveryThatCannotFinishKeepsItsJournalAndDoesNothingElse) {
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick"), log = temp.Join("update.log");
  e2e::Distribution dist(std::string("3\r\n1 a.txt\r\n1 doc\\n.txt\r\n1 big.dat\r\n"));
  dist.AddFile("a.txt", "new a");
  dist.AddFile("doc\\n.txt", "new n");
  ASSERT_NO_FATAL_FAILURE(e2e::MakeLargeFile(dist.Dir() + "big.dat"));
  ASSERT_TRUE(e2e::WriteFile(dest + "\\a.txt", "old a"));
  const Snapshot before = TakeSnapshot(dest);
  const std::string arguments = "/VERYSILENT /UPDATE /TASKS= /DIR=" + dest + " /LOG=" + log;

  {
    e2e::SetupProcess killed;
    ASSERT_TRUE(killed.Start(dist.SetupExe(), arguments, dist.Dir())) << killed.Error();
    // Looked at every millisecond: the copy runs on meanwhile.
    const std::string big = dest + "\\big.dat";
    for (const double until = Seconds() + e2e::kRunMs / 1000.0;
         !e2e::FileExists(big) && killed.IsRunning() && Seconds() < until;) {
      ::Sleep(1);
    }
    ASSERT_TRUE(e2e::FileExists(big) && killed.IsRunning()) << "the large copy was not caught: " << killed.Describe();
    killed.Terminate();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !killed.IsRunning(); }, 5000)) << killed.Describe();
    // The cut copy stays under its name: the journal names it, and the next start removes it.
    EXPECT_TRUE(e2e::FileExists(big));
  }
  ASSERT_TRUE(e2e::FileExists(dest + "\\" + core::kJournalName)) << Names(e2e::ListFolder(dest));
  ASSERT_EQ(e2e::ReadFile(dest + "\\doc\\n.txt").value_or("<missing>"), "new n");
  platform::FileHandle held(::CreateFileA((dest + "\\doc\\n.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(held.Get(), INVALID_HANDLE_VALUE) << e2e::ErrorText(::GetLastError());

  EXPECT_EQ(e2e::RunUnattended(dist, arguments), kExitFailure);
  EXPECT_EQ(LogBody(log), (std::vector<std::string>{"Remove file big.dat .. Ok", "Remove file doc\\n.txt .. Error",
                                                    "Restore file a.txt .. Ok",
                                                    "Undo interrupted setup in \"" + dest + "\" .. Error", "Done"} +
                           kWarningLines + std::vector<std::string>{"Exit code: 1603"}));
  // The old file is back, the held one stays as the killed run made it, the journal stays for the next
  // start, and nothing of this start's own run was done.
  Snapshot stopped = TakeSnapshot(dest);
  EXPECT_EQ(stopped.erase(core::kJournalName), 1u) << "the journal is gone: " << Described(stopped, before);
  Snapshot expected = before;
  expected["doc"] = e2e::kSnapshotFolder;
  expected["doc\\n.txt"] = "new n";
  EXPECT_TRUE(stopped == expected) << Described(stopped, expected);

  held.Reset();
  EXPECT_EQ(e2e::RunUnattended(dist, arguments), kExitOk);
  EXPECT_EQ(LogBody(log), (std::vector<std::string>{
                              "Remove file doc\\n.txt .. Ok", "Remove sub-dir \"" + dest + "\\doc\" .. Ok",
                              "Undo interrupted setup in \"" + dest + "\" .. Ok", "copying file a.txt .. Ok",
                              "copying file doc\\n.txt .. Ok", "copying file big.dat .. Ok", "Done", "Exit code: 0"}));
  const Snapshot done = TakeSnapshot(dest);
  const Snapshot whole{{"a.txt", "new a"},
                       {"doc", e2e::kSnapshotFolder},
                       {"doc\\n.txt", "new n"},
                       {"big.dat", e2e::SnapshotOf(dist.Dir() + "big.dat")}};
  EXPECT_TRUE(done == whole) << Described(done, whole);
}

}  // namespace
