// End-to-end tests of the completion dialog: shortcuts, program start and the end of the installer.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/e2e/Driver.h"
#include "tests/win/ShellTestSupport.h"

namespace {

const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

const char kMainCaption[] = "Tarnwick Setup";
const char kDialogCaption[] = "Setup complete";
const char kBoxCaption[] = "setup";  // the application's title: the program file's name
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

std::string WithBackslash(std::string dir) {
  if (!dir.empty() && dir.back() != '\\') dir += '\\';
  return dir;
}

// The user's folder as the installer finds it: the Shell Folders value, else the shell's answer.
std::string UserFolder(const char* valueName, int csidl) {
  const auto value = e2e::GetUserString(testsupport::kShellFoldersKey, valueName);
  if (value && !value->empty()) return WithBackslash(*value);
  char path[MAX_PATH] = {};
  return ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? WithBackslash(path) : "";
}

std::string DesktopLink() { return UserFolder("Desktop", CSIDL_DESKTOPDIRECTORY) + "Tarnwick.lnk"; }
std::string GroupFolder() { return UserFolder("Programs", CSIDL_PROGRAMS) + "Tarnwick"; }

// Removes the desktop shortcut and the program group before and after a test, so that what a test finds
// is what its own run made.
class ShortcutCleanup {
 public:
  ShortcutCleanup() { Remove(); }
  ~ShortcutCleanup() { Remove(); }
  ShortcutCleanup(const ShortcutCleanup&) = delete;
  ShortcutCleanup& operator=(const ShortcutCleanup&) = delete;

 private:
  static void Remove() {
    e2e::RemoveTree(DesktopLink());
    e2e::RemoveTree(GroupFolder());
  }
};

std::string TrimEnd(std::string text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string SystemText(DWORD code) {
  char text[512] = {};
  const DWORD length = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                        text, sizeof(text), nullptr);
  return std::string(text, length);
}

// One installer in a distribution of its own, run up to its completion dialog.
class Installer {
 public:
  // destinationName: the destination folder below a temporary folder; withProgram: whether the
  // distribution holds tarnwick.exe (the stand-in that records its start).
  Installer(const std::string& destinationName, bool withProgram)
      : dist_(std::string(withProgram ? kManifest : kManifestWithoutProgram)),
        destination_(WithBackslash(target_.Join(destinationName))) {
    dist_.AddFile("doc\\English\\index.htm", "<html>English</html>");
    dist_.AddFile("doc\\Russian\\index.htm", "<html>Russian</html>");
    if (withProgram) {
      const auto program = e2e::ReadFile(e2e::ModuleDirectory() + "tw_marker.exe");
      if (!program) throw std::runtime_error("the stand-in program tw_marker.exe was not built");
      dist_.AddFile("tarnwick.exe", *program);
    }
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
    main_ = process_.WaitForWindow(kMainCaption);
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
    const HWND dialog = process_.WaitForWindow(kDialogCaption);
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

void ExpectShortcut(const std::string& file, const std::string& target, const std::string& workingDir,
                    const std::string& description) {
  const testsupport::ShortcutFields read = testsupport::ReadShortcut(file);
  ASSERT_TRUE(SUCCEEDED(read.loaded)) << file << ": " << testsupport::Describe(read);
  EXPECT_EQ(read.path, target) << file;
  EXPECT_EQ(read.workingDir, workingDir) << file;
  EXPECT_EQ(read.description, description) << file;
  EXPECT_EQ(read.arguments, "") << file;
}

void ExpectStartedIn(const Installer& setup) {
  const auto record = testsupport::ReadStartRecord(setup.Program());
  ASSERT_TRUE(record.has_value()) << "no start record of " << setup.Program();
  std::string folder = setup.Destination();
  folder.pop_back();
  EXPECT_EQ(record->cwd, folder) << "current directory of the started program";
  EXPECT_EQ(record->commandLine, "\"" + setup.Program() + "\"") << "its command line";
  EXPECT_EQ(record->show, SW_SHOWNORMAL) << "its show command";
}

TEST(Completion, DialogLayoutAndKeyboardOrder) {
  Installer setup("Tarnwick", true);
  ASSERT_TRUE(setup.Start("/t")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Update");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());

  // Designed at 96 DPI; the prefix may run at another.
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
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

TEST(Completion, InstallMakesEveryShortcutStartsTheProgramAndEnds) {
  ShortcutCleanup cleanup;
  Installer setup("Tarnwick", true);
  ASSERT_TRUE(setup.Start("")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Install");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  EXPECT_TRUE(e2e::IsChecked(boxes.desktop)) << kDesktopBox;
  EXPECT_TRUE(e2e::IsChecked(boxes.group)) << kGroupBox;
  EXPECT_TRUE(e2e::IsChecked(boxes.run)) << kRunBox << " (checked at design)";
  ASSERT_TRUE(e2e::PostClick(boxes.finish));

  ASSERT_TRUE(setup.Process().WaitForExit()) << "the installer did not end: " << setup.Process().Describe();
  ASSERT_TRUE(setup.WaitForProgramStart()) << "tarnwick.exe was not started";
  ExpectStartedIn(setup);

  const std::string dest = setup.Destination();
  const std::string group = GroupFolder() + "\\";
  ExpectShortcut(DesktopLink(), dest + "tarnwick.exe", dest, "Tarnwick");
  ExpectShortcut(group + "Tarnwick.lnk", dest + "tarnwick.exe", dest, "Tarnwick version 1.06");
  ExpectShortcut(group + "Help (Eng).lnk", dest + "doc\\English\\index.htm", dest, "Tarnwick Help (English)");
  ExpectShortcut(group + "Help (Rus).lnk", dest + "doc\\Russian\\index.htm", dest, "Tarnwick Help (Russian)");
}

TEST(Completion, UpdateClearsTheShortcutBoxesAndOnlyStartsTheProgram) {
  ShortcutCleanup cleanup;
  Installer setup("Tarnwick", true);
  ASSERT_TRUE(setup.Start("/t")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Update");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  EXPECT_FALSE(e2e::IsChecked(boxes.desktop)) << kDesktopBox;
  EXPECT_FALSE(e2e::IsChecked(boxes.group)) << kGroupBox;
  ASSERT_TRUE(e2e::IsChecked(boxes.run)) << kRunBox;
  ASSERT_TRUE(e2e::PostClick(boxes.finish));

  // The program starts after the shortcut steps: once it has, they are over.
  ASSERT_TRUE(setup.WaitForProgramStart()) << "tarnwick.exe was not started";
  ExpectStartedIn(setup);
  EXPECT_FALSE(e2e::FileExists(DesktopLink())) << DesktopLink();
  EXPECT_FALSE(e2e::DirExists(GroupFolder())) << GroupFolder();
  // "/t": the main window stays.
  EXPECT_TRUE(setup.Process().IsRunning()) << setup.Process().Describe();
  EXPECT_TRUE(e2e::WaitUntil([&] { return ::IsWindowEnabled(setup.Main()) && e2e::IsVisible(setup.Main()); }))
      << "the main window is not back: " << setup.Process().Describe();
}

TEST(Completion, RunNowKeepsItsStateAcrossRunsOthersAreSetAnew) {
  Installer setup("Tarnwick", true);
  ASSERT_TRUE(setup.Start("/t")) << setup.Failure();
  HWND dialog = setup.RunToDialog("&Install");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  // The user clears every box: nothing is made or started.
  ASSERT_TRUE(e2e::SetCheck(boxes.desktop, false));
  ASSERT_TRUE(e2e::SetCheck(boxes.group, false));
  ASSERT_TRUE(e2e::SetCheck(boxes.run, false));
  ASSERT_TRUE(e2e::PostClick(boxes.finish));
  ASSERT_TRUE(e2e::WaitUntil([&] { return !e2e::IsVisible(dialog); })) << "the dialog did not close";

  dialog = setup.RunToDialog("&Install");
  ASSERT_NE(dialog, nullptr) << "second run: " << setup.Failure();
  boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  EXPECT_FALSE(e2e::IsChecked(boxes.run)) << kRunBox << " was checked again in the second showing";
  EXPECT_TRUE(e2e::IsChecked(boxes.desktop)) << kDesktopBox << " is preset by the mode each time";
  EXPECT_TRUE(e2e::IsChecked(boxes.group)) << kGroupBox << " is preset by the mode each time";
  ASSERT_TRUE(e2e::SetCheck(boxes.desktop, false));
  ASSERT_TRUE(e2e::SetCheck(boxes.group, false));
  ASSERT_TRUE(e2e::PostClick(boxes.finish));
  ASSERT_TRUE(e2e::WaitUntil([&] { return !e2e::IsVisible(dialog); })) << "the dialog did not close";
  EXPECT_TRUE(setup.Process().IsRunning()) << "\"/t\" must keep the installer open: " << setup.Process().Describe();
}

TEST(Completion, CloseBoxCarriesOutTheCheckedActionsInAFolderWithBlanks) {
  ShortcutCleanup cleanup;
  Installer setup("Program Files\\Tarn wick", true);
  ASSERT_TRUE(setup.Start("")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Install");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  ASSERT_TRUE(e2e::SetCheck(boxes.group, false));  // the desktop shortcut stands for the shortcut actions
  // The title bar's close box.
  ASSERT_TRUE(::PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0));

  ASSERT_TRUE(setup.Process().WaitForExit()) << "the installer did not end: " << setup.Process().Describe();
  ASSERT_TRUE(setup.WaitForProgramStart()) << "tarnwick.exe in a folder with blanks was not started";
  ExpectStartedIn(setup);
  const std::string dest = setup.Destination();
  ExpectShortcut(DesktopLink(), dest + "tarnwick.exe", dest, "Tarnwick");
  EXPECT_FALSE(e2e::DirExists(GroupFolder())) << "the group was made although its box was cleared";
}

TEST(Completion, MissingProgramIsReportedWithTheSystemsTextThenTheInstallerEnds) {
  Installer setup("Tarnwick", false);
  ASSERT_TRUE(setup.Start("")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Update");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  ASSERT_TRUE(e2e::IsChecked(boxes.run));
  ASSERT_TRUE(e2e::PostClick(boxes.finish));

  const HWND box = e2e::WaitForDialog(setup.Process().Id(), kBoxCaption);
  ASSERT_NE(box, nullptr) << "no error box: " << e2e::DescribeWindows(setup.Process().Id());
  EXPECT_EQ(TrimEnd(e2e::MessageBoxText(box)), TrimEnd("Error : " + SystemText(ERROR_FILE_NOT_FOUND)));
  EXPECT_TRUE(setup.Process().IsRunning()) << "the installer ended before the box was answered";
  ASSERT_TRUE(e2e::PressOk(box));
  EXPECT_TRUE(setup.Process().WaitForExit()) << "the installer did not end: " << setup.Process().Describe();
}

TEST(Completion, OnlyAnExactSoleSlashTKeepsTheInstallerOpen) {
  for (const char* arguments : {"/T", "/t x"}) {
    Installer setup("Tarnwick", true);
    ASSERT_TRUE(setup.Start(arguments)) << "case: " << arguments << ": " << setup.Failure();
    const HWND dialog = setup.RunToDialog("&Update");
    ASSERT_NE(dialog, nullptr) << "case: " << arguments << ": " << setup.Failure();
    const Boxes boxes = FindBoxes(dialog);
    ASSERT_BOXES(boxes, setup.Process().Id());
    ASSERT_TRUE(e2e::SetCheck(boxes.run, false)) << "case: " << arguments;
    ASSERT_TRUE(e2e::PostClick(boxes.finish)) << "case: " << arguments;
    EXPECT_TRUE(setup.Process().WaitForExit()) << "case: " << arguments << ": " << setup.Process().Describe();
  }
}

TEST(Completion, GroupThatCannotBeSavedIsReportedOnceAndTheProgramStillStarts) {
  ShortcutCleanup cleanup;
  // A file where the group folder should go: the folder cannot be made and no shortcut saved in it.
  ASSERT_TRUE(e2e::WriteFile(GroupFolder(), "not a folder")) << GroupFolder();
  const std::string blocked = GroupFolder() + "\\Tarnwick.lnk";
  ASSERT_EQ(::CreateFileA(blocked.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  const DWORD expectedError = ::GetLastError();

  Installer setup("Tarnwick", true);
  ASSERT_TRUE(setup.Start("")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Install");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  ASSERT_TRUE(e2e::SetCheck(boxes.desktop, false));
  ASSERT_TRUE(e2e::PostClick(boxes.finish));

  const HWND box = e2e::WaitForDialog(setup.Process().Id(), kBoxCaption);
  ASSERT_NE(box, nullptr) << "no error box: " << e2e::DescribeWindows(setup.Process().Id());
  EXPECT_EQ(TrimEnd(e2e::MessageBoxText(box)), TrimEnd("Error : " + SystemText(expectedError)));
  ASSERT_TRUE(e2e::PressOk(box));
  // One box for the group, not one per shortcut: next comes the program start and the end.
  ASSERT_TRUE(setup.WaitForProgramStart()) << "tarnwick.exe was not started after the error: "
                                           << e2e::DescribeWindows(setup.Process().Id());
  EXPECT_TRUE(setup.Process().WaitForExit()) << "the installer did not end: " << setup.Process().Describe();
}

TEST(Completion, EmptyDesktopValueStillPutsTheIconOnTheDesktop) {
  ShortcutCleanup cleanup;
  testsupport::ShellFolderValue desktopValue("Desktop");
  ASSERT_TRUE(desktopValue.Set(REG_SZ, ""));
  const std::string rootLink = "C:\\Tarnwick.lnk";
  e2e::RemoveTree(rootLink);

  Installer setup("Tarnwick", true);
  ASSERT_TRUE(setup.Start("")) << setup.Failure();
  const HWND dialog = setup.RunToDialog("&Install");
  ASSERT_NE(dialog, nullptr) << setup.Failure();
  const Boxes boxes = FindBoxes(dialog);
  ASSERT_BOXES(boxes, setup.Process().Id());
  ASSERT_TRUE(e2e::SetCheck(boxes.group, false));
  ASSERT_TRUE(e2e::SetCheck(boxes.run, false));
  ASSERT_TRUE(e2e::PostClick(boxes.finish));
  ASSERT_TRUE(setup.Process().WaitForExit()) << "the installer did not end: " << setup.Process().Describe();

  const bool atRoot = e2e::FileExists(rootLink);
  e2e::RemoveTree(rootLink);
  EXPECT_FALSE(atRoot) << "the shortcut went to the root of the drive";
  // DesktopLink() falls back to the shell's folder too, as the value is empty.
  const std::string dest = setup.Destination();
  ExpectShortcut(DesktopLink(), dest + "tarnwick.exe", dest, "Tarnwick");
}

}  // namespace
