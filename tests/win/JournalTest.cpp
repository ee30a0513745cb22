// A run's journal in use: an all-or-nothing run that fails undoes everything it did, a run interrupted at
// any step of a file is undone (or finished) by the next start's recovery, a file in use waits for the
// restart, and a recovery that cannot finish keeps its journal.
#include "run/Journal.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "core/Journal.h"
#include "run/InstallRun.h"
#include "tests/support/Driver.h"
#include "tests/win/RunTestSupport.h"

using core::RunMode;
using run::InstallRun;

namespace {

using testsupport::Join;
using testsupport::RecordingSink;

// Every file below folder as "relative=bytes", and every folder as "relative\", sorted: the whole state.
void Collect(const std::string& root, const std::string& relative, std::vector<std::string>* out) {
  const std::string folder = relative.empty() ? root : root + "\\" + relative;
  for (const std::string& name : e2e::ListFolder(folder)) {
    const std::string path = relative.empty() ? name : relative + "\\" + name;
    if (e2e::DirExists(root + "\\" + path)) {
      out->push_back(path + "\\");
      Collect(root, path, out);
    } else {
      out->push_back(path + "=" + e2e::ReadFile(root + "\\" + path).value_or("<unreadable>"));
    }
  }
}
std::vector<std::string> Tree(const std::string& root) {
  std::vector<std::string> all;
  if (e2e::DirExists(root)) Collect(root, "", &all);
  std::sort(all.begin(), all.end());
  return all;
}

// What a run may leave behind: its temporaries and its journal, as Tree() shows them.
std::vector<std::string> Leftovers(const std::string& root) {
  std::vector<std::string> left;
  for (const std::string& entry : Tree(root)) {
    const std::string path = entry.substr(0, entry.find('='));
    const std::size_t slash = path.find_last_of('\\');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.compare(0, 3, "tws") == 0 || name == core::kJournalName) left.push_back(entry);
  }
  return left;
}

bool HasLine(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

class JournalTest : public ::testing::Test {
 protected:
  std::string Src() const { return source.Path() + "\\"; }
  std::string Dest(const std::string& relative = "") const {
    return relative.empty() ? root : root + "\\" + relative;
  }
  void Payload(const std::string& path, const std::string& bytes) { ASSERT_TRUE(e2e::WriteFile(source.Join(path), bytes)); }
  void Existing(const std::string& path, const std::string& bytes) { ASSERT_TRUE(e2e::WriteFile(Dest(path), bytes)); }
  void Manifest(const std::string& bytes) { ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), bytes)); }

  bool Run(RunMode mode, InstallRun::Failures failures, const InstallRun::BeforeKeeping& before = nullptr) {
    sink.log.clear();
    manifest = run::SetupManifest::Read(Src());
    InstallRun run(Src(), testsupport::CheckedDestination(Dest(), mode), mode, *manifest, failures);
    const bool whole = run.Execute(sink, before);
    restart = run.RestartNeeded();
    return whole;
  }
  run::Recovery Recover() {
    sink.log.clear();
    return run::Recover(testsupport::CheckedDestination(Dest()), sink);
  }
  // A journal as a run left it, with these lines after its header.
  void Journal(const std::string& lines) {
    ASSERT_TRUE(e2e::WriteFile(Dest(core::kJournalName), std::string(core::kJournalHeader) + "\r\n" + lines));
  }

  e2e::TempDir source, target;
  const std::string root = target.Join("Tarnwick");  // made by the test, or left for the run to make
  std::optional<run::SetupManifest> manifest;
  RecordingSink sink;
  bool restart = false;
};

// An unattended run that fails part-way leaves the installation as it found it: new files and folders
// gone, replaced files' old bytes back (read-only new ones too), the user's own files untouched, and the
// log tells each undo before "Done".
TEST_F(JournalTest, AnAllOrNothingRunThatFailsUndoesEverythingItDid) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest("doc")));
  Existing("tarnwick.exe", "old program");
  Existing("doc\\index.htm", "old help");
  Existing("notes.txt", "the user's own");
  Payload("tarnwick.exe", "new program");
  Payload("doc\\index.htm", "new help");
  Payload("data\\sub\\hosts.txt", "hosts");
  Payload("readonly.dat", "read-only");
  ASSERT_TRUE(::SetFileAttributesA(source.Join("readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  Payload("after.txt", "never copied");
  Manifest("6\r\nD data\\sub\r\n1 tarnwick.exe\r\n1 doc\\index.htm\r\n0 data\\sub\\hosts.txt\r\n1 readonly.dat\r\n"
           "1 missing.txt\r\n1 after.txt\r\n");
  const std::vector<std::string> before = Tree(Dest());

  EXPECT_FALSE(Run(RunMode::Update, InstallRun::Failures::AllOrNothing));

  EXPECT_EQ(Tree(Dest()), before) << Join(sink.log);
  const std::string d = Dest() + "\\";
  EXPECT_TRUE(HasLine(sink.log, "copying file missing.txt .. Error")) << Join(sink.log);
  EXPECT_FALSE(HasLine(sink.log, "copying file after.txt .. Ok")) << "the run stops at its first failure";
  for (const char* line : {"Restore file tarnwick.exe .. Ok", "Restore file doc\\index.htm .. Ok",
                                  "Remove file data\\sub\\hosts.txt .. Ok", "Remove file readonly.dat .. Ok"}) {
    EXPECT_TRUE(HasLine(sink.log, line)) << line << "\n" << Join(sink.log);
  }
  EXPECT_TRUE(HasLine(sink.log, "Remove sub-dir \"" + d + "data\\sub\" .. Ok")) << Join(sink.log);
  EXPECT_TRUE(HasLine(sink.log, "Remove sub-dir \"" + d + "data\" .. Ok")) << Join(sink.log);
  ASSERT_GE(sink.log.size(), 2u);
  EXPECT_EQ(sink.log[sink.log.size() - 2], "Undo this setup in \"" + Dest() + "\" .. Ok");
  EXPECT_EQ(sink.log.back(), "Done");
}

TEST_F(JournalTest, ADestinationTheFailedRunMadeGoesWithIt) {
  Payload("a.txt", "a");
  Manifest("2\r\n1 a.txt\r\n1 missing.txt\r\n");
  EXPECT_FALSE(Run(RunMode::Install, InstallRun::Failures::AllOrNothing));
  EXPECT_FALSE(e2e::DirExists(Dest())) << Join(sink.log);
  EXPECT_TRUE(HasLine(sink.log, "Remove sub-dir \"" + Dest() + "\" .. Ok")) << Join(sink.log);
}

// What follows the items (the completion tasks) is part of the run: when it fails, the run is undone.
TEST_F(JournalTest, AFailureAfterTheItemsUndoesTheRunToo) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest()));
  Existing("a.txt", "old a");
  Payload("a.txt", "new a");
  Payload("b.txt", "new b");
  Manifest("2\r\n1 a.txt\r\n1 b.txt\r\n");
  int asked = 0;
  const std::vector<std::string> before = Tree(Dest());
  EXPECT_FALSE(Run(RunMode::Update, InstallRun::Failures::AllOrNothing, [&](run::RunSink&) {
    ++asked;
    EXPECT_EQ(e2e::ReadFile(Dest("b.txt")).value_or(""), "new b") << "asked once every item is in place";
    return false;
  }));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Tree(Dest()), before) << Join(sink.log);

  // And when it succeeds, the new installation is whole and nothing of the run is left.
  EXPECT_TRUE(Run(RunMode::Update, InstallRun::Failures::AllOrNothing, [](run::RunSink&) { return true; }));
  EXPECT_EQ(Tree(Dest()), (std::vector<std::string>{"a.txt=new a", "b.txt=new b"})) << Join(sink.log);
  EXPECT_FALSE(restart);
}

// The window keeps its way: a failed item is told and the run goes on; what it did stays, and nothing of
// the journal or the old bytes is left once it ends.
TEST_F(JournalTest, TheWindowsRunGoesOnAndLeavesNothingOfItsOwn) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest()));
  Existing("a.txt", "old a");
  Payload("a.txt", "new a");
  Payload("c.txt", "new c");
  Manifest("3\r\n1 a.txt\r\n1 missing.txt\r\n1 c.txt\r\n");
  EXPECT_FALSE(Run(RunMode::Update, InstallRun::Failures::Window));
  EXPECT_EQ(Tree(Dest()), (std::vector<std::string>{"a.txt=new a", "c.txt=new c"})) << Join(sink.log);
  EXPECT_EQ(Join(sink.log), Join({"copying file a.txt .. Ok", "copying file missing.txt .. Error",
                                  "copying file c.txt .. Ok", "Done"}));
}

// A file named twice: the second copy replaces the first, and the undo brings back what was there before
// either, not the run's own first copy.
TEST_F(JournalTest, AFileNamedTwiceIsUndoneToWhatWasThereBefore) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest()));
  Existing("twice.txt", "before the run");
  Payload("twice.txt", "the run's");
  Payload("new.txt", "new");
  Manifest("4\r\n1 twice.txt\r\n1 new.txt\r\n1 new.txt\r\n1 twice.txt\r\n1 missing.txt\r\n");
  EXPECT_FALSE(Run(RunMode::Install, InstallRun::Failures::AllOrNothing));
  EXPECT_EQ(Tree(Dest()), (std::vector<std::string>{"twice.txt=before the run"})) << Join(sink.log);
}

TEST_F(JournalTest, NoItemCanBeTheJournal) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest()));
  Payload(core::kJournalName, "not a journal");
  Manifest(std::string("1\r\n1 ") + core::kJournalName + "\r\n");
  EXPECT_FALSE(Run(RunMode::Install, InstallRun::Failures::Window));
  EXPECT_EQ(Join(sink.log), Join({std::string("copying file ") + core::kJournalName + " .. Error", "Done"}));
  EXPECT_TRUE(Tree(Dest()).empty());
}

// ---- Recovery at the next start, after a kill at each step of a run

const char kAside[] = "tws00000000000000a1.tmp";
const char kTemp[] = "tws00000000000000b2.tmp";

struct Interrupted {
  const char* name;
  std::string journal;                        // after the header
  std::map<std::string, std::string> files;   // as the kill left them
  std::vector<std::string> after;             // Tree() once recovered
};

void PrintTo(const Interrupted& kill, std::ostream* out) { *out << kill.name; }

class Kill : public JournalTest, public ::testing::WithParamInterface<Interrupted> {};

TEST_P(Kill, TheNextStartLeavesEveryFileWholeAndNothingOfTheRun) {
  const Interrupted& kill = GetParam();
  ASSERT_TRUE(e2e::CreateDirectories(Dest("doc")));
  for (const auto& [path, bytes] : kill.files) Existing(path, bytes);
  Journal(kill.journal);

  EXPECT_EQ(Recover(), run::Recovery::Done) << Join(sink.log);
  EXPECT_EQ(Tree(Dest()), kill.after) << Join(sink.log);
  EXPECT_TRUE(Leftovers(Dest()).empty());
  ASSERT_FALSE(sink.log.empty());
  const bool committed = kill.journal.find("C\r\n") != std::string::npos;
  EXPECT_EQ(sink.log.back(), std::string(committed ? "Finish" : "Undo") + " interrupted setup in \"" + Dest() + "\" .. Ok");

  // Once recovered there is nothing left to recover.
  EXPECT_EQ(Recover(), run::Recovery::None);
  EXPECT_TRUE(sink.log.empty());
}

const std::string R = std::string("R doc\\a.txt\t") + kAside + "\t" + kTemp + "\r\n";
const std::string NewFile = "N doc\\b.txt\r\n";
// clang-format off
const Interrupted kKills[] = {
    {"BeforeAnything", "F doc\\new\r\nN doc\\b.txt\r\n", {{"doc\\a.txt", "old"}}, {"doc\\", "doc\\a.txt=old"}},
    {"NewFileHalfWritten", "N doc\\b.txt\r\n", {{"doc\\a.txt", "old"}, {"doc\\b.txt", ""}}, {"doc\\", "doc\\a.txt=old"}},
    {"NewFolderMadeWithAFileInIt", "F doc\\new\r\nN doc\\new\\c.txt\r\n", {{"doc\\new\\c.txt", "new c"}}, {"doc\\"}},
    {"NewFolderTheUserFilledMeanwhile", "F doc\\new\r\n", {{"doc\\new\\mine.txt", "mine"}},
     {"doc\\", "doc\\new\\", "doc\\new\\mine.txt=mine"}},
    {"TemporaryHalfWritten", R, {{"doc\\a.txt", "old"}, {std::string("doc\\") + kTemp, "ne"}}, {"doc\\", "doc\\a.txt=old"}},
    {"OldAsideNewNotYetInPlace", R, {{std::string("doc\\") + kAside, "old"}, {std::string("doc\\") + kTemp, "new"}},
     {"doc\\", "doc\\a.txt=old"}},
    {"NewInPlaceOldAside", R, {{"doc\\a.txt", "new"}, {std::string("doc\\") + kAside, "old"}}, {"doc\\", "doc\\a.txt=old"}},
    {"LastLineCutShort", NewFile + "R doc\\a.txt\ttws000", {{"doc\\a.txt", "old"}, {"doc\\b.txt", "new b"}},
     {"doc\\", "doc\\a.txt=old"}},
    {"CommittedOldStillAside", R + NewFile + "C\r\n",
     {{"doc\\a.txt", "new"}, {std::string("doc\\") + kAside, "old"}, {"doc\\b.txt", "new b"}},
     {"doc\\", "doc\\a.txt=new", "doc\\b.txt=new b"}},
    {"CommittedAndPartlyCleared", R + "C\r\n", {{"doc\\a.txt", "new"}}, {"doc\\", "doc\\a.txt=new"}},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Moments, Kill, ::testing::ValuesIn(kKills),
                         [](const ::testing::TestParamInfo<Interrupted>& info) { return std::string(info.param.name); });

// Killed between making its journal and writing its first line, a run leaves the journal empty (a power loss
// may leave that line cut short): it had recorded and changed nothing. The next start removes it, and the
// all-or-nothing run after it can write its own; left there, it would make every such run fail. A file of
// that name with other text is somebody's own, and stays.
TEST_F(JournalTest, AJournalLeftEmptyGoesAndTheNextRunWritesItsOwn) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest()));
  Payload("a.txt", "new");
  Manifest("1\r\n1 a.txt\r\n");
  for (const std::string& cut : {std::string(), std::string(core::kJournalHeader).substr(0, 9)}) {
    SCOPED_TRACE("journal \"" + cut + "\"");
    Existing("a.txt", "old");
    ASSERT_TRUE(e2e::WriteFile(Dest(core::kJournalName), cut));
    EXPECT_EQ(Recover(), run::Recovery::Done) << Join(sink.log);
    EXPECT_TRUE(sink.log.empty()) << Join(sink.log);
    EXPECT_EQ(Tree(Dest()), (std::vector<std::string>{"a.txt=old"}));
    EXPECT_TRUE(Run(RunMode::Update, InstallRun::Failures::AllOrNothing)) << Join(sink.log);
    EXPECT_EQ(Tree(Dest()), (std::vector<std::string>{"a.txt=new"})) << Join(sink.log);
  }
  ASSERT_TRUE(e2e::WriteFile(Dest(core::kJournalName), "my notes"));
  EXPECT_EQ(Recover(), run::Recovery::None);
  EXPECT_EQ(e2e::ReadFile(Dest(core::kJournalName)).value_or("<gone>"), "my notes");
}

// A file of the interrupted run that another program holds open cannot be undone yet: the journal stays,
// the start fails before it changes anything else, and the next start finishes the undo.
TEST_F(JournalTest, ARecoveryThatCannotFinishKeepsItsJournalForTheNextStart) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest()));
  Existing("held.txt", "new, held open");
  Existing("other.txt", "new");
  Journal("N held.txt\r\nN other.txt\r\n");
  {
    const platform::FileHandle held(::CreateFileA(Dest("held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.Valid());
    EXPECT_EQ(Recover(), run::Recovery::Unfinished);
    EXPECT_TRUE(HasLine(sink.log, "Remove file held.txt .. Error")) << Join(sink.log);
    EXPECT_EQ(sink.log.back(), "Undo interrupted setup in \"" + Dest() + "\" .. Error");
    EXPECT_TRUE(e2e::FileExists(Dest(core::kJournalName)));
  }
  EXPECT_EQ(Recover(), run::Recovery::Done) << Join(sink.log);
  EXPECT_TRUE(Tree(Dest()).empty()) << Join(sink.log);
}

// A journal somebody else wrote can do no more than they could: nothing outside the destination moves.
TEST_F(JournalTest, AJournalCannotReachOutsideTheDestination) {
  ASSERT_TRUE(e2e::CreateDirectories(Dest()));
  const std::string outside = target.Join("outside.txt");
  ASSERT_TRUE(e2e::WriteFile(outside, "someone else's"));
  Journal("N ..\\outside.txt\r\nN " + outside + "\r\nF ..\r\nN mine.txt\r\n");
  Existing("mine.txt", "new");
  EXPECT_EQ(Recover(), run::Recovery::Done) << Join(sink.log);
  EXPECT_EQ(e2e::ReadFile(outside).value_or("<gone>"), "someone else's");
  EXPECT_TRUE(Tree(Dest()).empty()) << Join(sink.log);
}

// ---- Files in use

class InUse : public JournalTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::CreateDirectories(Dest()));
    Existing("busy.dll", "old busy");
    Payload("busy.dll", "new busy");
    Payload("free.txt", "new free");
    Manifest("2\r\n1 busy.dll\r\n1 free.txt\r\n");
    // Held as a running program holds its file: read, never shared for deletion or renaming.
    busy.Reset(::CreateFileA(Dest("busy.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(busy.Valid());
  }
  void TearDown() override { busy.Reset(); }
  // The renames the system carries out when it restarts, as pairs of names, those of this test's
  // destination only (tests may run side by side in one prefix).
  std::vector<std::string> Pending() const {
    std::vector<char> data(64 * 1024);
    DWORD size = static_cast<DWORD>(data.size());
    if (::RegGetValueA(HKEY_LOCAL_MACHINE, kSessionManager, kPending, RRF_RT_REG_MULTI_SZ, nullptr, data.data(),
                       &size) != ERROR_SUCCESS) {
      return {};
    }
    std::vector<std::string> names;
    for (const char* at = data.data(); at < data.data() + size && *at;) {
      names.emplace_back(at);
      at += names.back().size() + 1;
    }
    std::vector<std::string> ours;
    for (std::size_t i = 0; i + 1 < names.size(); i += 2) {
      if (names[i].find(Dest()) == std::string::npos) continue;
      ours.push_back(names[i]);
      ours.push_back(names[i + 1]);
    }
    return ours;
  }
  static constexpr const char* kSessionManager = "SYSTEM\\CurrentControlSet\\Control\\Session Manager";
  static constexpr const char* kPending = "PendingFileRenameOperations";
  platform::FileHandle busy;
};

TEST_F(InUse, UnattendedTheNewBytesWaitBesideItForTheRestart) {
  EXPECT_TRUE(Run(RunMode::Update, InstallRun::Failures::AllOrNothing));
  EXPECT_TRUE(restart);
  EXPECT_EQ(Join(sink.log), Join({"copying file busy.dll .. Ok", "Replace at restart busy.dll .. Ok",
                                  "copying file free.txt .. Ok", "Done"}));
  EXPECT_EQ(e2e::ReadFile(Dest("busy.dll")).value_or(""), "old busy") << "the old file is left alone until then";
  EXPECT_EQ(e2e::ReadFile(Dest("free.txt")).value_or(""), "new free");
  // One temporary waits, named in the system's list of renames, and the journal is gone.
  const std::vector<std::string> left = Leftovers(Dest());
  ASSERT_EQ(left.size(), 1u) << Join(left);
  EXPECT_EQ(left[0].substr(left[0].find('=') + 1), "new busy");
  const std::vector<std::string> pending = Pending();
  ASSERT_GE(pending.size(), 2u);
  const std::string temp = left[0].substr(0, left[0].find('='));
  EXPECT_NE(pending[pending.size() - 2].find(temp), std::string::npos) << Join(pending);
  EXPECT_NE(pending.back().find("busy.dll"), std::string::npos) << Join(pending);
}

TEST_F(InUse, InTheWindowItIsAnErrorAndTheOldFileStays) {
  EXPECT_FALSE(Run(RunMode::Update, InstallRun::Failures::Window));
  EXPECT_EQ(Join(sink.log), Join({"copying file busy.dll .. Error", "copying file free.txt .. Ok", "Done"}));
  EXPECT_EQ(e2e::ReadFile(Dest("busy.dll")).value_or(""), "old busy");
  EXPECT_TRUE(Leftovers(Dest()).empty());
  EXPECT_TRUE(Pending().empty());
}

}  // namespace
