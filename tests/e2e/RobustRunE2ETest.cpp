// Runs of the real setup.exe under conditions a plain install never meets: folders that already exist, a
// run killed halfway, manifests cut short or holding paths the file system cannot take, destinations
// without a root and a click that arrives while a run is going on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Journal.h"
#include "core/ScopeExit.h"
#include "platform/Handles.h"
#include "tests/support/Driver.h"
#include "tests/e2e/Session.h"

namespace {

const char kWarning[] = "Warning : during setup was some errors !\rSee log";
const char kNeedsPath[] = "Please enter the destination path, for example C:\\Program Files\\Tarnwick.";
const char kNeedsRoot[] =
    "The destination path must start with a drive (C:\\) or a network share (\\\\server\\share\\), for example "
    "C:\\Program Files\\Tarnwick.";

using e2e::Fingerprint;
using e2e::MakeLargeFile;
using e2e::Names;
using e2e::Visible;
using e2e::operator+;

// The main window's log after a run of these lines: they, then "Done".
std::string Log(const std::vector<std::string>& lines) {
  return e2e::LogWindowText(lines + std::vector<std::string>{"Done"});
}

// How a run ended, as the user sees it.
struct Outcome {
  std::string log;      // the log once the run is over
  std::string message;  // the message box the run ended with; empty for none
  bool completed;       // the completion dialog came up

  bool operator==(const Outcome& other) const {
    return log == other.log && message == other.message && completed == other.completed;
  }
};

void PrintTo(const Outcome& outcome, std::ostream* os) {
  *os << "\n  log:";
  for (std::size_t start = 0;;) {
    const std::size_t end = outcome.log.find("\r\n", start);
    *os << "\n    " << Visible(outcome.log.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  *os << "\n  message box: " << (outcome.message.empty() ? "none" : "\"" + Visible(outcome.message) + "\"")
      << "\n  completion dialog: " << (outcome.completed ? "shown" : "not shown") << "\n";
}

// The path in the form the wide file functions take beyond MAX_PATH characters. The ANSI ones, and so
// the driver's, stop at MAX_PATH; an item path of 255 characters below a folder goes past it.
std::wstring LongPath(const std::string& path) {
  std::wstring wide(path.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &wide[0], static_cast<int>(wide.size()))));
  return L"\\\\?\\" + wide;
}

// Deletes the files when it goes: files with paths too long for the driver's RemoveTree would keep their
// temporary folders from going.
struct LongFiles {
  std::vector<std::string> paths;
  ~LongFiles() {
    for (const std::string& path : paths) ::DeleteFileW(LongPath(path).c_str());
  }
};

// A distribution with this manifest and these payload files; each file holds its own name, so an
// installed copy shows which source it came from. Throws std::runtime_error when a file cannot be made.
e2e::Distribution MakeDistribution(const std::string& ini, const std::vector<std::string>& files = {}) {
  e2e::Distribution dist(ini);
  for (const std::string& file : files) {
    const std::string path = dist.Dir() + file;
    if (path.size() < MAX_PATH) {
      dist.AddFile(file, file);
      continue;
    }
    e2e::CreateDirectories(path.substr(0, path.rfind('\\')));
    platform::FileHandle out(::CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    if (out.Get() == INVALID_HANDLE_VALUE ||
        !::WriteFile(out.Get(), file.data(), static_cast<DWORD>(file.size()), &written, nullptr))
      throw std::runtime_error("cannot write " + path + ": " + e2e::ErrorText(GetLastError()));
  }
  return dist;
}

class RobustRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(e2e::DeleteUserKey("Software\\Velmor\\Tarnwick")); }

  // Starts the installer with "/t", which keeps it open after a clean run, in the distribution's folder
  // unless another working folder is given.
  void Start(const e2e::Distribution& dist, const std::string& workingDir = std::string()) {
    ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", workingDir.empty() ? dist.Dir() : workingDir)) << setup.Error();
    main = setup.WaitForWindow(e2e::kMainCaption);
    ASSERT_NE(main, nullptr) << setup.Describe();
    destination = e2e::FindEdit(main, false);
    log = e2e::FindLog(main);
    ASSERT_TRUE(destination && log) << e2e::DescribeWindows(setup.Id());
  }

  HWND Button(const char* caption) { return e2e::FindChild(main, "Button", caption); }

  // Types the destination, presses the button and waits for the run to end.
  Outcome Run(const char* button, const std::string& destinationText, DWORD timeoutMs = e2e::kRunMs) {
    EXPECT_TRUE(e2e::SetText(destination, destinationText));
    EXPECT_TRUE(e2e::PostClick(Button(button))) << button << " cannot be pressed: " << e2e::DescribeWindows(setup.Id());
    return AwaitEnd(timeoutMs);
  }

  // A run ends with a message box (taken with OK) or the completion dialog (closed with every box
  // cleared, so that nothing lands on the desktop). The completion dialog would follow the box at once,
  // so after a box it is looked for briefly.
  Outcome AwaitEnd(DWORD timeoutMs) {
    Outcome outcome{std::string(), std::string(), false};
    HWND box = nullptr;
    HWND done = nullptr;
    e2e::WaitUntil(
        [&] {
          box = e2e::WaitForDialog(setup.Id(), nullptr, 0);
          done = box ? nullptr : setup.WaitForWindow(e2e::kCompletionCaption, 0);
          return box || done || !setup.IsRunning();
        },
        timeoutMs);
    if (box) {
      outcome.message = e2e::MessageBoxText(box);
      e2e::PressOk(box);
      e2e::WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
      done = setup.WaitForWindow(e2e::kCompletionCaption, 1500);
    }
    if (done) {
      outcome.completed = true;
      CloseCompletion(done);
    }
    outcome.log = e2e::Text(log);
    return outcome;
  }

  void CloseCompletion(HWND done) {
    EXPECT_TRUE(e2e::FinishWithNothingChecked(done)) << e2e::DescribeWindows(setup.Id());
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(done); }));
  }

  void ExpectIdle() {
    for (const char* caption : {"&Install", "&Update", "&Exit"})
      EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::IsEnabled(Button(caption)); }, 5000)) << caption << " stays disabled";
    EXPECT_TRUE(e2e::IsEnabled(destination));
  }

  e2e::TempDir target;
  // A running installer holds its own folder and its working folder: a case that makes folders of its own
  // stops it (a ScopeExit declared after them) before they are removed.
  e2e::SetupProcess setup;
  HWND main = nullptr, destination = nullptr, log = nullptr;
};

TEST_F(RobustRunTest, FolderItemsThatExistAlreadyAreOkWhenRunAgain) {
  // A bare "D" names the destination itself; "doc\" is written with its trailing backslash.
  const auto dist = MakeDistribution("1\r\nD\r\nD doc\\\r\n1 doc\\readme.txt\r\n", {"doc\\readme.txt"});
  const core::ScopeExit stop([this] { setup.Terminate(); });
  const std::string dest = target.Join("app");  // made by the first run, found by the second
  const Outcome clean{Log({"Create sub-dir \"" + dest + "\\\" .. Ok", "Create sub-dir \"" + dest + "\\doc\\\" .. Ok",
                           "copying file doc\\readme.txt .. Ok"}),
                      "", true};
  ASSERT_NO_FATAL_FAILURE(Start(dist));
  EXPECT_EQ(Run("&Install", dest), clean) << "first run";
  EXPECT_EQ(Run("&Update", dest), clean) << "second run over the same destination";
  EXPECT_EQ(e2e::ReadFile(dest + "\\doc\\readme.txt").value_or("<missing>"), "doc\\readme.txt");
}

TEST_F(RobustRunTest, AKilledCopyIsUndoneByTheNextStart) {
  // A new file, and a file that replaces an older one: killed in the middle of the copy, as by a crash or
  // a deployment tool's time-out, and set right by the next start.
  const struct {
    const char* what;
    std::optional<std::string> before;  // the destination's big.dat before the run
  } cases[] = {{"a new file", std::nullopt}, {"a replacing copy", std::string("the old big.dat")}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir dest;
    e2e::Distribution dist(std::string("1\r\n1 big.dat\r\n"));
    ASSERT_NO_FATAL_FAILURE(MakeLargeFile(dist.Dir() + "big.dat", e2e::kLongCopySize));
    const std::string source = Fingerprint(dist.Dir() + "big.dat");
    const std::string installed = dest.Join("big.dat");
    if (c.before) {
      ASSERT_TRUE(e2e::WriteFile(installed, *c.before));
    }
    const auto before = e2e::ListFolder(dest.Path());
    const core::ScopeExit stop([this] { setup.Terminate(); });

    ASSERT_NO_FATAL_FAILURE(Start(dist));
    ASSERT_TRUE(e2e::SetText(destination, dest.Path()));
    ASSERT_TRUE(e2e::PostClick(Button("&Install")));
    // Stopped the moment the copy shows in the destination, when it is far from done. Looked at every
    // millisecond rather than at the driver's pace: the copy runs on meanwhile. The run's journal comes
    // first, before anything changes; what counts is the copy.
    const auto withoutJournal = [&] {
      std::vector<std::string> names = e2e::ListFolder(dest.Path());
      names.erase(std::remove(names.begin(), names.end(), std::string(core::kJournalName)), names.end());
      return names;
    };
    const auto copying = [&] { return withoutJournal() != before; };
    for (const ULONGLONG deadline = GetTickCount64() + e2e::kRunMs; !copying() && GetTickCount64() < deadline;) Sleep(1);
    ASSERT_TRUE(copying()) << "the copy never showed: " << setup.Describe();
    ASSERT_TRUE(setup.IsRunning()) << "the copy ended before it could be stopped: " << setup.Describe();
    setup.Terminate();
    ASSERT_TRUE(e2e::WaitUntil([&] { return !setup.IsRunning(); }, 5000));
    // What the kill left is recorded in the journal: a new file's first bytes under its name, or a
    // replaced file's old bytes aside (a temporary's name) and the new one's first bytes under its name.
    EXPECT_TRUE(e2e::FileExists(dest.Join(core::kJournalName)));
    const std::vector<std::string> left = withoutJournal();
    const bool aside = std::any_of(left.begin(), left.end(), [](const std::string& n) { return n.compare(0, 3, "tws") == 0; });
    const bool partial = e2e::FileExists(installed) && e2e::ReadFile(installed) != c.before;

    // The next run undoes the killed one first, then copies the file in full.
    std::vector<std::string> lines;
    if (c.before && aside) lines.push_back("Restore file big.dat .. Ok");
    if (!c.before && partial) lines.push_back("Remove file big.dat .. Ok");
    lines.push_back("Undo interrupted setup in \"" + dest.Path() + "\" .. Ok");
    lines.push_back("copying file big.dat .. Ok");
    ASSERT_NO_FATAL_FAILURE(Start(dist));
    EXPECT_EQ(Run("&Update", dest.Path(), 2 * e2e::kRunMs), (Outcome{Log(lines), "", true}));
    EXPECT_EQ(Fingerprint(installed), source);
    EXPECT_EQ(Names(e2e::ListFolder(dest.Path())), Names({"big.dat"}));
  }
}

TEST_F(RobustRunTest, TheWindowAnswersWhileALargeFileIsCopied) {
  e2e::Distribution dist(std::string("1\r\n1 big.dat\r\n"));
  ASSERT_NO_FATAL_FAILURE(MakeLargeFile(dist.Dir() + "big.dat", e2e::kLongCopySize));
  const core::ScopeExit stop([this] { setup.Terminate(); });
  ASSERT_NO_FATAL_FAILURE(Start(dist));
  ASSERT_TRUE(e2e::SetText(destination, target.Path()));
  ASSERT_TRUE(e2e::PostClick(Button("&Install")));
  // Every answered read of the log is a moment the window handled its messages. One that shows the copy's
  // line without its outcome was answered in the middle of the copy.
  const std::string copying = "copying file big.dat .. ";
  int answeredDuringCopy = 0;
  std::string text;
  for (const ULONGLONG deadline = GetTickCount64() + 2 * e2e::kRunMs;
       text.find(copying + "Ok") == std::string::npos && setup.IsRunning() && GetTickCount64() < deadline;) {
    text = e2e::Text(log);
    if (text.size() >= copying.size() && text.compare(text.size() - copying.size(), copying.size(), copying) == 0) {
      ++answeredDuringCopy;
    }
  }
  EXPECT_NE(text.find(copying + "Ok"), std::string::npos) << "the copy did not end well: " << Visible(text);
  EXPECT_GE(answeredDuringCopy, 1) << "the window did not answer while the file was copied";
  EXPECT_EQ(AwaitEnd(e2e::kRunMs).message, "");
}

TEST_F(RobustRunTest, AFolderItemThatCannotBeMadeWarnsAndOffersNoCompletion) {
  // A file stands where the folder, or a folder above it, should go.
  for (const std::string item : {"blocker\\sub", "blocker"}) {
    SCOPED_TRACE("D " + item);
    e2e::TempDir dest;
    ASSERT_TRUE(e2e::WriteFile(dest.Join("blocker"), "a file"));
    const auto dist = MakeDistribution("1\r\nD " + item + "\r\n1 good.txt\r\n", {"good.txt"});
    const core::ScopeExit stop([this] { setup.Terminate(); });
    ASSERT_NO_FATAL_FAILURE(Start(dist));
    EXPECT_EQ(Run("&Install", dest.Path()),
              (Outcome{Log({"Create sub-dir \"" + dest.Join(item) + "\" .. Error", "copying file good.txt .. Ok"}),
                       kWarning, false}));
    EXPECT_EQ(e2e::ReadFile(dest.Join("good.txt")).value_or("<missing>"), "good.txt") << "the good items still run";
    ExpectIdle();
  }
}

TEST_F(RobustRunTest, AManifestThatEndsBeforeItsCountIsAnError) {
  const std::string d = target.Path() + "\\";
  const struct {
    std::string ini;
    std::vector<std::string> lines;
    bool clean;
  } cases[] = {
      // Only CR ends a line: with LF alone the whole file is the count's line.
      {"2\nD d\n1 a\n1 b\n", {"setup.ini lists 2 files, found 0 .. Error"}, false},
      {"2\r\n", {"setup.ini lists 2 files, found 0 .. Error"}, false},
      {"1\r\n", {"setup.ini lists 1 file, found 0 .. Error"}, false},
      {std::string("2\r\n1 a\r\n\x1A") + "1 b\r\n", {"copying file a .. Ok", "setup.ini lists 2 files, found 1 .. Error"}, false},
      // Folder items are not counted.
      {"3\r\nD d\r\n1 a\r\n1 b\r\n",
       {"Create sub-dir \"" + d + "d\" .. Ok", "copying file a .. Ok", "copying file b .. Ok",
        "setup.ini lists 3 files, found 2 .. Error"},
       false},
      // More items than the count is a manifest written by hand, not a cut one.
      {"1\r\n1 a\r\n1 b\r\n", {"copying file a .. Ok", "copying file b .. Ok"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("setup.ini \"" + Visible(c.ini) + "\"");
    const auto dist = MakeDistribution(c.ini, {"a", "b"});
    const core::ScopeExit stop([this] { setup.Terminate(); });
    ASSERT_NO_FATAL_FAILURE(Start(dist));
    EXPECT_EQ(Run("&Install", target.Path()), (Outcome{Log(c.lines), c.clean ? "" : kWarning, c.clean}));
    ExpectIdle();
  }
}

TEST_F(RobustRunTest, ItemPathsTheFileSystemCannotTakeAreErrorsAndCreateNothing) {
  const std::string d = target.Path() + "\\";
  // With "sub\" in front, 251 characters make a 255-character path: the longest an item carries.
  const std::string longest = "sub\\" + std::string(251, 'a');
  const struct {
    std::vector<std::string> items;
    std::vector<std::string> sources;
    std::vector<std::string> lines;
  } cases[] = {
      // Cut to its first 255 characters the path names a file that exists; the cut path is not the item.
      {{"1 " + longest + ".txt"}, {longest}, {"copying file " + longest + " .. Error"}},
      {{"D C:\\evil"}, {}, {"Create sub-dir \"" + d + "C:\\evil\" .. Error"}},
      {{"D x:y"}, {}, {"Create sub-dir \"" + d + "x:y\" .. Error"}},
      {{"1 a.txt:s"}, {"a.txt"}, {"copying file a.txt:s .. Error"}},
      {{"1 C:x.txt"}, {"x.txt"}, {"copying file C:x.txt .. Error"}},
      // The system's text functions would end the path at the zero: "a" exists and must not be taken.
      {{std::string("1 a\0b.txt", 9)}, {"a"}, {"copying file a?b.txt .. Error"}},
      {{"1 x\x01y.txt", "1 bell\x07.txt"}, {}, {"copying file x?y.txt .. Error", "copying file bell?.txt .. Error"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("items " + Names(c.items));
    ASSERT_TRUE(e2e::RemoveTree(target.Path()) && e2e::CreateDirectories(target.Path()));
    int files = 1;
    std::string body;
    for (const std::string& item : c.items) {
      body += item + "\r\n";
      files += item[0] == 'D' ? 0 : 1;
    }
    const auto dist = MakeDistribution(std::to_string(files) + "\r\n" + body + "1 good.txt\r\n", c.sources);
    dist.AddFile("good.txt", "good.txt");
    LongFiles longFiles;
    for (const std::string& source : c.sources) longFiles.paths = {dist.Dir() + source, d + source};
    const core::ScopeExit stop([this] { setup.Terminate(); });
    std::vector<std::string> lines = c.lines;
    lines.push_back("copying file good.txt .. Ok");
    ASSERT_NO_FATAL_FAILURE(Start(dist));
    EXPECT_EQ(Run("&Install", target.Path()), (Outcome{Log(lines), kWarning, false}));
    EXPECT_EQ(Names(e2e::ListFolder(target.Path())), Names({"good.txt"})) << "what the run made";
    ExpectIdle();
  }
}

TEST_F(RobustRunTest, AnEmptyDestinationOrOneWithoutADriveOrShareIsRefusedBeforeAnythingIsMade) {
  const struct { const char* typed; const char* message; } cases[] = {
      {"Tarnwick", kNeedsRoot}, {"C:Tarnwick", kNeedsRoot}, {"relative\\dir", kNeedsRoot},
      {"", kNeedsPath}, {"   ", kNeedsPath},
  };
  for (const auto& c : cases) {
    const char* typed = c.typed;
    SCOPED_TRACE(std::string("destination \"") + typed + "\"");
    const auto dist = MakeDistribution("1\r\nD doc\r\n1 a.txt\r\n", {"a.txt"});
    e2e::TempDir work;  // the installer's working folder, where a relative path would lead
    const auto distBefore = e2e::ListFolder(dist.Dir());
    const core::ScopeExit stop([this] { setup.Terminate(); });
    ASSERT_NO_FATAL_FAILURE(Start(dist, work.Path()));
    EXPECT_EQ(Run("&Install", typed), (Outcome{"", c.message, false}));
    EXPECT_FALSE(e2e::IsVisible(log)) << "the log came up";
    EXPECT_EQ(Names(e2e::ListFolder(work.Path())), Names({})) << "made in the working folder";
    EXPECT_EQ(Names(e2e::ListFolder(dist.Dir())), Names(distBefore)) << "made in the distribution";
    ExpectIdle();
  }
}

TEST_F(RobustRunTest, BlanksAroundTheDestinationAreDropped) {
  const auto dist = MakeDistribution("1\r\nD doc\r\n1 a.txt\r\n", {"a.txt"});
  const core::ScopeExit stop([this] { setup.Terminate(); });
  const std::string d = target.Path() + "\\";
  ASSERT_NO_FATAL_FAILURE(Start(dist));
  EXPECT_EQ(Run("&Install", "   " + target.Path() + "   "),
            (Outcome{Log({"Create sub-dir \"" + d + "doc\" .. Ok", "copying file a.txt .. Ok"}), "", true}));
  EXPECT_EQ(Names(e2e::ListFolder(target.Path())), Names({"a.txt", "doc"}));
}

// A click posted to a button during a run, where no person could click it (Wine runs a BM_CLICK posted to a
// disabled button): Browse would open the folder dialog and hold the copy, Install or Update would start a
// second run inside the first, Exit would close the window in the middle of it. None does anything.
TEST_F(RobustRunTest, ClicksPostedToTheDisabledButtonsDuringARunDoNothing) {
  const e2e::Distribution dist(std::string("1\r\n1 big.dat\r\n"));
  ASSERT_NO_FATAL_FAILURE(MakeLargeFile(dist.Dir() + "big.dat", e2e::kLongCopySize));
  const Outcome clean{Log({"copying file big.dat .. Ok"}), "", true};
  for (const char* caption : {"...", "&Install", "&Update", "&Exit"}) {
    SCOPED_TRACE(caption);
    e2e::TempDir dest;
    const core::ScopeExit stop([this] { setup.Terminate(); });
    ASSERT_NO_FATAL_FAILURE(Start(dist));
    const HWND button = Button(caption);
    ASSERT_NE(button, nullptr) << e2e::DescribeWindows(setup.Id());
    ASSERT_TRUE(e2e::SetText(destination, dest.Path()));
    ASSERT_TRUE(e2e::PostClick(Button("&Install")));
    // Caught the moment the copy shows, far from done, and held while the click is posted: it reaches the
    // window while the run still goes on.
    const auto copying = [&] { return !e2e::ListFolder(dest.Path()).empty(); };
    for (const ULONGLONG deadline = GetTickCount64() + e2e::kRunMs; !copying() && GetTickCount64() < deadline;) Sleep(1);
    ASSERT_TRUE(copying()) << "the copy never showed: " << setup.Describe();
    {
      const e2e::Frozen hold(setup.Id());
      ASSERT_TRUE(hold.Holds()) << setup.Describe();
      ASSERT_TRUE(setup.IsRunning() && !e2e::IsEnabled(button)) << "the run ended before the click: " << setup.Describe();
      ASSERT_TRUE(PostMessageA(button, BM_CLICK, 0, 0));
    }
    // Nothing but the run's own end comes up: no folder dialog, no box, the window still there.
    std::vector<std::string> unexpected;
    HWND done = nullptr;
    e2e::WaitUntil(
        [&] {
          for (HWND window : e2e::TopLevelWindows(setup.Id())) {
            if (window == main || !IsWindowVisible(window)) continue;
            if (e2e::Text(window) == e2e::kCompletionCaption) {
              done = window;
            } else {
              unexpected.push_back(e2e::ClassName(window) + " \"" + e2e::Text(window) + "\"");
            }
          }
          return done || !unexpected.empty() || !setup.IsRunning();
        },
        2 * e2e::kRunMs);
    EXPECT_EQ(Names(unexpected), Names({})) << "shown during the run";
    ASSERT_NE(done, nullptr) << "the run did not end with its completion dialog: " << setup.Describe();
    CloseCompletion(done);
    // A second run would have ended first; the first would then come with a completion dialog of its own.
    EXPECT_FALSE(e2e::WaitUntil([&] { return setup.WaitForWindow(e2e::kCompletionCaption, 0) != nullptr; }, 1500))
        << "a second completion dialog";
    EXPECT_EQ(e2e::Text(log), clean.log);
    EXPECT_TRUE(setup.IsRunning() && IsWindowVisible(main)) << "the window went: " << setup.Describe();
    EXPECT_EQ(e2e::FileSize(dest.Join("big.dat")), e2e::kLongCopySize);
  }
}

TEST_F(RobustRunTest, AClickOnInstallDuringARunStartsNoSecondRun) {
  // Enough files that the run is still going when the click arrives.
  const int kFolders = 4, kPerFolder = 375;
  std::string ini = std::to_string(kFolders * kPerFolder) + "\r\n";
  std::vector<std::string> lines;
  std::vector<std::string> files;
  for (int f = 0; f < kFolders; ++f) {
    ini += "D f" + std::to_string(f) + "\r\n";
    lines.push_back("Create sub-dir \"" + target.Join("f" + std::to_string(f)) + "\" .. Ok");
  }
  for (int f = 0; f < kFolders; ++f) {
    for (int n = 0; n < kPerFolder; ++n) {
      files.push_back("f" + std::to_string(f) + "\\n" + std::to_string(n) + ".txt");
      ini += "1 " + files.back() + "\r\n";
      lines.push_back("copying file " + files.back() + " .. Ok");
    }
  }
  const std::string expected = Log(lines);
  const auto dist = MakeDistribution(ini, files);
  const core::ScopeExit stop([this] { setup.Terminate(); });
  ASSERT_NO_FATAL_FAILURE(Start(dist));
  ASSERT_TRUE(e2e::SetText(destination, target.Path()));
  HWND install = Button("&Install");
  ASSERT_TRUE(e2e::PostClick(install));
  ASSERT_TRUE(e2e::WaitUntil([&] { return !e2e::Text(log).empty(); })) << setup.Describe();
  ASSERT_FALSE(e2e::IsEnabled(install)) << "the run ended before the second click could reach it";
  // A click straight to the disabled button: what a queued or scripted click does.
  ASSERT_TRUE(::PostMessageA(install, BM_CLICK, 0, 0));

  HWND done = setup.WaitForWindow(e2e::kCompletionCaption, 2 * e2e::kRunMs);
  ASSERT_NE(done, nullptr) << e2e::Text(log).substr(0, 2000) << setup.Describe();
  CloseCompletion(done);
  // A run started inside the first one ends first; the first then goes on with its own items and ends
  // with a completion dialog of its own.
  HWND again = nullptr;
  e2e::WaitUntil(
      [&] {
        again = setup.WaitForWindow(e2e::kCompletionCaption, 0);
        return again || e2e::Text(log) != expected;
      },
      3000);
  EXPECT_EQ(again, nullptr) << "a second completion dialog";
  if (again) CloseCompletion(again);

  const std::string shown = e2e::Text(log);
  if (shown != expected) {
    std::size_t same = 0;
    while (same < shown.size() && same < expected.size() && shown[same] == expected[same]) ++same;
    const std::size_t from = shown.rfind('\n', same) == std::string::npos ? 0 : shown.rfind('\n', same) + 1;
    ADD_FAILURE() << "the log differs from one run's (" << expected.size() << " characters, " << lines.size() + 1
                  << " lines) after " << same << " characters; it has " << shown.size() << " characters, "
                  << "from the line that differs on:\n" << Visible(shown.substr(from, 300));
  }
}

}  // namespace
