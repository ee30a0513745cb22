// Install and Update runs of the real setup.exe: the log, the files, the bar and the error paths.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/Driver.h"

namespace {

// Drives the installer's window as a person would and checks what it shows and what it leaves on
// disk. A test writes a manifest and payload files into dist, calls Start, which opens the window
// and finds its controls, and then begins a run. A run expected to be clean goes through RunWith,
// which waits for the log's "Done"; one that ends in a message box is clicked directly and
// followed by TakeMessage, because the box has to be closed first. ExpectIdle then shows that the
// window can be used again.
const char kWarning[] = "Warning : during setup was some errors !\rSee log";

class InstallTest : public ::testing::Test {
 protected:
  // Clears the user's registry key first, so that nothing an earlier test left there can influence
  // this one.
  void SetUp() override {
    ASSERT_TRUE(e2e::DeleteUserKey("Software\\Velmor\\Tarnwick"));
  }

  // Starts the installer with "/t" so that it stays open after a clean run.
  void Start() {
    ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", dist.Dir())) << setup.Error();
    main = setup.WaitForWindow(e2e::kMainCaption);
    ASSERT_NE(main, nullptr) << setup.Describe();
    destination = e2e::FindEdit(main, false);
    log = e2e::FindLog(main);
    bar = e2e::FindChild(main, "msctls_progress32", nullptr);
    // The tests use these handles without checking them again, so a missing control is reported at
    // once, with a list of the windows found.
    ASSERT_TRUE(destination && log && bar) << e2e::DescribeWindows(setup.Id());
  }

  HWND Button(const char* caption) { return e2e::FindChild(main, "Button", caption); }

  // Presses the button and waits until the run has written "Done". A clean run goes on to the
  // completion dialog: it is closed with every action cleared.
  void RunWith(const char* button) {
    ASSERT_TRUE(e2e::SetText(destination, target.Path()));
    ASSERT_TRUE(e2e::PostClick(Button(button)));
    // Does not look for message boxes, so it suits runs without errors; a run with a warning is
    // handled with TakeMessage.
    ASSERT_TRUE(e2e::WaitUntil([&] { return EndsWithDone(e2e::Text(log)); })) << e2e::Text(log) << setup.Describe();
    // The dialog is waited for briefly, and its absence is no failure: the caller's checks then
    // follow directly.
    if (HWND done = setup.WaitForWindow("Setup complete", 1500)) {
      for (HWND child : e2e::Children(done)) {
        // The low four bits of a button's style are a number for its kind, not separate flags, so
        // they are masked out and compared as a whole.
        if ((GetWindowLongPtrA(child, GWL_STYLE) & 0xF) == BS_AUTOCHECKBOX) e2e::SetCheck(child, false);
      }
      ASSERT_TRUE(e2e::PostClick(e2e::FindChild(done, "Button", " &Finish")));
      // IsWindowVisible is false for a hidden window and for a destroyed one, so either way of
      // closing the dialog will do.
      ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(done); }));
    }
  }

  static bool EndsWithDone(const std::string& text) {
    // The size is checked first because size() - 4 is unsigned: for a text of 2 characters it
    // would wrap round to a huge position and compare would throw.
    return text.size() >= 4 && text.compare(text.size() - 4, 4, "Done") == 0;
  }

  // The substitute text tells a missing file from an empty one, which gives "".
  std::string Installed(const std::string& path) { return e2e::ReadFile(target.Join(path)).value_or("<missing>"); }

  // The warning box: its text, then OK; the window must be usable again afterwards.
  std::string TakeMessage() {
    HWND box = e2e::WaitForDialog(setup.Id(), nullptr);
    // Returned as text so that the caller's comparison fails and shows what happened.
    if (!box) return "<no message box>";
    const std::string text = e2e::MessageBoxText(box);
    e2e::PressOk(box);
    // Waits for the box to go, since the main window can be used again only after that.
    e2e::WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    return text;
  }

  void ExpectIdle() {
    // The buttons may come back a moment after the box has closed, so each is given up to five
    // seconds; the destination field is checked after them, without a wait.
    for (const char* caption : {"&Install", "&Update", "&Exit"})
      EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::IsEnabled(Button(caption)); }, 5000)) << caption << " stays disabled";
    EXPECT_TRUE(e2e::IsEnabled(destination));
  }

  // Starts without a manifest: a test has to call WriteIni, or an install reports "File not
  // found".
  e2e::Distribution dist{std::nullopt};
  e2e::TempDir target;
  e2e::SetupProcess setup;
  HWND main = nullptr, destination = nullptr, log = nullptr, bar = nullptr;
};

TEST_F(InstallTest, InstallCreatesTheTreeLogsEveryItemAndFillsTheBar) {
  // The number may be followed by text: "3 files" counts as 3. It covers the files, not the two
  // "D" lines. "conf" has no "D" line, so copying conf\hosts.txt has to make its folder.
  dist.WriteIni("3 files\r\nD doc\r\nD doc\\English\r\n1 tarnwick.exe\r\n1 doc\\English\\index.htm\r\n0 conf\\hosts.txt\r\n");
  dist.AddFile("tarnwick.exe", "MZ program");
  dist.AddFile("doc\\English\\index.htm", "<html>");
  dist.AddFile("conf\\hosts.txt", "127.0.0.1");
  Start();
  RunWith("&Install");

  const std::string d = target.Path() + "\\";
  EXPECT_EQ(e2e::Text(destination), d) << "the destination gains its trailing backslash";
  EXPECT_EQ(e2e::Text(log), "Create sub-dir \"" + d + "doc\" .. Ok\r\n"
                            "Create sub-dir \"" + d + "doc\\English\" .. Ok\r\n"
                            "copying file tarnwick.exe .. Ok\r\n"
                            "copying file doc\\English\\index.htm .. Ok\r\n"
                            "copying file conf\\hosts.txt .. Ok\r\n"
                            "Done");
  EXPECT_EQ(Installed("tarnwick.exe"), "MZ program");
  EXPECT_EQ(Installed("doc\\English\\index.htm"), "<html>");
  EXPECT_EQ(Installed("conf\\hosts.txt"), "127.0.0.1");
  // Both values come to 3 with five items handled: the folders do not move the bar.
  EXPECT_EQ(e2e::GetProgressRange(bar).high, 3);
  EXPECT_EQ(e2e::GetProgressPos(bar), 3);
  EXPECT_TRUE(e2e::IsVisible(log));
  ExpectIdle();
}

TEST_F(InstallTest, UpdateKeepsUserFilesAndReplacesProgramFiles) {
  dist.WriteIni("2\r\n0 settings.ini\r\n1 tarnwick.exe\r\n");
  dist.AddFile("settings.ini", "defaults");
  dist.AddFile("tarnwick.exe", "version 2");
  ASSERT_TRUE(e2e::WriteFile(target.Join("settings.ini"), "user settings"));
  ASSERT_TRUE(e2e::WriteFile(target.Join("tarnwick.exe"), "version 1"));
  Start();
  RunWith("&Update");
  EXPECT_EQ(e2e::Text(log), "copying file settings.ini .. Skip\r\ncopying file tarnwick.exe .. Ok\r\nDone");
  EXPECT_EQ(Installed("settings.ini"), "user settings");
  EXPECT_EQ(Installed("tarnwick.exe"), "version 2");
  // One file was copied and one skipped, and the bar still reaches 2: a skipped file counts as
  // done.
  EXPECT_EQ(e2e::GetProgressPos(bar), 2);
}

TEST_F(InstallTest, CopyErrorsWarnAndKeepTheOldFiles) {
  dist.WriteIni("4\r\n1 missing.dat\r\n1 readonly.dat\r\n1 locked.dat\r\n1 good.dat\r\n");
  dist.AddFile("readonly.dat", "new");
  dist.AddFile("locked.dat", "new");
  dist.AddFile("good.dat", "new");
  ASSERT_TRUE(e2e::WriteFile(target.Join("readonly.dat"), "old read-only"));
  ASSERT_TRUE(SetFileAttributesA(target.Join("readonly.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(e2e::WriteFile(target.Join("locked.dat"), "old locked"));
  // Share mode 0 makes other attempts to open the file fail while this handle is open, so the
  // installer cannot replace it.
  platform::FileHandle held(
      CreateFileA(target.Join("locked.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.Valid());
  Start();
  ASSERT_TRUE(e2e::SetText(destination, target.Path()));
  ASSERT_TRUE(e2e::PostClick(Button("&Install")));
  EXPECT_EQ(TakeMessage(), kWarning);
  // Released before the file is read below; the test's own read would fail as well.
  held.Reset();

  // In the window a failed item does not end the run: good.dat comes after three errors and is
  // still installed.
  EXPECT_EQ(e2e::Text(log), "copying file missing.dat .. Error\r\ncopying file readonly.dat .. Error\r\n"
                            "copying file locked.dat .. Error\r\ncopying file good.dat .. Ok\r\nDone");
  EXPECT_EQ(Installed("readonly.dat"), "old read-only");
  EXPECT_EQ(Installed("locked.dat"), "old locked");
  EXPECT_EQ(Installed("good.dat"), "new");
  ExpectIdle();
  // GetFocus knows only the calling thread's windows, so the focus of another process is asked for
  // this way; cbSize must be set or the call fails.
  GUITHREADINFO gui{};
  gui.cbSize = sizeof(gui);
  ASSERT_TRUE(GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui));
  EXPECT_EQ(gui.hwndFocus, log) << "the log has the keyboard focus after the warning";
  EXPECT_TRUE(setup.IsRunning()) << "a run with errors keeps the window open";
  // Windows does not delete a read-only file, so the attribute goes before the temporary folder is
  // cleaned up.
  SetFileAttributesA(target.Join("readonly.dat").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A person who reads the log after a failed run takes it whole: Ctrl+A and Ctrl+C, or the context menu's
// Select all and Copy, put the lines on the clipboard as the log holds them.
TEST_F(InstallTest, AfterAFailedRunThePersonCopiesTheWholeLog) {
  // 31 files: the missing one, which brings the warning, and the 30 made in the loop.
  std::string ini = "31\r\nD data\r\n1 missing.dat\r\n";
  for (int i = 0; i < 30; ++i) {
    const std::string name = "data\\file" + std::to_string(i) + ".dat";
    ini += "1 " + name + "\r\n";
    dist.AddFile(name, "payload");
  }
  dist.WriteIni(ini);
  Start();
  ASSERT_TRUE(e2e::SetText(destination, target.Path()));
  ASSERT_TRUE(e2e::PostClick(Button("&Install")));
  ASSERT_EQ(TakeMessage(), kWarning);
  ExpectIdle();
  const std::string whole = e2e::Text(log);
  // One line for the folder and 31 for the files end in a line break; "Done" is the last line and
  // has none, so 32.
  ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 32) << whole;
  // Typed keys go to the window with the focus, so typing before the log has it would miss the
  // log.
  ASSERT_TRUE(e2e::WaitUntil([&] {
    GUITHREADINFO gui{};
    gui.cbSize = sizeof(gui);
    return GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui) && gui.hwndFocus == log;
  })) << "the log has no keyboard focus";

  // Put there so that a copy that does nothing is noticed, and not passed by text left from
  // before.
  ASSERT_TRUE(e2e::SetClipboardText("before"));
  // The flag is false for pressing and true for releasing: Ctrl stays down while A is pressed and
  // released.
  e2e::TypeKeys({{VK_CONTROL, false}, {'A', false}, {'A', true}, {VK_CONTROL, true}});
  e2e::TypeKeys({{VK_CONTROL, false}, {'C', false}, {'C', true}, {VK_CONTROL, true}});
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ClipboardText().value_or("<none>") == whole; }, 5000))
      << "Ctrl+A, Ctrl+C put \"" << e2e::Visible(e2e::ClipboardText().value_or("<none>")) << "\" on the clipboard";

  // The menu, opened as the keyboard's menu key opens it, and its items chosen by their mnemonics.
  ASSERT_TRUE(e2e::SetClipboardText("before"));
  for (const WORD item : {'A', 'C'}) {
    // The position (-1, -1) is how Windows tells a window that the menu was asked for from the
    // keyboard.
    ASSERT_TRUE(PostMessageA(log, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(log), MAKELPARAM(-1, -1)));
    HWND menu = nullptr;
    ASSERT_TRUE(e2e::WaitUntil([&] {
      // Menus are top-level windows of the system class "#32768", so they are not found among the
      // main window's children.
      for (HWND w : e2e::TopLevelWindows(setup.Id()))
        if (e2e::ClassName(w) == "#32768" && IsWindowVisible(w)) menu = w;
      return menu != nullptr;
    })) << "no context menu:\n"
        << e2e::DescribeWindows(setup.Id());
    // The virtual key codes of the letters equal their capital ASCII characters, so 'A' and 'C'
    // serve as keys directly.
    e2e::TypeKeys({{item, false}, {item, true}});
    EXPECT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(menu); }, 5000)) << "the menu stays open";
  }
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::ClipboardText().value_or("<none>") == whole; }, 5000))
      << "the menu's Select all and Copy put \"" << e2e::Visible(e2e::ClipboardText().value_or("<none>"))
      << "\" on the clipboard";
}

TEST_F(InstallTest, ManifestErrorsAreReportedAndTheWindowStaysUsable) {
  const struct { std::optional<std::string> ini; const char* message; } cases[] = {
      {std::nullopt, "File not found"},
      {std::string("many\r\n1 a\r\n"), "Invalid numeric input"},
  };
  for (const auto& c : cases) {
    // The cases need manifests of their own, so Start(), which uses the fixture's dist, is not
    // called. main and destination are set by hand because ExpectIdle and Button read them.
    e2e::Distribution local(c.ini);
    ASSERT_TRUE(setup.Start(local.SetupExe(), "/t", local.Dir())) << setup.Error();
    main = setup.WaitForWindow(e2e::kMainCaption);
    ASSERT_NE(main, nullptr) << setup.Describe();
    destination = e2e::FindEdit(main, false);
    ASSERT_TRUE(e2e::SetText(destination, target.Path()));
    ASSERT_TRUE(e2e::PostClick(Button("&Install")));
    EXPECT_EQ(TakeMessage(), c.message);
    ExpectIdle();
    // The process has to end before the next case starts another through the same setup object.
    ASSERT_TRUE(e2e::Click(Button("&Exit"))) << "Exit must work after a failed run";
    EXPECT_TRUE(setup.WaitForExit()) << setup.Describe();
  }
}

TEST_F(InstallTest, AnEmptyDestinationIsRefused) {
  dist.WriteIni("1\r\nD x\r\n");
  Start();
  ASSERT_TRUE(e2e::SetText(destination, ""));
  ASSERT_TRUE(e2e::PostClick(Button("&Install")));
  // Looks for one word, so the text of the message may otherwise change.
  EXPECT_NE(TakeMessage().find("destination"), std::string::npos);
  EXPECT_FALSE(e2e::IsVisible(log)) << "nothing started";
  ExpectIdle();
}

TEST_F(InstallTest, ItemsThatLeaveTheDestinationAreRefused) {
  dist.WriteIni("2\r\nD ..\\outside\r\n1 ..\\stolen.dat\r\n1 ok.dat\r\n");
  dist.AddFile("ok.dat", "fine");
  // Gives the destination a parent of the test's own: from outer\inst, "..\outside" leads to
  // outer\outside, where the checks at the end can look for it.
  e2e::TempDir outer;
  const std::string inner = outer.Join("inst");
  ASSERT_TRUE(e2e::CreateDirectories(inner));
  Start();
  ASSERT_TRUE(e2e::SetText(destination, inner));
  ASSERT_TRUE(e2e::PostClick(Button("&Install")));
  EXPECT_EQ(TakeMessage(), kWarning);
  // The log shows the folder's path as it was put together, with the ".." still in it, and the run
  // goes on to the permitted file.
  EXPECT_EQ(e2e::Text(log), "Create sub-dir \"" + inner + "\\..\\outside\" .. Error\r\n"
                            "copying file ..\\stolen.dat .. Error\r\ncopying file ok.dat .. Ok\r\nDone");
  EXPECT_FALSE(e2e::DirExists(outer.Join("outside")));
  EXPECT_FALSE(e2e::FileExists(outer.Join("stolen.dat")));
}

}  // namespace
