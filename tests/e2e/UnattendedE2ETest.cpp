// Starts of the real setup.exe with command-line switches: /SILENT and /VERYSILENT runs that need no
// user, their exit codes and log file, the tasks after a run, refused command lines, a second setup while
// one is running, the help box, and what the switches change in an interactive start.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "run/SetupLock.h"
#include "tests/support/Driver.h"
#include "tests/e2e/Session.h"
#include "tests/win/ShellTestSupport.h"

namespace {

// GoogleTest takes over the object made with new and deletes it itself, so nothing here may. The
// variable has no reader: it is there so that the registration runs while globals are set up,
// before the tests start.
const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

const char kLastRunKey[] = "Software\\Velmor\\Tarnwick";
const char kAnotherSetup[] = "Another Tarnwick setup is running. Wait until it has finished, then try again.";
const char kMarkUnusable[] =
    "Setup cannot make sure that no other Tarnwick setup is running: the mark it holds while it runs cannot be made. "
    "Nothing was changed.";

// The program, its two help pages (where the group's shortcuts point) and a settings file that Update keeps.
const char kManifest[] =
    "4 files\r\nD doc\\English\r\nD doc\\Russian\r\n1 tarnwick.exe\r\n1 doc\\English\\index.htm\r\n"
    "1 doc\\Russian\\index.htm\r\n0 tarnwick.cfg\r\n";

using e2e::LogHeader;
using e2e::Names;
using e2e::Place;
using e2e::Seen;
using e2e::Shown;

// The run's lines over kManifest, as the window's log shows them, "Done" included.
std::vector<std::string> RunLines(const std::string& dest, bool keepsSettings) {
  // dest must end with a backslash, because "doc" is appended directly: "C:\T\" gives
  // "C:\T\doc\English". The lines follow kManifest's order, folders first, so a change to the
  // manifest has to be made here too. keepsSettings changes only the tarnwick.cfg line, the one
  // entry the manifest marks with 0.
  return {"Create sub-dir \"" + dest + "doc\\English\" .. Ok",
          "Create sub-dir \"" + dest + "doc\\Russian\" .. Ok",
          "copying file tarnwick.exe .. Ok",
          "copying file doc\\English\\index.htm .. Ok",
          "copying file doc\\Russian\\index.htm .. Ok",
          std::string("copying file tarnwick.cfg .. ") + (keepsSettings ? "Skip" : "Ok"),
          "Done"};
}

// One installer start: a distribution, a temporary folder for the destination (not there before the run)
// and the log file, and the process. The process goes first when the case ends, then its folders; a
// program the run started may still be closing, so the folder is given a moment.
class Case {
 public:
  // The files are added only for kManifest itself. With any other manifest the distribution starts
  // without them, and the test adds what it needs or leaves a file out on purpose, as with
  // missing.dat. std::nullopt stands for a distribution without a manifest.
  explicit Case(const std::optional<std::string>& ini = std::string(kManifest)) : dist(ini) {
    if (ini && *ini == kManifest) {
      dist.AddFile("tarnwick.exe", e2e::MarkerProgram());
      dist.AddFile("doc\\English\\index.htm", "<html>English</html>");
      dist.AddFile("doc\\Russian\\index.htm", "<html>Russian</html>");
      dist.AddFile("tarnwick.cfg", "defaults");
    }
  }
  // Windows does not delete the file of a running program, nor files held open without delete
  // sharing, so setup.exe is ended before its folder is removed. Removal is tried again for up to
  // 5 seconds; the result is not checked, so a folder that stays behind does not fail the test.
  ~Case() {
    process.Terminate();
    e2e::WaitUntil([this] { return e2e::RemoveTree(temp.Path()); }, 5000);
  }
  Case(const Case&) = delete;
  Case& operator=(const Case&) = delete;

  // Starts setup.exe with these arguments, in the distribution unless another working folder is given.
  bool Start(const std::string& arguments, const std::string& workingDir = std::string()) {
    // Kept for HeaderFor, which expects the log's "Command line: ..." line to show exactly this
    // text: the quoted path of setup.exe, a blank, then the arguments as given.
    commandLine = "\"" + dist.SetupExe() + "\" " + arguments;
    return process.Start(dist.SetupExe(), arguments, workingDir.empty() ? dist.Dir() : workingDir);
  }
  // A failed start comes back as a Seen whose end reads "not started: ..." and not as a fatal
  // failure. The caller's comparison with "exit code N" then fails and shows the reason.
  Seen Run(const std::string& arguments, Shown shown, const std::string& workingDir = std::string()) {
    if (!Start(arguments, workingDir)) {
      Seen seen;
      seen.end = "not started: " + process.Error();
      return seen;
    }
    return e2e::Watch(process, shown);
  }

  // Call it after Start or Run, as commandLine is empty until then. The destination is passed in
  // because it need not be dest: some tests install into another folder below temp, and refused
  // command lines have none to compare.
  LogHeader HeaderFor(const std::string& destination, const std::string& mode) const {
    return LogHeader{dist.SetupExe(), destination, mode, commandLine};
  }

  // A file that cannot be read yields "<missing>", so a comparison with the expected content fails
  // with a readable text and no empty optional is dereferenced.
  std::string Installed(const std::string& path) const {
    return e2e::ReadFile(e2e::WithBackslash(dest) + path).value_or("<missing>");
  }
  // kManifest's files installed in full, and nothing else.
  void ExpectTree(const std::string& settings) const {
    EXPECT_EQ(Names(e2e::ListFolder(dest)), Names({"doc", "tarnwick.cfg", "tarnwick.exe"})) << dest;
    EXPECT_EQ(Names(e2e::ListFolder(dest + "\\doc")), Names({"English", "Russian"}));
    // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both programs' bytes into the test
    // output when they differ.
    EXPECT_TRUE(Installed("tarnwick.exe") == e2e::MarkerProgram()) << "tarnwick.exe is not the distribution's";
    EXPECT_EQ(Installed("doc\\English\\index.htm"), "<html>English</html>");
    EXPECT_EQ(Installed("doc\\Russian\\index.htm"), "<html>Russian</html>");
    EXPECT_EQ(Installed("tarnwick.cfg"), settings);
  }

  // The order of these members matters. dest and logFile are built from temp and so must come
  // after it; process comes last because members are destroyed in reverse order, which lets it go
  // before the folders it works in.
  e2e::Distribution dist;
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick");
  const std::string logFile = temp.Join("setup.log");
  std::string commandLine;
  e2e::SetupProcess process;
};

class UnattendedTest : public ::testing::Test {
 protected:
  // A fatal failure in here keeps GoogleTest from running the test's body, so no installer is
  // started when the shortcut folders are unknown or cannot be told apart. TearDown still runs.
  void SetUp() override {
    ASSERT_TRUE(e2e::DeleteUserKey(kLastRunKey));
    for (Place place : {Place::User, Place::AllUsers}) {
      const e2e::ShortcutFolders folders = e2e::FoldersOf(place);
      ASSERT_FALSE(folders.desktop.empty() || folders.programs.empty()) << "a shortcut folder is not known";
    }
    // If the user's and the common folder were the same, a shortcut made for one place would also
    // be found in the other, and ExpectShortcuts could not tell a normal run from an /ALLUSERS
    // one.
    ASSERT_NE(e2e::FoldersOf(Place::User).desktop, e2e::FoldersOf(Place::AllUsers).desktop);
    ASSERT_NE(e2e::FoldersOf(Place::User).programs, e2e::FoldersOf(Place::AllUsers).programs);
    e2e::RemoveShortcuts();
  }
  // Runs also after a test that an ASSERT ended early, so its shortcuts and registry value do not
  // reach the next test.
  void TearDown() override {
    e2e::RemoveShortcuts();
    e2e::DeleteUserKey(kLastRunKey);
  }

  // Starts an unattended install of one large file and holds it in the middle of its copy, the moment
  // the copy shows in the destination: it is then running, and stays so until `hold` lets go.
  void StartHeldInstall(Case& first, std::optional<e2e::Frozen>& hold) {
    ASSERT_NO_FATAL_FAILURE(e2e::MakeLargeFile(first.dist.Dir() + "big.dat"));
    ASSERT_TRUE(first.Start("/VERYSILENT /DIR=" + first.dest + " /TASKS=")) << first.process.Error();
    // Looked at every millisecond: the copy runs on meanwhile.
    const auto started = [&] { return e2e::DirExists(first.dest) && !e2e::ListFolder(first.dest).empty(); };
    for (const ULONGLONG deadline = ::GetTickCount64() + e2e::kRunMs;
         !started() && first.process.IsRunning() && ::GetTickCount64() < deadline;) {
      const auto windows = e2e::TopLevelWindows(first.process.Id());
      ASSERT_TRUE(std::none_of(windows.begin(), windows.end(), [](HWND w) { return ::IsWindowVisible(w) != 0; }))
          << "the /VERYSILENT install shows a window:\n" << e2e::DescribeWindows(first.process.Id());
      ::Sleep(1);
    }
    ASSERT_TRUE(started()) << "the unattended install never began copying: " << first.process.Describe();
    hold.emplace(first.process.Id());
    ASSERT_TRUE(hold->Holds()) << "cannot hold the first installer's threads";
    ASSERT_TRUE(first.process.IsRunning())
        << "the first run ended before it could be held: " << first.process.Describe();
  }

  void ExpectHeldInstallEndsClean(Case& first, std::optional<e2e::Frozen>& hold) {
    hold.reset();
    DWORD code = 0;
    ASSERT_TRUE(first.process.WaitForExit(2 * e2e::kRunMs, &code)) << first.process.Describe();
    EXPECT_EQ(code, 0u) << "the first install's exit code";
    EXPECT_EQ(e2e::FileSize(first.dest + "\\big.dat"), e2e::kLongCopySize) << "the first install's copy";
  }
};

// ---- Unattended runs --------------------------------------------------------------------------------------

TEST_F(UnattendedTest, VerySilentInstallsWithoutAnyWindowAndWritesTheLogFile) {
  Case c;
  // Without /TASKS this run also makes the user's desktop shortcut and program group; TearDown
  // removes them.
  const Seen seen = c.Run("/VERYSILENT /DIR=" + c.dest + " /LOG=" + c.logFile, Shown::Nothing);
  EXPECT_EQ(seen.end, "exit code 0") << seen.Describe();
  e2e::ExpectNoQuestions(seen, Shown::Nothing);
  c.ExpectTree("defaults");
  // /DIR is given without a trailing backslash, while the log shows the destination with one, so
  // the header and the expected lines are built from d and not from c.dest.
  const std::string d = c.dest + "\\";
  EXPECT_EQ(e2e::CheckLogFile(c.logFile, c.HeaderFor(d, "Install"), 0), RunLines(d, false));
}

TEST_F(UnattendedTest, SilentShowsTheRunInTheMainWindowAndEndsByItself) {
  Case c;
  const Seen seen = c.Run("/SILENT /DIR=" + c.dest + " /LOG=" + c.logFile, Shown::MainWindow);
  EXPECT_EQ(seen.end, "exit code 0") << seen.Describe();
  const std::string d = c.dest + "\\";
  EXPECT_TRUE(seen.logShown) << "the run's log never showed in the main window: " << seen.Describe();
  // seen.log is the last text read before the process ended, so this also requires that the
  // finished log, "Done" included, was on show before the window closed by itself.
  EXPECT_EQ(seen.log, e2e::LogWindowText(RunLines(d, false))) << "what the main window's log showed last";
  EXPECT_TRUE(seen.maximized) << seen.Describe();
  e2e::ExpectNoQuestions(seen, Shown::MainWindow);
  c.ExpectTree("defaults");
  EXPECT_EQ(e2e::CheckLogFile(c.logFile, c.HeaderFor(d, "Install"), 0), RunLines(d, false));
}

TEST_F(UnattendedTest, FailedRunsEndWith1603AndLogTheirMessagesInsteadOfBoxes) {
  const std::string missingFile = "2\r\nD doc\r\n1 missing.dat\r\n1 good.dat\r\n";
  // An unattended run is all or nothing: it stops at the failure and undoes what it did (the folder and
  // the destination it made), then the warning box's two lines follow the run's.
  const std::vector<std::string> missingFileLines = {
      "Create sub-dir \"<d>doc\" .. Ok", "copying file missing.dat .. Error", "Remove sub-dir \"<d>doc\" .. Ok",
      "Remove sub-dir \"<dest>\" .. Ok", "Undo this setup in \"<dest>\" .. Ok", "Done",
      "Warning : during setup was some errors !", "See log"};
  const struct {
    const char* what;
    std::optional<std::string> ini;
    const char* presence;
    std::vector<std::string> lines;  // "<d>" stands for the destination
  } cases[] = {
      {"a missing source file", missingFile, "/VERYSILENT", missingFileLines},
      {"a missing source file", missingFile, "/SILENT", missingFileLines},
      {"no manifest", std::nullopt, "/VERYSILENT", {"File not found"}},
      {"a count that is no number", std::string("three\r\n1 good.dat\r\n"), "/VERYSILENT", {"Invalid numeric input"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.what) + ", " + k.presence);
    Case c(k.ini);
    c.dist.AddFile("good.dat", "good");
    const Seen seen = c.Run(std::string(k.presence) + " /DIR=" + c.dest + " /LOG=" + c.logFile + " /TASKS=",
                            std::string(k.presence) == "/SILENT" ? Shown::MainWindow : Shown::Nothing);
    EXPECT_EQ(seen.end, "exit code 1603") << seen.Describe();
    e2e::ExpectNoQuestions(seen, std::string(k.presence) == "/SILENT" ? Shown::MainWindow : Shown::Nothing);
    const std::string d = c.dest + "\\";
    std::vector<std::string> lines;
    for (const std::string& line : k.lines) lines.push_back(e2e::Replaced(e2e::Replaced(line, "<d>", d), "<dest>", c.dest));
    EXPECT_EQ(e2e::CheckLogFile(c.logFile, c.HeaderFor(d, "Install"), 1603), lines);
    EXPECT_FALSE(e2e::DirExists(c.dest)) << "what the failed run made is gone";
  }
}

TEST_F(UnattendedTest, ModesAndTasksDecideWhatIsKeptMadeAndStarted) {
  // Without /TASKS an install makes both kinds of shortcut but starts nothing, and an update makes
  // none; an empty /TASKS= turns them all off. A list replaces these defaults, so "/update
  // /tasks=ProgramGroup" makes the group alone. The mixed spellings show that case does not matter
  // in switches or task names.
  const struct {
    const char* switches;
    bool update;
    Place desktop;
    Place group;
    bool startsProgram;
  } cases[] = {
      {"/UPDATE", true, Place::None, Place::None, false},
      {"", false, Place::User, Place::User, false},
      {"/TASKS=", false, Place::None, Place::None, false},
      {"/TASKS=runprogram", false, Place::None, Place::None, true},
      {"/update /tasks=ProgramGroup", true, Place::None, Place::User, false},
      {"/ALLUSERS", false, Place::AllUsers, Place::AllUsers, false},
      {"/AllUsers /TASKS=desktopicon,runprogram", false, Place::AllUsers, Place::None, true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string("switches: ") + k.switches);
    // SetUp runs once for the whole test and not once per row, so the shortcuts of the row before
    // have to go here, or ExpectShortcuts would count them as this run's.
    e2e::RemoveShortcuts();
    Case c;
    // An earlier installation: the user's settings, and a program that is always replaced.
    ASSERT_TRUE(e2e::WriteFile(c.dest + "\\tarnwick.cfg", "user settings"));
    ASSERT_TRUE(e2e::WriteFile(c.dest + "\\tarnwick.exe", "old program"));
    const Seen seen =
        c.Run("/VERYSILENT /DIR=" + c.dest + " /LOG=" + c.logFile + " " + k.switches, Shown::Nothing);
    EXPECT_EQ(seen.end, "exit code 0") << seen.Describe();
    e2e::ExpectNoQuestions(seen, Shown::Nothing);
    c.ExpectTree(k.update ? "user settings" : "defaults");
    const std::string d = c.dest + "\\";
    EXPECT_EQ(e2e::CheckLogFile(c.logFile, c.HeaderFor(d, k.update ? "Update" : "Install"), 0), RunLines(d, k.update));
    e2e::ExpectShortcuts(k.desktop, k.group, d);
    if (k.startsProgram) {
      const std::string program = d + "tarnwick.exe";
      // The started program writes its record in its own time, possibly after setup.exe has ended,
      // so the record is waited for and not read once.
      ASSERT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(program).has_value(); }))
          << "tarnwick.exe was not started";
      e2e::ExpectStartedFrom(program, c.dest);
    }
  }
}

TEST_F(UnattendedTest, DestinationsWithBlanksAndTheOneOfThePreviousRun) {
  const struct {
    const char* what;
    const char* dirSwitch;   // "<dir>" stands for the destination; empty: none, the previous run's is taken
    const char* logSwitch;   // "<log>" for the log file's path
  } cases[] = {
      {"value quoted", "/DIR=\"<dir>\"", "/LOG=\"<log>\""},
      {"switch quoted whole", "\"/DIR=<dir>\"", "\"/LOG=<log>\""},
      // The installers' rule: a backslash before the closing quote is part of the path, and the switch after
      // it is a switch of its own (the C runtime's rule would make it a quote and swallow /LOG).
      {"value quoted with its backslash", "/DIR=\"<dir>\\\"", "/LOG=\"<log>\""},
      {"from the registry", "", "/LOG=\"<log>\""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Case c;
    const std::string dir = c.temp.Join("Program Files\\Tarn wick");
    const std::string log = c.temp.Join("setup log.txt");
    // An older, longer log is replaced, not written over.
    ASSERT_TRUE(e2e::WriteFile(log, std::string(70000, 'x') + "\r\n"));
    // This row passes no /DIR. The value names the program file, not the folder: the installer is
    // expected to drop "tarnwick.exe" and install into dir.
    if (!*k.dirSwitch) {
      ASSERT_TRUE(e2e::SetUserString(kLastRunKey, "LastRunPath", dir + "\\tarnwick.exe"));
    }
    // The third row becomes /DIR="...\Tarn wick\" followed by a blank and /LOG="...\setup
    // log.txt". All four rows must lead to the same destination d, with one backslash at its end
    // whether the switch had it or not.
    const std::string switches =
        e2e::Replaced(k.dirSwitch, "<dir>", dir) + (*k.dirSwitch ? " " : "") + e2e::Replaced(k.logSwitch, "<log>", log);
    const Seen seen = c.Run("/VERYSILENT " + switches + " /TASKS=runprogram", Shown::Nothing);
    EXPECT_EQ(seen.end, "exit code 0") << seen.Describe();
    const std::string d = dir + "\\";
    // The old log's 70000 characters are more than a run writes. Had the file been written from
    // its start without being cut, the rest of the x's would follow the new lines and the check of
    // the last line would fail.
    EXPECT_EQ(e2e::CheckLogFile(log, c.HeaderFor(d, "Install"), 0), RunLines(d, false));
    // Read directly, since ExpectTree and Installed look in c.dest and this test installs into
    // another folder.
    EXPECT_EQ(e2e::ReadFile(d + "tarnwick.cfg").value_or("<missing>"), "defaults");
    const std::string program = d + "tarnwick.exe";
    ASSERT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(program).has_value(); }))
        << "tarnwick.exe was not started from " << d;
    e2e::ExpectStartedFrom(program, dir);
    // Removed so that a later row cannot find its destination through the registry when its own
    // switch was misread.
    ASSERT_TRUE(e2e::DeleteUserKey(kLastRunKey));
  }
}

// ---- Refused starts ---------------------------------------------------------------------------------------

TEST_F(UnattendedTest, BadCommandLinesEndWith87AndTouchNothing) {
  const struct {
    const char* what;
    const char* switches;  // "<dest>" stands for an absolute destination
  } cases[] = {
      {"an unknown switch", "/DIR=<dest> /BOGUS"},
      {"a relative destination", "/DIR=Tarnwick"},
      {"an unknown task", "/DIR=<dest> /TASKS=desktopicon,bogus"},
      {"/DIR without its value", "/DIR"},
      {"/DIR with an empty value", "/DIR="},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.what) + ": " + k.switches);
    e2e::TempDir work;  // the working folder, where a relative destination would lead
    Case c;
    // Where a run without a usable /DIR would go.
    const std::string previous = c.temp.Join("previous");
    // A refused /DIR must not fall back to the previous run's folder. With this value set, such a
    // fallback would create "previous", which is checked below.
    ASSERT_TRUE(e2e::SetUserString(kLastRunKey, "LastRunPath", previous + "\\tarnwick.exe"));
    const std::string switches = e2e::Replaced(k.switches, "<dest>", c.dest);
    // Taken before the start, so that anything the refused run adds to the distribution shows up
    // as a difference.
    const auto distBefore = e2e::ListFolder(c.dist.Dir());

    const Seen seen = c.Run("/VERYSILENT " + switches + " /LOG=" + c.logFile, Shown::Nothing, work.Path());
    EXPECT_EQ(seen.end, "exit code 87") << seen.Describe();
    e2e::ExpectNoQuestions(seen, Shown::Nothing);
    EXPECT_FALSE(e2e::DirExists(c.dest)) << c.dest;
    EXPECT_FALSE(e2e::DirExists(previous)) << previous;
    EXPECT_EQ(Names(e2e::ListFolder(work.Path())), Names({})) << "made in the working folder";
    EXPECT_EQ(Names(e2e::ListFolder(c.dist.Dir())), Names(distBefore)) << "made in the distribution";
    e2e::ExpectShortcuts(Place::None, Place::None, "");
    // A refused command line gives no destination or mode to compare, so both are left empty and
    // only their prefixes are checked. The log must be written all the same, although the error
    // lies in the very command line that names it.
    const auto body = e2e::CheckLogFile(c.logFile, c.HeaderFor("", ""), 87);
    ASSERT_EQ(body.size(), 1u) << "one line saying why: " << Names(body);
    // The prefix is 20 characters long, so a size above 20 means that some reason follows it. The
    // ASSERT on the size above has to come first, as body[0] does not exist in an empty list.
    EXPECT_TRUE(e2e::StartsWith(body[0], "Command line error: ") && body[0].size() > 20) << body[0];
    ASSERT_TRUE(e2e::DeleteUserKey(kLastRunKey));
  }
}

TEST_F(UnattendedTest, ASecondUnattendedStartDuringARunEndsWith1618AndTouchesNothing) {
  Case first(std::string("1\r\n1 big.dat\r\n"));
  std::optional<e2e::Frozen> hold;
  ASSERT_NO_FATAL_FAILURE(StartHeldInstall(first, hold));

  // From another distribution: one setup at a time on the machine, not per folder.
  Case second;
  const Seen seen = second.Run("/VERYSILENT /DIR=" + second.dest + " /LOG=" + second.logFile, Shown::Nothing);
  EXPECT_EQ(seen.end, "exit code 1618") << seen.Describe();
  e2e::ExpectNoQuestions(seen, Shown::Nothing);
  EXPECT_FALSE(e2e::DirExists(second.dest)) << second.dest;
  e2e::ExpectShortcuts(Place::None, Place::None, "");
  EXPECT_EQ(e2e::CheckLogFile(second.logFile, second.HeaderFor(second.dest + "\\", "Install"), 1618),
            std::vector<std::string>{kAnotherSetup});

  ExpectHeldInstallEndsClean(first, hold);
}

// Another program took the name of the mark first, as any user can: a mutex held, or an event, whose name
// makes the mark's creation fail. An elevated start (this one: Wine gives every process the administrators'
// token) has a mark of its own where the system can make it, and neither stops it; Wine cannot, and there
// the name decides, but an event never lets the run go on unmarked.
TEST_F(UnattendedTest, ANameOfTheMarkTakenByAnotherProgramNeverLetsARunGoOnUnmarked) {
  const bool isolated = run::AdministratorsMarkAvailable();
  const char kName[] = "Global\\Velmor.Tarnwick.Setup";
  const struct {
    const char* what;
    HANDLE (*take)(const char*);
    DWORD code;  // where the users' mark decides
    const char* line;
  } squats[] = {
      {"a held mutex", [](const char* name) { return CreateMutexA(nullptr, TRUE, name); }, 1618, kAnotherSetup},
      {"an event", [](const char* name) { return CreateEventA(nullptr, TRUE, FALSE, name); }, 1603, kMarkUnusable},
  };
  for (const auto& squat : squats) {
    SCOPED_TRACE(squat.what);
    const platform::KernelHandle taken(squat.take(kName));
    ASSERT_TRUE(taken.Valid()) << GetLastError();
    Case c;
    const Seen seen = c.Run("/VERYSILENT /DIR=" + c.dest + " /LOG=" + c.logFile, Shown::Nothing);
    e2e::ExpectNoQuestions(seen, Shown::Nothing);
    const std::string d = c.dest + "\\";
    if (isolated) {
      EXPECT_EQ(seen.end, "exit code 0") << seen.Describe();
      c.ExpectTree("defaults");
      continue;
    }
    EXPECT_EQ(seen.end, "exit code " + std::to_string(squat.code)) << seen.Describe();
    EXPECT_FALSE(e2e::DirExists(c.dest)) << "the run went on: " << c.dest;
    EXPECT_EQ(e2e::CheckLogFile(c.logFile, c.HeaderFor(d, "Install"), squat.code), std::vector<std::string>{squat.line});
  }
}

TEST_F(UnattendedTest, ASecondStartWithTheSameLogFileIsStillToldThatAnotherSetupRuns) {
  Case first(std::string("1\r\n1 big.dat\r\n"));
  // A fixed log path, as deployment tools' command lines have; the first start holds the file open.
  const std::string log = first.temp.Join("tarnwick-setup.log");
  ASSERT_NO_FATAL_FAILURE(e2e::MakeLargeFile(first.dist.Dir() + "big.dat"));
  ASSERT_TRUE(first.Start("/VERYSILENT /DIR=" + first.dest + " /TASKS= /LOG=" + log)) << first.process.Error();
  ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::DirExists(first.dest) && !e2e::ListFolder(first.dest).empty(); }))
      << "the first install never began copying: " << first.process.Describe();
  std::optional<e2e::Frozen> hold;
  hold.emplace(first.process.Id());
  ASSERT_TRUE(hold->Holds() && first.process.IsRunning()) << first.process.Describe();

  Case second;
  const Seen seen = second.Run("/VERYSILENT /UPDATE /DIR=" + second.dest + " /LOG=" + log, Shown::Nothing);
  EXPECT_EQ(seen.end, "exit code 1618") << seen.Describe();
  EXPECT_FALSE(e2e::DirExists(second.dest)) << second.dest;

  hold.reset();
  DWORD code = 0;
  ASSERT_TRUE(first.process.WaitForExit(2 * e2e::kRunMs, &code)) << first.process.Describe();
  EXPECT_EQ(code, 0u) << "the first install's exit code";
  const auto body = e2e::CheckLogFile(log, first.HeaderFor(first.dest + "\\", "Install"), 0);
  EXPECT_EQ(Names(body), Names({"copying file big.dat .. Ok", "Done"})) << "the first start's log";
}

TEST_F(UnattendedTest, AnInteractiveRunDuringAnUnattendedOneIsRefused) {
  Case first(std::string("1\r\n1 big.dat\r\n"));
  std::optional<e2e::Frozen> hold;
  ASSERT_NO_FATAL_FAILURE(StartHeldInstall(first, hold));

  Case second;
  ASSERT_TRUE(second.Start("/t")) << second.process.Error();
  const HWND main = second.process.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << second.process.Describe();
  const HWND field = e2e::FindEdit(main, false);
  const HWND install = e2e::FindChild(main, "Button", "&Install");
  ASSERT_TRUE(field && install) << e2e::DescribeWindows(second.process.Id());
  ASSERT_TRUE(e2e::SetText(field, second.dest));
  ASSERT_TRUE(e2e::PostClick(install));
  const HWND box = e2e::WaitForDialog(second.process.Id(), e2e::kBoxCaption);
  ASSERT_NE(box, nullptr) << "no message box: " << second.process.Describe();
  EXPECT_EQ(e2e::MessageBoxText(box), kAnotherSetup);
  ASSERT_TRUE(e2e::PressOk(box));
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::IsEnabled(install); })) << "Install stays disabled";
  EXPECT_FALSE(e2e::DirExists(second.dest)) << second.dest;

  ExpectHeldInstallEndsClean(first, hold);
}

// ---- Help and interactive starts -------------------------------------------------------------------------

TEST_F(UnattendedTest, HelpShowsTheSwitchesAndInstallsNothing) {
  // The second form shows that help wins over a usable destination: the box appears, and the
  // folder named by /DIR is not created.
  for (const char* switches : {"/?", "/help /DIR=<dest>"}) {
    SCOPED_TRACE(switches);
    Case c;
    ASSERT_TRUE(c.Start(e2e::Replaced(switches, "<dest>", c.dest))) << c.process.Error();
    const HWND box = e2e::WaitForDialog(c.process.Id(), e2e::kBoxCaption);
    ASSERT_NE(box, nullptr) << "no help box: " << c.process.Describe();
    const std::string text = e2e::MessageBoxText(box);
    for (const char* needle : {"/VERYSILENT", "/DIR=", "/TASKS=", "/LOG=", "1603"})
      EXPECT_NE(text.find(needle), std::string::npos) << needle << " is missing from the help:\n" << text;
    ASSERT_TRUE(e2e::PressOk(box));
    DWORD code = 0;
    ASSERT_TRUE(c.process.WaitForExit(e2e::kWaitMs, &code))
        << "OK does not end the installer: " << c.process.Describe();
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(e2e::DirExists(c.dest)) << c.dest;
  }
}

TEST_F(UnattendedTest, DirFillsTheDestinationFieldOfAnInteractiveStart) {
  // The previous run's folder would fill the field otherwise.
  ASSERT_TRUE(e2e::SetUserString(kLastRunKey, "LastRunPath", "C:\\Velmor\\Old\\tarnwick.exe"));
  const struct {
    const char* form;
    const char* folder;
  } cases[] = {{"/DIR=<dest>", "Tarnwick"}, {"/dir=\"<dest>\"", "Program Files\\Tarn wick"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.form);
    Case c;
    const std::string dest = c.temp.Join(k.folder);
    ASSERT_TRUE(c.Start(e2e::Replaced(k.form, "<dest>", dest))) << c.process.Error();
    const HWND main = c.process.WaitForWindow(e2e::kMainCaption);
    ASSERT_NE(main, nullptr) << c.process.Describe();
    const HWND field = e2e::FindEdit(main, false);
    const HWND log = e2e::FindLog(main);
    ASSERT_TRUE(field && log) << e2e::DescribeWindows(c.process.Id());
    EXPECT_EQ(e2e::Text(field), dest);
    EXPECT_FALSE(e2e::IsVisible(log)) << "a run started without Install";
    ASSERT_TRUE(e2e::Click(e2e::FindChild(main, "Button", "&Exit")));
    DWORD code = 0;
    ASSERT_TRUE(c.process.WaitForExit(e2e::kWaitMs, &code)) << c.process.Describe();
    EXPECT_EQ(code, 0u);
    EXPECT_FALSE(e2e::DirExists(dest)) << dest;
  }
}

TEST_F(UnattendedTest, AnInteractiveStartWritesTheLogFileAndEndsWith0) {
  Case c;
  ASSERT_TRUE(c.Start("/LOG=" + c.logFile)) << c.process.Error();
  const HWND main = c.process.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << c.process.Describe();
  const HWND field = e2e::FindEdit(main, false);
  ASSERT_NE(field, nullptr) << e2e::DescribeWindows(c.process.Id());
  ASSERT_TRUE(e2e::SetText(field, c.dest));
  ASSERT_TRUE(e2e::PostClick(e2e::FindChild(main, "Button", "&Install")));
  const HWND done = c.process.WaitForWindow(e2e::kCompletionCaption);
  ASSERT_NE(done, nullptr) << c.process.Describe();
  // With the boxes cleared, the run leaves no shortcuts and starts no program that could keep
  // files in the destination open.
  ASSERT_TRUE(e2e::FinishWithNothingChecked(done)) << e2e::DescribeWindows(c.process.Id());
  DWORD code = 0;
  ASSERT_TRUE(c.process.WaitForExit(e2e::kWaitMs, &code)) << c.process.Describe();
  EXPECT_EQ(code, 0u);
  c.ExpectTree("defaults");
  const std::string d = c.dest + "\\";
  // The folder was typed into the window and is absent from the command line, so the header must
  // take its destination from the field, with the backslash added.
  EXPECT_EQ(e2e::CheckLogFile(c.logFile, c.HeaderFor(d, "Install"), 0), RunLines(d, false));
}

}  // namespace
