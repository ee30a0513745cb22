// End-to-end tests of /UNINSTALL on the real setup.exe: an installation made by the installer itself is
// taken away again, with its shortcuts, while whatever is not the installer's stays where it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "tests/support/Driver.h"
#include "tests/e2e/Session.h"
#include "tests/win/ShellTestSupport.h"

namespace {

const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

const char kLastRunKey[] = "Software\\Velmor\\Tarnwick";

// Generous for Wine on a loaded machine; a passing run ends in a few seconds.

constexpr DWORD kExitOk = 0, kExitFailure = 1603, kExitBadCommandLine = 87, kExitAlreadyRunning = 1618,
                kExitCancelled = 1602;

// The program with its two help pages, which the group's shortcuts open, and a settings file.
const char kItems[] =
    "D doc\\English\r\nD doc\\Russian\r\n1 tarnwick.exe\r\n1 doc\\English\\index.htm\r\n"
    "1 doc\\Russian\\index.htm\r\n0 tarnwick.cfg\r\n";
const char* const kFiles[] = {"tarnwick.exe", "doc\\English\\index.htm", "doc\\Russian\\index.htm", "tarnwick.cfg"};
const char* const kGroupShortcuts[] = {"Tarnwick.lnk", "Help (Eng).lnk", "Help (Rus).lnk"};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

using e2e::Joined;
using e2e::operator+;

// The shortcut folders of an install and an uninstall, and the switch that chooses them.
struct Scope : e2e::ShortcutFolders {
  const char* name;
  const char* switches;  // added to both command lines, the install's and the uninstall's
};

Scope CurrentUser() { return {e2e::FoldersOf(e2e::Place::User), "current user", ""}; }
Scope AllUsers() { return {e2e::FoldersOf(e2e::Place::AllUsers), "all users", " /ALLUSERS"}; }

// The outcome of each line of an uninstall of the installation; a test changes those it expects to differ.
struct Outcomes {
  explicit Outcomes(const std::string& all = "Ok")
      : desktop(all), groupShortcuts(all), group(all), exe(all), english(all), russian(all), cfg(all), extras(all),
        russianDir(all), englishDir(all), doc(all), destination(all) {}
  std::string desktop, groupShortcuts, group;
  std::string exe, english, russian, cfg, extras;
  std::string russianDir, englishDir, doc, destination;
};

class UninstallE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::DeleteUserKey(kLastRunKey));
    e2e::RemoveShortcuts();
    for (const char* file : kFiles) dist.AddFile(file, std::string("installed ") + file);
    ASSERT_NO_THROW(dist.WriteIni(Manifest()));
  }
  void TearDown() override {
    e2e::RemoveShortcuts();
    e2e::DeleteUserKey(kLastRunKey);
  }

  // kItems with the count, then a line for each of extras.
  std::string Manifest() const {
    std::string ini = std::to_string(std::size(kFiles) + extras.size()) + "\r\n" + kItems;
    for (const std::string& file : extras) ini += "1 " + file + "\r\n";
    return ini;
  }

  std::string Dest(const std::string& relative = "") const { return relative.empty() ? dest : dest + "\\" + relative; }
  std::string Log(const char* name) const { return logs.Join(name); }
  // The log's lines after its header, one a line: a failure shows the two logs side by side.
  std::string Body(const char* name) const { return Joined(e2e::LogBody(Log(name))); }
  std::string DirSwitch() const { return " /DIR=" + Quoted(dest); }

  // Runs setup.exe from the distribution to its end, showing no window; its exit code, or a failure and ~0.
  DWORD Run(const std::string& arguments, const std::string& workingDir = std::string()) const {
    return e2e::RunUnattended(dist, arguments, workingDir);
  }

  // An unattended install of kItems with the default tasks: the desktop shortcut and the group.
  void Install(const Scope& scope) {
    ASSERT_EQ(Run("/VERYSILENT" + DirSwitch() + " /LOG=" + Quoted(Log("install.log")) + scope.switches), kExitOk)
        << Body("install.log");
    ASSERT_EQ(Missing(scope), "") << "the install left out";
  }

  // The names of the installed files and shortcuts that are not (or no longer) there, blank-separated.
  std::string Missing(const Scope& scope) const {
    std::vector<std::string> expected;
    for (const char* file : kFiles) expected.push_back(Dest(file));
    expected.push_back(scope.DesktopLink());
    for (const char* link : kGroupShortcuts) expected.push_back(scope.Group() + "\\" + link);
    std::string missing;
    for (const std::string& path : expected) {
      if (!e2e::FileExists(path)) missing += path + " ";
    }
    return missing;
  }

  std::vector<std::string> ShortcutLines(const Scope& scope, const Outcomes& o) const {
    std::vector<std::string> lines{"Remove shortcut " + scope.DesktopLink() + " .. " + o.desktop};
    for (const char* link : kGroupShortcuts) {
      lines.push_back("Remove shortcut " + scope.Group() + "\\" + link + " .. " + o.groupShortcuts);
    }
    lines.push_back("Remove sub-dir \"" + scope.Group() + "\" .. " + o.group);
    return lines;
  }

  // The whole run of an uninstall: shortcuts, files in manifest order, folders deepest first (of the same
  // depth the later made first), the destination.
  std::vector<std::string> RunLines(const Scope& scope, const Outcomes& o) const {
    std::vector<std::string> lines = ShortcutLines(scope, o);
    for (const std::string& line : {"tarnwick.exe .. " + o.exe, "doc\\English\\index.htm .. " + o.english,
                                    "doc\\Russian\\index.htm .. " + o.russian, "tarnwick.cfg .. " + o.cfg}) {
      lines.push_back("Remove file " + line);
    }
    for (const std::string& file : extras) lines.push_back("Remove file " + file + " .. " + o.extras);
    return lines + std::vector<std::string>{"Remove sub-dir \"" + Dest("doc\\Russian") + "\" .. " + o.russianDir,
                                            "Remove sub-dir \"" + Dest("doc\\English") + "\" .. " + o.englishDir,
                                            "Remove sub-dir \"" + Dest("doc") + "\" .. " + o.doc,
                                            "Remove sub-dir \"" + Dest() + "\" .. " + o.destination, "Done"};
  }

  static std::vector<std::string> Exit(DWORD code) { return {"Exit code: " + std::to_string(code)}; }

  e2e::Distribution dist{std::nullopt};
  std::vector<std::string> extras;  // more files in the destination itself, listed after kItems
  e2e::TempDir target;  // holds the destination and what the user keeps beside it
  e2e::TempDir logs;
  const std::string dest = target.Join("Tarnwick");
};

TEST_F(UninstallE2E, RemovesTheInstallationAndTheShortcutsOfItsScopeThenFindsNothingLeft) {
  for (const Scope& scope : {CurrentUser(), AllUsers()}) {
    SCOPED_TRACE(scope.name);
    ASSERT_NO_FATAL_FAILURE(Install(scope));
    const std::string uninstall = "/UNINSTALL /VERYSILENT" + DirSwitch() + scope.switches + " /LOG=";

    EXPECT_EQ(Run(uninstall + Quoted(Log("first.log"))), kExitOk) << Body("first.log");
    EXPECT_EQ(Body("first.log"), Joined(RunLines(scope, Outcomes()) + Exit(kExitOk)));
    EXPECT_EQ(e2e::ListFolder(target.Path()), std::vector<std::string>{}) << "left beside the destination";
    EXPECT_FALSE(e2e::FileExists(scope.DesktopLink())) << scope.DesktopLink();
    EXPECT_FALSE(e2e::DirExists(scope.Group())) << scope.Group();
    const auto header = e2e::Lines(e2e::ReadFile(Log("first.log")).value_or(""));
    ASSERT_GE(header.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(header.begin() + 2, header.begin() + 4),
              (std::vector<std::string>{"Destination: " + Dest() + "\\", "Mode: Uninstall"}));

    // Run once more, as a deployment tool may: nothing is there, and that is no failure.
    EXPECT_EQ(Run(uninstall + Quoted(Log("again.log"))), kExitOk) << Body("again.log");
    EXPECT_EQ(Body("again.log"), Joined(RunLines(scope, Outcomes("Absent")) + Exit(kExitOk)));
  }
}

TEST_F(UninstallE2E, WhatIsNotTheInstallersStaysUntouched) {
  const Scope scope = CurrentUser();
  ASSERT_NO_FATAL_FAILURE(Install(scope));
  // The user's own: a file in a listed folder, a folder of theirs in the destination, and beside the
  // destination an older copy in a folder whose name starts like the destination's, which the desktop
  // shortcut of the same name now opens.
  const std::string notes = Dest("doc\\notes.txt"), plugin = Dest("plugins\\extra.dll");
  const std::string older = target.Join("Tarnwick-old\\tarnwick.exe");
  for (const std::string& file : {notes, plugin, older}) ASSERT_TRUE(e2e::WriteFile(file, "mine " + file));
  ASSERT_EQ(e2e::SaveShortcut(scope.DesktopLink(), older), S_OK);

  EXPECT_EQ(Run("/UNINSTALL /VERYSILENT" + DirSwitch() + " /LOG=" + Quoted(Log("u.log"))), kExitOk);
  Outcomes expected;
  expected.desktop = expected.doc = expected.destination = "Kept";
  EXPECT_EQ(Body("u.log"), Joined(RunLines(scope, expected) + Exit(kExitOk)));
  for (const std::string& file : {notes, plugin, older}) {
    EXPECT_EQ(e2e::ReadFile(file).value_or("<gone>"), "mine " + file);
  }
  EXPECT_EQ(e2e::ListFolder(Dest()), (std::vector<std::string>{"doc", "plugins"}));
  EXPECT_EQ(e2e::ListFolder(Dest("doc")), std::vector<std::string>{"notes.txt"});
  EXPECT_EQ(testsupport::ReadShortcut(scope.DesktopLink()).path, older) << "the other shortcut on the desktop";
  EXPECT_FALSE(e2e::DirExists(scope.Group())) << "the group was the installer's";
}

TEST_F(UninstallE2E, OnlyTheFilesSetupInstalledGoFilesOfTheSameNameStay) {
  const Scope scope = CurrentUser();
  ASSERT_NO_FATAL_FAILURE(Install(scope));
  // The user has edited the settings, and a help page was replaced by another program's of the same name.
  ASSERT_TRUE(e2e::WriteFile(Dest("tarnwick.cfg"), "the user's settings"));
  ASSERT_TRUE(e2e::WriteFile(Dest("doc\\Russian\\index.htm"), "another program's page"));

  EXPECT_EQ(Run("/UNINSTALL /VERYSILENT" + DirSwitch() + " /LOG=" + Quoted(Log("u.log"))), kExitOk);
  Outcomes expected;
  expected.cfg = expected.russian = "Kept";
  expected.russianDir = expected.doc = expected.destination = "Kept";
  EXPECT_EQ(Body("u.log"), Joined(RunLines(scope, expected) + Exit(kExitOk)));
  EXPECT_EQ(e2e::ReadFile(Dest("tarnwick.cfg")).value_or("<gone>"), "the user's settings");
  EXPECT_EQ(e2e::ReadFile(Dest("doc\\Russian\\index.htm")).value_or("<gone>"), "another program's page");
  EXPECT_EQ(e2e::ListFolder(Dest()), (std::vector<std::string>{"doc", "tarnwick.cfg"}));
}

TEST_F(UninstallE2E, AManifestPointedAtAnotherFolderDeletesNothingThere) {
  // A system folder of the machine's own: files with the names an edited manifest gives, not setup's bytes.
  const std::string system = target.Join("windows");
  ASSERT_TRUE(e2e::WriteFile(system + "\\win.ini", "[fonts]\r\n"));
  ASSERT_TRUE(e2e::WriteFile(system + "\\system.ini", "[drivers]\r\n"));
  dist.AddFile("win.ini", "setup's win.ini");
  dist.AddFile("system.ini", "setup's system.ini");
  dist.WriteIni("2\r\n1 win.ini\r\n1 system.ini\r\n");

  EXPECT_EQ(Run("/UNINSTALL /VERYSILENT /DIR=" + Quoted(system) + " /LOG=" + Quoted(Log("u.log"))), kExitOk);
  EXPECT_EQ(Body("u.log"), Joined(ShortcutLines(CurrentUser(), Outcomes("Absent")) +
                                  std::vector<std::string>{"Remove file win.ini .. Kept",
                                                           "Remove file system.ini .. Kept",
                                                           "Remove sub-dir \"" + system + "\" .. Kept", "Done"} +
                                  Exit(kExitOk)));
  EXPECT_EQ(e2e::ReadFile(system + "\\win.ini").value_or("<gone>"), "[fonts]\r\n");
  EXPECT_EQ(e2e::ReadFile(system + "\\system.ini").value_or("<gone>"), "[drivers]\r\n");
}

TEST_F(UninstallE2E, AManifestCutShortRemovesNothing) {
  const Scope scope = CurrentUser();
  ASSERT_NO_FATAL_FAILURE(Install(scope));
  // The last line lost in copying: the count says five files, four are there.
  std::string ini = Manifest();
  ini.replace(0, 1, "5");
  ASSERT_NO_THROW(dist.WriteIni(ini));

  EXPECT_EQ(Run("/UNINSTALL /VERYSILENT" + DirSwitch() + " /LOG=" + Quoted(Log("u.log"))), kExitFailure);
  EXPECT_EQ(Body("u.log"),
            Joined({"setup.ini lists 5 files, found 4 .. Error", "Nothing was removed.", "Done", "Exit code: 1603"}));
  EXPECT_EQ(Missing(scope), "") << "removed from a manifest cut short";
}

TEST_F(UninstallE2E, AFileInUseStaysAsAnErrorAndEverythingElseGoes) {
  const Scope scope = CurrentUser();
  ASSERT_NO_FATAL_FAILURE(Install(scope));
  // A read-only file is the installer's all the same; a running program's file cannot go.
  ASSERT_TRUE(::SetFileAttributesA(Dest("tarnwick.cfg").c_str(), FILE_ATTRIBUTE_READONLY));
  platform::FileHandle held(
      ::CreateFileA(Dest("tarnwick.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_NE(held.Get(), INVALID_HANDLE_VALUE) << e2e::ErrorText(::GetLastError());

  EXPECT_EQ(Run("/UNINSTALL /VERYSILENT" + DirSwitch() + " /LOG=" + Quoted(Log("u.log"))), kExitFailure);
  Outcomes expected;
  expected.exe = "Error";
  expected.destination = "Kept";
  EXPECT_EQ(Body("u.log"), Joined(RunLines(scope, expected) + Exit(kExitFailure)));
  EXPECT_EQ(e2e::ListFolder(Dest()), std::vector<std::string>{"tarnwick.exe"});
  EXPECT_FALSE(e2e::FileExists(scope.DesktopLink())) << scope.DesktopLink();
  EXPECT_FALSE(e2e::DirExists(scope.Group())) << scope.Group();
}

TEST_F(UninstallE2E, ItemsThatReachOutOfTheDestinationDeleteNothingThere) {
  const Scope scope = CurrentUser();
  ASSERT_NO_FATAL_FAILURE(Install(scope));
  // What a manifest edited by someone else might name beside the destination: a file and an empty folder.
  ASSERT_TRUE(e2e::WriteFile(target.Join("outside.txt"), "not the installer's"));
  ASSERT_TRUE(e2e::CreateDirectories(target.Join("sibling")));
  dist.WriteIni("3\r\nD ..\\sibling\r\n1 ..\\outside.txt\r\n1 doc\\..\\..\\outside.txt\r\n1 tarnwick.exe\r\n");

  EXPECT_EQ(Run("/UNINSTALL /VERYSILENT" + DirSwitch() + " /LOG=" + Quoted(Log("u.log"))), kExitFailure);
  EXPECT_EQ(Body("u.log"),
            Joined(ShortcutLines(scope, Outcomes()) +
                   std::vector<std::string>{"Remove file ..\\outside.txt .. Error",
                                            "Remove file doc\\..\\..\\outside.txt .. Error",
                                            "Remove file tarnwick.exe .. Ok",
                                            "Remove sub-dir \"" + Dest("..\\sibling") + "\" .. Error",
                                            "Remove sub-dir \"" + Dest() + "\" .. Kept", "Done"} +
                   Exit(kExitFailure)));
  EXPECT_EQ(e2e::ReadFile(target.Join("outside.txt")).value_or("<gone>"), "not the installer's");
  EXPECT_TRUE(e2e::DirExists(target.Join("sibling")));
  EXPECT_EQ(e2e::ListFolder(Dest()), (std::vector<std::string>{"doc", "tarnwick.cfg"}))
      << "the manifest named only tarnwick.exe";
}

TEST_F(UninstallE2E, StartedByAPersonItAsksFirstNoKeepsEverythingYesShowsTheRunAndEnds) {
  const Scope scope = CurrentUser();
  ASSERT_NO_FATAL_FAILURE(Install(scope));
  // Enough files that the run is still going while its window is looked at. Written here as an install
  // would have put them (installed, they would take several times as long): the same bytes in the
  // distribution and the destination, since only the file setup installed is removed.
  for (int n = 0; n < 3000; ++n) {
    extras.push_back("data" + std::to_string(n) + ".dat");
    ASSERT_TRUE(e2e::WriteFile(Dest(extras.back()), extras.back()));
    ASSERT_NO_THROW(dist.AddFile(extras.back(), extras.back()));
  }
  ASSERT_NO_THROW(dist.WriteIni(Manifest()));
  const std::string question = "Remove Tarnwick from " + Dest() + "\\ ?";
  {
    e2e::SetupProcess setup;
    const std::string arguments = "/UNINSTALL" + DirSwitch() + " /LOG=" + Quoted(Log("no.log"));
    ASSERT_TRUE(setup.Start(dist.SetupExe(), arguments, dist.Dir())) << setup.Error();
    const HWND box = e2e::WaitForDialog(setup.Id(), e2e::kBoxCaption);
    ASSERT_NE(box, nullptr) << "no question: " << setup.Describe();
    const std::string asked = e2e::MessageBoxText(box);
    EXPECT_EQ(asked.substr(0, question.size()), question);
    // The question holds the one-setup mark: an unattended start meanwhile is turned away untouched.
    EXPECT_EQ(Run("/UNINSTALL /VERYSILENT" + DirSwitch()), kExitAlreadyRunning);
    ASSERT_TRUE(e2e::PressButton(box, IDNO, "&No")) << e2e::DescribeWindows(setup.Id());
    DWORD code = 0;
    ASSERT_TRUE(setup.WaitForExit(e2e::kRunMs, &code)) << setup.Describe();
    EXPECT_EQ(code, kExitCancelled);
    EXPECT_EQ(Missing(scope), "") << "removed although the answer was No";
    EXPECT_EQ(Body("no.log"),
              Joined(e2e::Lines(asked) + std::vector<std::string>{"Nothing was removed."} + Exit(kExitCancelled)));
  }
  // Without /DIR: the destination of the last run, as the window would show it.
  ASSERT_TRUE(e2e::SetUserString(kLastRunKey, "LastRunPath", Dest("tarnwick.exe")));
  e2e::SetupProcess setup;
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "/UNINSTALL /LOG=" + Quoted(Log("yes.log")), dist.Dir())) << setup.Error();
  const HWND box = e2e::WaitForDialog(setup.Id(), e2e::kBoxCaption);
  ASSERT_NE(box, nullptr) << "no question: " << setup.Describe();
  const std::string asked = e2e::MessageBoxText(box);
  EXPECT_EQ(asked.substr(0, question.size()), question);
  ASSERT_TRUE(e2e::PressButton(box, IDYES, "&Yes")) << e2e::DescribeWindows(setup.Id());
  const HWND main = setup.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << "the run did not show in the main window: " << setup.Describe();
  const HWND field = e2e::FindEdit(main, false), log = e2e::FindLog(main);
  const HWND bar = e2e::FindChild(main, "msctls_progress32", nullptr);
  ASSERT_TRUE(field && log && bar) << e2e::DescribeWindows(setup.Id());
  EXPECT_EQ(e2e::Text(field), Dest() + "\\");
  EXPECT_TRUE(e2e::IsVisible(log) && e2e::IsVisible(bar)) << e2e::DescribeWindows(setup.Id());
  EXPECT_EQ(e2e::GetProgressRange(bar).high, static_cast<int>(std::size(kFiles) + extras.size()));
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Text(log).rfind("Remove shortcut ", 0) == 0; }))
      << "the log shows: " << e2e::Text(log).substr(0, 300);
  // Nobody is asked anything more: a box now would keep it from ending.
  DWORD code = 0;
  ASSERT_TRUE(setup.WaitForExit(e2e::kRunMs, &code)) << e2e::DescribeWindows(setup.Id());
  EXPECT_EQ(code, kExitOk);
  EXPECT_EQ(Body("yes.log"), Joined(e2e::Lines(asked) + RunLines(scope, Outcomes()) + Exit(kExitOk)));
  EXPECT_EQ(e2e::ListFolder(target.Path()), std::vector<std::string>{}) << "left beside the destination";
  EXPECT_FALSE(e2e::DirExists(scope.Group())) << scope.Group();
}

TEST_F(UninstallE2E, ABadCommandLineTouchesNothing) {
  const Scope scope = CurrentUser();
  ASSERT_NO_FATAL_FAILURE(Install(scope));
  const std::string notFull = "\" is not a full path (C:\\... or \\\\server\\share\\...)";
  const struct {
    std::string arguments;
    std::string error;  // the log's line; empty: no log can be written
  } cases[] = {
      // Started in the destination's parent: taken as relative, each would name the installation.
      {"/DIR=Tarnwick", "the destination \"Tarnwick" + notFull},
      {"/DIR=.\\Tarnwick", "the destination \".\\Tarnwick" + notFull},
      {"/DIR=C:Tarnwick", "the destination \"C:Tarnwick" + notFull},
      {"/DIR=", "Switch needs a value: /DIR="},
      {DirSwitch() + " /FOO", "Unknown switch: /FOO"},
      // Switches that meant another run: nothing is removed on a guess.
      {DirSwitch() + " /UPDATE", "/UPDATE and /UNINSTALL cannot be given together"},
      {DirSwitch() + " /TASKS=desktopicon", "/TASKS and /UNINSTALL cannot be given together"},
      {DirSwitch() + " /DIR=" + Quoted(target.Join("Other")),
       "Switch given twice with different values: /DIR=" + target.Join("Other")},
      {DirSwitch() + " /LOG=" + Quoted(logs.Join("missing\\u.log")), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string log = Log("bad.log");
    ASSERT_TRUE(e2e::RemoveTree(log));
    const std::string logSwitch = c.error.empty() ? "" : " /LOG=" + Quoted(log);
    EXPECT_EQ(Run("/UNINSTALL /VERYSILENT " + c.arguments + logSwitch, target.Path()), kExitBadCommandLine);
    if (c.error.empty()) {
      EXPECT_EQ(e2e::ListFolder(logs.Path()), std::vector<std::string>{"install.log"});
    } else {
      const std::vector<std::string> error{"Command line error: " + c.error};
      EXPECT_EQ(Body("bad.log"), Joined(error + Exit(kExitBadCommandLine)));
    }
    EXPECT_EQ(Missing(scope), "") << "removed by a refused start";
  }
}

}  // namespace
