// End-to-end tests of the completion dialog: shortcuts, program start and the end of the installer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "tests/support/Driver.h"
#include "tests/e2e/Session.h"
#include "tests/win/ShellTestSupport.h"

namespace {

const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

const char kDesktopBox[] = "Put Tarnwick icon to Desktop";
const char kGroupBox[] = "Create Tarnwick program group";
const char kRunBox[] = "Run Tarnwick now";
const char kFinish[] = " &Finish";

// Three files: the program and its two help pages, in the folders the shortcuts point into.
const char kManifest[] =
    "3\r\nD doc\\English\r\nD doc\\Russian\r\n1 tarnwick.exe\r\n1 doc\\English\\index.htm\r\n"
    "1 doc\\Russian\\index.htm\r\n";
const char kManifestWithoutProgram[] =
    "2\r\nD doc\\English\r\nD doc\\Russian\r\n1 doc\\English\\index.htm\r\n1 doc\\Russian\\index.htm\r\n";

// One installer in a distribution of its own, run up to its completion dialog.
class Installer {
 public:
  // destinationName: the destination folder below a temporary folder; withProgram: whether the
  // distribution holds tarnwick.exe (the stand-in that records its start).
  Installer(const std::string& destinationName, bool withProgram)
      : dist_(std::string(withProgram ? kManifest : kManifestWithoutProgram)),
        destination_(e2e::WithBackslash(target_.Join(destinationName))) {
    dist_.AddFile("doc\\English\\index.htm", "<html>English</html>");
    dist_.AddFile("doc\\Russian\\index.htm", "<html>Russian</html>");
    if (withProgram) dist_.AddFile("tarnwick.exe", e2e::MarkerProgram());
  }
  ~Installer() {
    process_.Terminate();
    // The started program may still be closing; its folder goes once it has.
    e2e::WaitUntil([this] { return e2e::RemoveTree(target_.Path()); });
  }

  // The destination as the installer keeps it, with its trailing backslash.
  const std::string& Destination() const { return destination_; }
  std::string Program() const { return destination_ + "tarnwick.exe"; }
  e2e::SetupProcess& Process() { return process_; }
  HWND Main() const { return main_; }

  // Starts setup.exe with these arguments; false (with the reason in Failure()) when it does not show its
  // main window.
  bool Start(const std::string& arguments) {
    if (!process_.Start(dist_.SetupExe(), arguments, dist_.Dir())) return Fail("start: " + process_.Error());
    main_ = process_.WaitForWindow(e2e::kMainCaption);
    return main_ ? true : Fail("no main window: " + process_.Describe());
  }

  // Runs Install or Update (the button's caption) into the destination, given without its trailing
  // backslash, and returns the completion dialog; nullptr (see Failure()) when it did not appear.
  HWND RunToDialog(const char* button) {
    HWND edit = nullptr;
    for (HWND child : e2e::Children(main_)) {
      if (e2e::ClassName(child) == "Edit" && !(::GetWindowLongA(child, GWL_STYLE) & ES_MULTILINE)) {
        edit = child;
        break;
      }
    }
    if (!edit) return NoWindow("no destination field: " + e2e::DescribeWindows(process_.Id()));
    std::string typed = destination_;
    typed.pop_back();
    if (!e2e::SetText(edit, typed)) return NoWindow("destination not accepted");
    const HWND start = e2e::FindChild(main_, "Button", button);
    // The window is disabled while an earlier completion step still runs: wait until it is ours again.
    if (!start || !e2e::WaitUntil([&] { return ::IsWindowEnabled(main_) && e2e::PostClick(start); })) {
      return NoWindow(std::string("cannot press ") + button + ": " + e2e::DescribeWindows(process_.Id()));
    }
    const HWND dialog = process_.WaitForWindow(e2e::kCompletionCaption);
    return dialog ? dialog : NoWindow("no completion dialog: " + e2e::DescribeWindows(process_.Id()));
  }

  // Waits for the installed program's start record.
  bool WaitForProgramStart() const {
    return e2e::WaitUntil([this] { return testsupport::ReadStartRecord(Program()).has_value(); });
  }

  const std::string& Failure() const { return failure_; }

 private:
  bool Fail(const std::string& why) {
    failure_ = why;
    return false;
  }
  HWND NoWindow(const std::string& why) {
    failure_ = why;
    return nullptr;
  }

  e2e::Distribution dist_;
  e2e::TempDir target_;
  std::string destination_;
  e2e::SetupProcess process_;
  HWND main_ = nullptr;
  std::string failure_;
};

struct Boxes {
  HWND desktop, group, run, finish;
};

Boxes FindBoxes(HWND dialog) {
  return Boxes{e2e::FindChild(dialog, "Button", kDesktopBox), e2e::FindChild(dialog, "Button", kGroupBox),
               e2e::FindChild(dialog, "Button", kRunBox), e2e::FindChild(dialog, "Button", kFinish)};
}

#define ASSERT_BOXES(boxes, pid)                                                                       \
  ASSERT_TRUE((boxes).desktop && (boxes).group && (boxes).run && (boxes).finish)                       \
      << e2e::DescribeWindows(pid)

void ExpectStartedIn(const Installer& setup) {
  std::string folder = setup.Destination();
  folder.pop_back();
  ASSERT_NO_FATAL_FAILURE(e2e::ExpectStartedFrom(setup.Program(), folder));
  EXPECT_EQ(testsupport::ReadStartRecord(setup.Program())->show, SW_SHOWNORMAL) << "its show command";
}

TEST(Completion, DialogLayoutAndKeyboardOrder) {
  Installer setup("Tarnwick", true);
  ASSERT_TRUE(setup.Start("/t")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Update");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());

  // Designed at 96 DPI; the prefix may run at another.
  const int dpi = ::GetDeviceCaps(platform::WindowDC(nullptr).Get(), LOGPIXELSY);
  RECT client{};
  ::GetClientRect(dialog, &client);
  EXPECT_EQ(client.right, ::MulDiv(386, dpi, 96)) << "client width at " << dpi << " DPI";
  EXPECT_EQ(client.bottom, ::MulDiv(200, dpi, 96)) << "client height at " << dpi << " DPI";
  const LONG style = ::GetWindowLongA(dialog, GWL_STYLE);
  EXPECT_TRUE(style & WS_SYSMENU) << "no close box";
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) << "style 0x" << std::hex << style;
  EXPECT_TRUE(::GetWindowLongA(boxes.finish, GWL_STYLE) & BS_DEFPUSHBUTTON) << "Finish is not the default button";
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), setup.Main()) << "the dialog must be owned by the main window";

  RECT outer{}, work{};
  ::GetWindowRect(dialog, &outer);
  ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  EXPECT_LE(std::abs((outer.left + outer.right) - (work.left + work.right)), 2) << "not centred horizontally";
  EXPECT_LE(std::abs((outer.top + outer.bottom) - (work.top + work.bottom)), 2) << "not centred vertically";

  // Tab goes Finish, the three boxes, and round again.
  const HWND order[] = {boxes.finish, boxes.desktop, boxes.group, boxes.run, boxes.finish};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_EQ(::GetNextDlgTabItem(dialog, order[i], FALSE), order[i + 1])
        << "after " << e2e::Text(order[i]) << " comes " << e2e::Text(::GetNextDlgTabItem(dialog, order[i], FALSE));
  }
  ASSERT_TRUE(e2e::SetCheck(boxes.run, false));
  ASSERT_TRUE(e2e::PostClick(boxes.finish));
}

// ---- One run to the dialog and beyond: the boxes as the mode sets them, what the user changes, and what
// the installer then makes, starts and reports. One row per case.

enum Box : unsigned { kDesktop = 1, kGroup = 2, kRun = 4, kNoBox = 0, kEveryBox = kDesktop | kGroup | kRun };

enum class Closing { kFinish, kCloseBox };
// What the user's machine is like before the run.
enum class Circumstance { kPlain, kEmptyDesktopValue, kFileWhereTheGroupGoes, kProgramMissing };
// What the installer does once the dialog is gone.
enum class Ending { kEnds, kStaysOpen };

// One showing of the dialog: the run's button, the boxes it comes up with ticked, the boxes the user then
// clears and how the dialog is closed.
struct Showing {
  const char* button;
  unsigned ticked;
  unsigned cleared;
  Closing closing;
};

struct CompletionCase {
  const char* name;
  Circumstance circumstance;
  const char* destination;  // below a temporary folder
  const char* arguments;
  std::vector<Showing> showings;  // the runs of one installer, in order
  Ending ending;
  bool programStarts;
  bool desktopShortcut;
  bool programGroup;
};

void PrintTo(const CompletionCase& c, std::ostream* out) { *out << c.name; }

// A row's fields: name, circumstance, destination, arguments; the showings; ending, program starts,
// desktop shortcut, program group. Kept out of clang-format: a row reads across.
// clang-format off
const CompletionCase kCompletionCases[] = {
    {"InstallMakesEveryShortcutStartsTheProgramAndEnds", Circumstance::kPlain, "Tarnwick", "",
     {{"&Install", kEveryBox, kNoBox, Closing::kFinish}},
     Ending::kEnds, true, true, true},
    {"UpdateClearsTheShortcutBoxesAndOnlyStartsTheProgram", Circumstance::kPlain, "Tarnwick", "/t",
     {{"&Update", kRun, kNoBox, Closing::kFinish}},
     Ending::kStaysOpen, true, false, false},
    // Run now keeps the user's choice from one showing to the next; the shortcut boxes are set anew.
    {"RunNowKeepsItsStateAcrossRunsOthersAreSetAnew", Circumstance::kPlain, "Tarnwick", "/t",
     {{"&Install", kEveryBox, kEveryBox, Closing::kFinish},
      {"&Install", kDesktop | kGroup, kDesktop | kGroup, Closing::kFinish}},
     Ending::kStaysOpen, false, false, false},
    // The title bar's close box does what Finish does; the desktop shortcut stands for the shortcut actions.
    {"CloseBoxCarriesOutTheCheckedActionsInAFolderWithBlanks", Circumstance::kPlain,
     "Program Files\\Tarn wick", "",
     {{"&Install", kEveryBox, kGroup, Closing::kCloseBox}},
     Ending::kEnds, true, true, false},
    // Only an exact, sole "/t" keeps the installer open.
    {"UpperCaseSlashTEnds", Circumstance::kPlain, "Tarnwick", "/T",
     {{"&Update", kRun, kRun, Closing::kFinish}},
     Ending::kEnds, false, false, false},
    {"SlashTWithMoreEnds", Circumstance::kPlain, "Tarnwick", "/t x",
     {{"&Update", kRun, kRun, Closing::kFinish}},
     Ending::kEnds, false, false, false},
    {"EmptyDesktopValueStillPutsTheIconOnTheDesktop", Circumstance::kEmptyDesktopValue, "Tarnwick", "",
     {{"&Install", kEveryBox, kGroup | kRun, Closing::kFinish}},
     Ending::kEnds, false, true, false},
    // The box shows the system's text; the installer ends once it is answered.
    {"MissingProgramIsReportedWithTheSystemsTextThenTheInstallerEnds", Circumstance::kProgramMissing, "Tarnwick", "",
     {{"&Update", kRun, kNoBox, Closing::kFinish}},
     Ending::kEnds, false, false, false},
    // One box for the group, not one per shortcut; the program still starts.
    {"GroupThatCannotBeSavedIsReportedOnceAndTheProgramStillStarts", Circumstance::kFileWhereTheGroupGoes,
     "Tarnwick", "",
     {{"&Install", kEveryBox, kDesktop, Closing::kFinish}},
     Ending::kEnds, true, false, false},
};
// clang-format on

// The boxes of one showing, by the Box bit that stands for each.
struct NamedBox {
  Box bit;
  const char* caption;
  HWND Boxes::*field;
};
const NamedBox kNamedBoxes[] = {
    {kDesktop, kDesktopBox, &Boxes::desktop}, {kGroup, kGroupBox, &Boxes::group}, {kRun, kRunBox, &Boxes::run}};

// The machine as the case wants it, set up before the installer starts and put back afterwards.
class Machine {
 public:
  explicit Machine(Circumstance circumstance) : circumstance_(circumstance) {}

  // Sets the circumstance up; false (with the reason in Failure()) when it cannot be.
  bool Prepare() {
    if (circumstance_ == Circumstance::kEmptyDesktopValue) {
      desktopValue_.emplace("Desktop");
      e2e::RemoveTree(kRootLink);
      return desktopValue_->Set(REG_SZ, "") ? true : Fail("the Desktop value cannot be emptied");
    }
    if (circumstance_ == Circumstance::kFileWhereTheGroupGoes) {
      // A file where the group folder should go: the folder cannot be made and no shortcut saved in it.
      const std::string group = e2e::FoldersOf(e2e::Place::User).Group();
      if (!e2e::WriteFile(group, "not a folder")) return Fail("cannot write " + group);
      const std::string blocked = group + "\\Tarnwick.lnk";
      const platform::FileHandle made(::CreateFileA(blocked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      if (made) return Fail(blocked + " could be made");
      expectedError_ = ::GetLastError();
    }
    if (circumstance_ == Circumstance::kProgramMissing) expectedError_ = ERROR_FILE_NOT_FOUND;
    return true;
  }

  bool WithProgram() const { return circumstance_ != Circumstance::kProgramMissing; }
  // The error the installer reports in a box, if it reports one.
  const std::optional<DWORD>& ExpectedError() const { return expectedError_; }
  // Whether a shortcut ended up at the root of the drive (and removes it).
  bool ShortcutAtTheRoot() const {
    const bool atRoot = e2e::FileExists(kRootLink);
    e2e::RemoveTree(kRootLink);
    return atRoot;
  }
  const std::string& Failure() const { return failure_; }

 private:
  static constexpr const char* kRootLink = "C:\\Tarnwick.lnk";

  bool Fail(const std::string& why) {
    failure_ = why;
    return false;
  }

  Circumstance circumstance_;
  std::optional<testsupport::ShellFolderValue> desktopValue_;
  std::optional<DWORD> expectedError_;
  std::string failure_;
};

class CompletionRun : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(CompletionRun, BoxesShortcutsProgramStartAndEnd) {
  const CompletionCase& c = GetParam();
  e2e::ShortcutCleanup cleanup;
  Machine machine(c.circumstance);
  ASSERT_TRUE(machine.Prepare()) << machine.Failure();
  Installer setup(c.destination, machine.WithProgram());
  ASSERT_TRUE(setup.Start(c.arguments)) << setup.Failure();

  for (std::size_t i = 0; i < c.showings.size(); ++i) {
    const Showing& showing = c.showings[i];
    SCOPED_TRACE("showing " + std::to_string(i + 1) + " after " + showing.button);
    const HWND dialog = setup.RunToDialog(showing.button);
    ASSERT_NE(dialog, nullptr) << setup.Failure();
    const Boxes boxes = FindBoxes(dialog);
    ASSERT_BOXES(boxes, setup.Process().Id());
    // Desktop and group are preset by the mode each time; Run now is checked at design and then keeps
    // what the user left it at.
    for (const NamedBox& box : kNamedBoxes) {
      const bool ticked = (showing.ticked & box.bit) != 0;
      ASSERT_EQ(e2e::IsChecked(boxes.*box.field), ticked) << box.caption;
    }
    for (const NamedBox& box : kNamedBoxes) {
      if (showing.cleared & box.bit) {
        ASSERT_TRUE(e2e::SetCheck(boxes.*box.field, false)) << box.caption;
      }
    }
    if (showing.closing == Closing::kFinish) {
      ASSERT_TRUE(e2e::PostClick(boxes.finish));
    } else {
      ASSERT_TRUE(::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0));
    }
    if (i + 1 < c.showings.size() || c.ending == Ending::kStaysOpen) {
      ASSERT_TRUE(e2e::WaitUntil([&] { return !e2e::IsVisible(dialog); })) << "the dialog did not close";
    }
  }

  if (machine.ExpectedError()) {
    const HWND box = e2e::WaitForDialog(setup.Process().Id(), e2e::kBoxCaption);
    ASSERT_NE(box, nullptr) << "no error box: " << e2e::DescribeWindows(setup.Process().Id());
    EXPECT_EQ(e2e::TrimEnd(e2e::MessageBoxText(box)),
              e2e::TrimEnd("Error : " + e2e::SystemText(*machine.ExpectedError())));
    EXPECT_TRUE(setup.Process().IsRunning()) << "the installer ended before the box was answered";
    ASSERT_TRUE(e2e::PressOk(box));
  }
  // The program starts after the shortcut steps: once it has, they are over.
  if (c.programStarts) {
    ASSERT_TRUE(setup.WaitForProgramStart()) << "tarnwick.exe in " << setup.Destination()
                                             << " was not started: " << e2e::DescribeWindows(setup.Process().Id());
    ExpectStartedIn(setup);
  }
  if (c.ending == Ending::kEnds) {
    ASSERT_TRUE(setup.Process().WaitForExit()) << "the installer did not end: " << setup.Process().Describe();
  } else {
    EXPECT_TRUE(setup.Process().IsRunning()) << "\"/t\" must keep the installer open: " << setup.Process().Describe();
    EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowEnabled(setup.Main()) && e2e::IsVisible(setup.Main()); }))
        << "the main window is not back: " << setup.Process().Describe();
  }
  if (!c.programStarts) {
    EXPECT_FALSE(testsupport::ReadStartRecord(setup.Program()).has_value()) << "tarnwick.exe was started";
  }

  const std::string dest = setup.Destination();
  if (c.circumstance == Circumstance::kEmptyDesktopValue) {
    EXPECT_FALSE(machine.ShortcutAtTheRoot()) << "the shortcut went to the root of the drive";
  }
  // With the Desktop value empty the user's desktop is the shell's folder, as the installer finds it.
  const e2e::ShortcutFolders user = e2e::FoldersOf(e2e::Place::User);
  if (c.desktopShortcut) {
    e2e::ExpectDesktopShortcut(user.DesktopLink(), dest);
  } else {
    EXPECT_FALSE(e2e::FileExists(user.DesktopLink())) << user.DesktopLink();
  }
  if (c.programGroup) {
    e2e::ExpectGroupShortcuts(user.Group(), dest);
  } else {
    EXPECT_FALSE(e2e::DirExists(user.Group())) << user.Group();
  }
}

INSTANTIATE_TEST_SUITE_P(Completion, CompletionRun, ::testing::ValuesIn(kCompletionCases),
                         [](const ::testing::TestParamInfo<CompletionCase>& info) { return info.param.name; });

}  // namespace
