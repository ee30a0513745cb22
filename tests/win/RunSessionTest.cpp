// One run as both starts carry it out: the checks before it, its exit code, its messages, tasks only when clean.
#include "run/RunSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/Journal.h"
#include "core/SetupCodes.h"
#include "core/Texts.h"
#include "platform/Handles.h"
#include "run/PathGuards.h"
#include "tests/support/Driver.h"
#include "tests/win/RunTestSupport.h"
#include "tests/win/ShellTestSupport.h"
#include "utils/Processes.h"

using core::RunMode;
using core::text::kSetupErrorsWarning;
using run::RunSession;
using run::SessionEnd;
using run::SessionRequest;
using utils::SysErrorText;

namespace {

// A start's side as a test plays it: records what the session asks, runs the run into a recording sink
// and carries out the given tasks after a clean one.
class TestClient : public run::SessionClient {
 public:
  // The default starts the installed program. A test whose manifest does not install tarnwick.exe
  // sets this to 0, or the task would fail and the session with it.
  run::TaskSet tasks = core::kTaskRunProgram;
  bool confirm = true;
  std::vector<std::string> asked;  // in order: "refused", "confirm", "show", "complete"
  testsupport::RecordingSink sink;

  // The prefix marks the text as the client's own, so a test can tell that the session showed
  // these words and not some of its own.
  std::string DestinationRefused(const core::DestinationCheck& destination) override {
    asked.push_back("refused");
    return "refused: " + core::text::DestinationMessage(destination);
  }
  bool Confirm(RunMode, const core::Destination&) override {
    asked.push_back("confirm");
    return confirm;
  }
  // The session hands over the run as a function and the client picks the sink it reports to. The
  // run's result must go back unchanged, as it decides whether Complete is asked.
  bool Perform(RunMode, const core::Destination&, const std::function<bool(run::RunSink&)>& run) override {
    asked.push_back("show");
    return run(sink);
  }
  // What the tasks return becomes the answer here; false makes the session end with kExitFailure
  // even after a clean run.
  bool Complete(RunMode, const core::Destination& destination, const run::CompletionTasks& completion) override {
    asked.push_back("complete");
    return completion.Run(tasks, destination.Path());
  }
};

// A request as a start makes it: setup.ini read, and the destination checked for it and the mode.
class Request {
 public:
  // manifest_ is declared before request_ and so is read first; the body then needs it twice, for
  // the pointer in the request and for the check of the destination.
  Request(const e2e::TempDir& source, const std::string& destination, RunMode mode)
      : manifest_(run::SetupManifest::Read(source.Path() + "\\")) {
    request_.sourceDir = source.Path() + "\\";
    request_.manifest = &manifest_;
    request_.mode = mode;
    request_.destination = run::MakeDestination(destination, manifest_, mode);
  }
  // request_ points at this object's own manifest_. A copy would go on pointing at the manifest of
  // the object it was copied from, which may be gone by then.
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  // Lets a test pass a temporary Request straight to Run: it lives until the end of that whole
  // statement, so the manifest pointer holds for the entire session.
  operator const SessionRequest&() const { return request_; }
  // As an unattended start asks it, with its shortcut folders.
  Request& AllOrNothing(const run::ShortcutFolders& folders) {
    request_.allOrNothing = true;
    request_.folders = folders;
    return *this;
  }

 private:
  const run::SetupManifest manifest_;
  SessionRequest request_;
};

TEST(RunSession, ExitCodesMessagesAndTasks) {
  // The marker's bytes are installed under the name tarnwick.exe. Once started, it leaves a record
  // that ReadStartRecord finds by the program's path, which is how the test knows that the task
  // ran.
  const auto marker = e2e::ReadFile(e2e::ModuleDirectory() + "tw_marker.exe");
  ASSERT_TRUE(marker.has_value()) << "stand-in program not built";
  const std::string warning = kSetupErrorsWarning;
  // The asked column shows how far a session got. Without setup.ini it stops after the question,
  // while a bad count is found only once the run is shown. "complete" appears only after a clean
  // run: the last case lists 0 files, so its run is clean and it is the task that fails, with the
  // system's error as the message.
  const struct {
    const char* name;
    const char* manifest;  // nullptr: none
    bool withProgram;      // tarnwick.exe in the distribution, so that the task can start it
    int code;
    std::vector<std::string> messages;
    std::vector<std::string> asked;
    bool started;
  } cases[] = {
      {"clean", "1\r\n1 tarnwick.exe\r\n", true, core::kExitOk, {}, {"confirm", "show", "complete"}, true},
      {"a copy fails: no tasks", "2\r\n1 tarnwick.exe\r\n1 missing.dat\r\n", true, core::kExitFailure, {warning},
       {"confirm", "show"}, false},
      {"cut short: no tasks", "2\r\n1 tarnwick.exe\r\n", true, core::kExitFailure, {warning}, {"confirm", "show"},
       false},
      {"no manifest", nullptr, true, core::kExitFailure, {"File not found"}, {"confirm"}, false},
      {"bad count", "three\r\n1 tarnwick.exe\r\n", true, core::kExitFailure, {"Invalid numeric input"},
       {"confirm", "show"}, false},
      {"the task fails", "0\r\n", false, core::kExitFailure, {"Error : " + SysErrorText(ERROR_FILE_NOT_FOUND)},
       {"confirm", "show", "complete"}, false},
  };
  for (const auto& c : cases) {
    e2e::TempDir source, target;
    if (c.manifest) {
      ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), c.manifest));
    }
    if (c.withProgram) {
      ASSERT_TRUE(e2e::WriteFile(source.Join("tarnwick.exe"), *marker));
    }
    testsupport::RecordingMessages messages;
    TestClient client;
    RunSession session(messages);
    // The mark belongs to one session at a time. Each pass builds a new session, which must get
    // the mark again after the one of the pass before is gone; otherwise Run would end with
    // kExitAlreadyRunning.
    ASSERT_TRUE(session.MarkHeld()) << c.name;

    const SessionEnd end = session.Run(Request(source, target.Path(), RunMode::Install), client);
    EXPECT_EQ(end.exitCode, c.code) << c.name;
    EXPECT_EQ(messages.shown, c.messages) << c.name;
    EXPECT_EQ(client.asked, c.asked) << c.name;
    const std::string program = target.Join("tarnwick.exe");
    if (c.started) {
      EXPECT_TRUE(end.ran && end.clean) << c.name;
      // The program runs on its own after the session has started it, so its record may appear
      // only after Run has returned; hence the wait.
      EXPECT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(program).has_value(); })) << c.name;
      EXPECT_EQ(client.sink.log.back(), "Done") << c.name;
      // Windows does not delete a program file while it runs, so the removal is tried again until
      // the marker has ended. The result is not checked, as this is only tidying up.
      e2e::WaitUntil([&] { return e2e::RemoveTree(target.Path()); }, 5000);
    } else {
      EXPECT_FALSE(testsupport::ReadStartRecord(program).has_value()) << c.name << ": tasks after a failed run";
    }
  }
}

// Before anything is touched: a destination the run cannot use, another setup, a No to the question.
TEST(RunSession, WhatStopsASessionBeforeTheRunTouchesNothing) {
  e2e::TempDir source, outer;
  // A file of 154 characters: the destination may have 259 - 154 = 105 with its backslash.
  const std::string longName = std::string(150, 'n') + ".dat";
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), "1\r\n1 " + longName + "\r\n"));
  const std::string inside = outer.Join("inst");
  // 104 characters and the backslash make the 105 that the long file leaves, so a case that uses
  // this folder gets past the destination check and is stopped by what it is meant to test.
  ASSERT_LE(inside.size(), 104u) << "the test's folder is too deep for the file";
  // The backslash and the 110 characters are 111 on their own, over the limit of 105 however short
  // the temporary folder's path is.
  const std::string tooLong = inside + "\\" + std::string(110, 'x');
  struct Case {
    const char* name;
    std::string destination;
    RunMode kind;
    bool otherSetup;  // another setup holds the mark
    bool confirm;
    int code;
    std::vector<std::string> asked;
  };
  // An empty asked list for "another setup runs" means that the user is not even asked: the mark
  // is looked at before the question. A No is the user's own choice, so that case expects no
  // message.
  const Case cases[] = {
      {"relative", "inst", RunMode::Install, false, true, core::kExitBadCommandLine, {"refused"}},
      {"too long for the long file", tooLong, RunMode::Install, false, true, core::kExitBadCommandLine, {"refused"}},
      {"an uninstall of a drive's root", "C:\\", RunMode::Uninstall, false, true, core::kExitBadCommandLine,
       {"refused"}},
      {"another setup runs", inside, RunMode::Update, true, true, core::kExitAlreadyRunning, {}},
      {"answered No", inside, RunMode::Uninstall, false, false, core::kExitCancelled, {"confirm"}},
  };
  for (const Case& c : cases) {
    testsupport::RecordingMessages messages;
    TestClient client;
    client.confirm = c.confirm;
    std::optional<RunSession> other;
    // The other session is built first and so takes the mark. Declared before the tested one, it
    // is also destroyed after it and holds the mark through the whole Run.
    if (c.otherSetup) other.emplace(messages);
    RunSession session(messages);
    const SessionEnd end = session.Run(Request(source, c.destination, c.kind), client);
    EXPECT_EQ(end.exitCode, c.code) << c.name;
    EXPECT_FALSE(end.ran) << c.name;
    EXPECT_EQ(client.asked, c.asked) << c.name;
    if (c.code == core::kExitBadCommandLine) {
      ASSERT_EQ(messages.shown.size(), 1u) << c.name;
      // rfind with position 0 can match only at the very start, so a result of 0 means that the
      // message begins with the prefix.
      EXPECT_EQ(messages.shown[0].rfind("refused: ", 0), 0u) << c.name << ": the client's words";
    } else if (c.code == core::kExitAlreadyRunning) {
      EXPECT_EQ(messages.shown, std::vector<std::string>{core::text::kAnotherSetupRunning}) << c.name;
    } else {
      EXPECT_TRUE(messages.shown.empty()) << c.name;
    }
    EXPECT_TRUE(client.sink.log.empty()) << c.name;
    // Checked for each case, also those whose destination is acceptable: the folder must not be
    // created before the mark is held and the question answered.
    EXPECT_FALSE(e2e::DirExists(inside)) << c.name;
  }
}

// An uninstall session carries out the uninstall run and offers no tasks.
TEST(RunSession, AnUninstallRemovesWhatTheInstallMadeAndCompletesNothing) {
  e2e::TempDir source, outer;
  // The count covers files only. The D line makes a folder and is not counted, so 1 is right for
  // these two lines.
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), "1\r\nD sub\r\n1 sub\\a.dat\r\n"));
  ASSERT_TRUE(e2e::WriteFile(source.Join("sub\\a.dat"), "a"));
  const std::string inside = outer.Join("inst");
  testsupport::RecordingMessages messages;
  {
    // The block ends the install's session and so gives up its mark. Were it still alive, the
    // uninstall below would end with kExitAlreadyRunning.
    TestClient client;
    client.tasks = 0;
    RunSession session(messages);
    ASSERT_EQ(session.Run(Request(source, inside, RunMode::Install), client).exitCode, core::kExitOk);
    ASSERT_TRUE(e2e::FileExists(inside + "\\sub\\a.dat"));
  }
  // This client keeps its default task, so the absence of "complete" from its list shows that the
  // session did not offer tasks, not that there were none to do.
  TestClient client;
  RunSession session(messages);
  const SessionEnd end = session.Run(Request(source, inside, RunMode::Uninstall), client);
  EXPECT_EQ(end.exitCode, core::kExitOk);
  EXPECT_TRUE(end.ran && end.clean);
  EXPECT_EQ(client.asked, (std::vector<std::string>{"confirm", "show"}));
  EXPECT_EQ(client.sink.log.back(), "Done");
  // The destination folder itself must go, not just a.dat and sub, so nothing the install wrote
  // there for its own use may stay behind.
  EXPECT_FALSE(e2e::DirExists(inside));
  // Both sessions share these messages, so this covers the install too. The text after << is
  // evaluated only when the check fails, so front() is never called on an empty list.
  EXPECT_TRUE(messages.shown.empty()) << messages.shown.front();
}

bool HasLine(const std::vector<std::string>& log, const std::string& line) {
  // Compares whole lines: the outcome at the end must match as well, so a line that ends in
  // "Error" is not taken for one that ends in "Ok".
  return std::find(log.begin(), log.end(), line) != log.end();
}

// An unattended session is all or nothing, its tasks included: when one fails, the shortcuts the tasks made
// go with the files (a shortcut that was there before stays), and the session ends with 1603.
TEST(RunSession, AnUnattendedRunWhoseTaskFailsIsUndoneWithItsShortcuts) {
  // COM must stay initialised on this thread for as long as shortcuts are made, so this comes
  // first in the test and is destroyed last.
  const platform::ComInit com;  // the shortcuts are made by the shell's link object
  e2e::TempDir source, outer, shell;
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), "1\r\nD doc\r\n1 doc\\English\\index.htm\r\n"));
  ASSERT_TRUE(e2e::WriteFile(source.Join("doc\\English\\index.htm"), "help"));
  // Both folders lie in a temporary one, so the real desktop and start menu are left alone. They
  // end with a backslash because names are appended to them directly, as the lines below do.
  const run::ShortcutFolders folders{shell.Join("Desktop\\"), shell.Join("Programs\\")};
  ASSERT_TRUE(e2e::CreateDirectories(folders.desktop) && e2e::CreateDirectories(folders.programs));
  // The desktop task meets a shortcut that this run did not make. The undo has to tell it from the
  // group's new ones, which it removes.
  ASSERT_TRUE(e2e::WriteFile(folders.desktop + "Tarnwick.lnk", "an older shortcut"));
  const std::string inside = outer.Join("inst");
  testsupport::RecordingMessages messages;
  TestClient client;
  // The group's shortcuts are made, then the program (never installed) cannot be started.
  client.tasks = core::kTaskDesktopIcon | core::kTaskProgramGroup | core::kTaskRunProgram;
  RunSession session(messages);
  Request request(source, inside, RunMode::Install);
  const SessionEnd end = session.Run(request.AllOrNothing(folders), client);

  EXPECT_EQ(end.exitCode, core::kExitFailure);
  // "complete" in the list shows that the run's own items were clean; the failure, and with it the
  // undo, comes only from the tasks.
  EXPECT_EQ(client.asked, (std::vector<std::string>{"confirm", "show", "complete"}));
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Error : " + SysErrorText(ERROR_FILE_NOT_FOUND)})
      << "the task's own message, not the warning about the run's items";
  EXPECT_FALSE(e2e::DirExists(inside)) << testsupport::Join(client.sink.log);
  // The group's folder was made by the tasks, so it has to go along with the shortcuts in it.
  EXPECT_FALSE(e2e::DirExists(folders.programs + "Tarnwick")) << testsupport::Join(client.sink.log);
  EXPECT_TRUE(e2e::FileExists(folders.desktop + "Tarnwick.lnk")) << "the shortcut that was there before";
  const std::string group = shell.Join("Programs\\Tarnwick");
  EXPECT_TRUE(HasLine(client.sink.log, "Remove shortcut " + group + "\\Tarnwick.lnk .. Ok")) << testsupport::Join(client.sink.log);
  EXPECT_TRUE(HasLine(client.sink.log, "Remove sub-dir \"" + group + "\" .. Ok")) << testsupport::Join(client.sink.log);
  // Keeps the index below in range: with fewer than two lines, size() - 2 would wrap round to a
  // huge number.
  ASSERT_GE(client.sink.log.size(), 2u);
  // The summary of the undo is the next to last line, after the lines for the single items it took
  // back.
  EXPECT_EQ(client.sink.log[client.sink.log.size() - 2], "Undo this setup in \"" + inside + "\" .. Ok");
}

// Every session first undoes what a killed run left in its destination, inside the run's lines; one that
// cannot be undone yet stops the session before the run.
TEST(RunSession, AnInterruptedRunIsUndoneFirstOrTheSessionStops) {
  e2e::TempDir source, outer;
  ASSERT_TRUE(e2e::WriteFile(source.Join("setup.ini"), "1\r\n1 a.dat\r\n"));
  ASSERT_TRUE(e2e::WriteFile(source.Join("a.dat"), "a"));
  const std::string inside = outer.Join("inst");
  // A journal as a killed run leaves it: the header line, then an entry for half.dat, which the
  // undo answers by removing that file.
  const std::string journal = std::string(core::kJournalHeader) + "\r\nN half.dat\r\n";
  // The held case goes first and leaves half.dat and the journal behind. The second pass writes
  // both anew, and by then the handle of the first is closed.
  for (const bool held : {true, false}) {
    SCOPED_TRACE(held ? "a file of the killed run held open" : "nothing held");
    ASSERT_TRUE(e2e::WriteFile(inside + "\\half.dat", "the first bytes of a killed copy"));
    ASSERT_TRUE(e2e::WriteFile(inside + "\\" + core::kJournalName, journal));
    std::optional<platform::FileHandle> holder;
    if (held) {
      // Sharing is granted for reading but not for deleting, so Windows refuses to remove the file
      // while this handle is open. The undo then fails as it would if another program had the file
      // open.
      holder.emplace(::CreateFileA((inside + "\\half.dat").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(holder->Valid());
    }
    testsupport::RecordingMessages messages;
    TestClient client;
    // No program is installed here, so the default task would fail and turn the clean pass into
    // kExitFailure.
    client.tasks = 0;
    RunSession session(messages);
    const SessionEnd end = session.Run(Request(source, inside, RunMode::Update), client);
    const std::string undo = "Undo interrupted setup in \"" + inside + "\" .. ";
    if (held) {
      EXPECT_EQ(end.exitCode, core::kExitFailure);
      // The whole log is compared: the file that could not be removed, the undo's own result, then
      // "Done", which comes even though the run never began. No copying line may stand between
      // them.
      EXPECT_EQ(testsupport::Join(client.sink.log),
                testsupport::Join({"Remove file half.dat .. Error", undo + "Error", "Done"}));
      EXPECT_FALSE(e2e::FileExists(inside + "\\a.dat")) << "the run went on";
      // The journal has to outlive a failed undo: it is the record of what is still to be taken
      // back, and a later session needs it to try again.
      EXPECT_TRUE(e2e::FileExists(inside + "\\" + core::kJournalName));
    } else {
      EXPECT_EQ(end.exitCode, core::kExitOk);
      // The undo's lines come before the first copy, so the new files go into a folder already
      // cleared of the killed run's leavings.
      EXPECT_EQ(testsupport::Join(client.sink.log),
                testsupport::Join({"Remove file half.dat .. Ok", undo + "Ok", "copying file a.dat .. Ok", "Done"}));
      // Only the installed file may be left: half.dat and the old journal are gone, and the
      // finished run leaves no journal of its own.
      EXPECT_EQ(e2e::ListFolder(inside), std::vector<std::string>{"a.dat"});
    }
  }
}

}  // namespace
