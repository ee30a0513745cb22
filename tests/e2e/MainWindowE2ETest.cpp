// The real setup.exe at start: its main window, the destination prefill and leaving through Exit.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/Driver.h"

namespace {

const char kKey[] = "Software\\Velmor\\Tarnwick";

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(e2e::DeleteUserKey(kKey)); }
  void TearDown() override { e2e::DeleteUserKey(kKey); }

  HWND Start(const std::string& args = "") {
    if (!setup.Start(dist.SetupExe(), args, dist.Dir())) {
      ADD_FAILURE() << setup.Error();
      return nullptr;
    }
    HWND main = setup.WaitForWindow(e2e::kMainCaption);
    EXPECT_NE(main, nullptr) << setup.Describe();
    return main;
  }

  e2e::Distribution dist{std::nullopt};
  e2e::SetupProcess setup;
};

TEST_F(MainWindowTest, OpensMaximisedWithItsControlsAndEndsThroughExit) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(e2e::IsMaximized(main));
  const LONG_PTR style = GetWindowLongPtrA(main, GWL_STYLE);
  EXPECT_EQ(style & WS_SYSMENU, 0) << "no system menu and so no close box";

  for (const char* caption : {"&Install", "&Update", "&Exit"}) {
    HWND button = e2e::FindChild(main, "Button", caption);
    ASSERT_NE(button, nullptr) << caption << "\n" << e2e::DescribeWindows(setup.Id());
    EXPECT_TRUE(e2e::IsEnabled(button)) << caption;
    EXPECT_TRUE(e2e::IsVisible(button)) << caption;
  }
  HWND destination = e2e::FindEdit(main, false);
  ASSERT_NE(destination, nullptr) << e2e::DescribeWindows(setup.Id());
  EXPECT_EQ(e2e::Text(destination), "C:\\Program Files\\Tarnwick");
  HWND log = e2e::FindLog(main);
  ASSERT_NE(log, nullptr) << e2e::DescribeWindows(setup.Id());
  EXPECT_FALSE(e2e::IsVisible(log)) << "the log stays hidden until the first run";
  HWND bar = e2e::FindChild(main, "msctls_progress32", nullptr);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(e2e::IsVisible(bar));

  // Keyboard order: Install, Update, the destination, Exit, then the log (when shown) and the bar.
  HWND focus = GetNextDlgTabItem(main, nullptr, FALSE);
  EXPECT_EQ(e2e::Text(focus), "&Install");
  focus = GetNextDlgTabItem(main, focus, FALSE);
  EXPECT_EQ(e2e::Text(focus), "&Update");
  focus = GetNextDlgTabItem(main, focus, FALSE);
  EXPECT_EQ(focus, destination);

  ASSERT_TRUE(e2e::Click(e2e::FindChild(main, "Button", "&Exit")));
  DWORD code = 1;
  EXPECT_TRUE(setup.WaitForExit(e2e::kWaitMs, &code)) << setup.Describe();
  EXPECT_EQ(code, 0u);
}

TEST_F(MainWindowTest, DestinationComesFromTheLastRunPath) {
  const struct { const char* name; std::optional<std::string> value; bool keyExists; std::string shown; } cases[] = {
      {"key absent", std::nullopt, false, "C:\\Program Files\\Tarnwick"},
      {"full file name", "D:\\Tools\\Tarnwick\\tarnwick.exe", true, "D:\\Tools\\Tarnwick\\"},
      {"value missing", std::nullopt, true, ""},
      {"value empty", "", true, ""},
      {"no backslash or colon", "tarnwick.exe", true, ""},
      {"drive only", "E:tarnwick.exe", true, "E:"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(e2e::DeleteUserKey(kKey));
    if (c.keyExists) {
      ASSERT_TRUE(e2e::SetUserString(kKey, "Other", "x"));
      if (c.value) {
        ASSERT_TRUE(e2e::SetUserString(kKey, "LastRunPath", *c.value));
      }
    }
    HWND main = Start();
    ASSERT_NE(main, nullptr) << c.name;
    EXPECT_EQ(e2e::Text(e2e::FindEdit(main, false)), c.shown) << c.name;
    setup.Terminate();
  }
  EXPECT_EQ(e2e::GetUserString(kKey, "LastRunPath").value_or("<none>"), "E:tarnwick.exe")
      << "the installer never writes the registry";
}

TEST_F(MainWindowTest, TakesItsFilesFromItsOwnFolderWhateverTheWorkingDirectory) {
  // Started by a relative path from the folder above, with yet another folder as working directory.
  dist.WriteIni("1\r\n1 payload.txt\r\n");
  dist.AddFile("payload.txt", "from the distribution");
  e2e::TempDir elsewhere, target;
  ASSERT_TRUE(e2e::WriteFile(elsewhere.Join("setup.ini"), "1\r\n1 decoy.txt\r\n"));
  const std::string folder = dist.Dir().substr(0, dist.Dir().size() - 1);
  const std::string parent = folder.substr(0, folder.find_last_of('\\'));
  const std::string relative = folder.substr(parent.size() + 1) + "\\setup.exe";
  char previous[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, previous);
  ASSERT_TRUE(SetCurrentDirectoryA(parent.c_str()));
  const bool started = setup.Start(relative, "/t", elsewhere.Path());
  SetCurrentDirectoryA(previous);
  ASSERT_TRUE(started) << setup.Error();
  HWND main = setup.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << setup.Describe();

  ASSERT_TRUE(e2e::SetText(e2e::FindEdit(main, false), target.Path()));
  ASSERT_TRUE(e2e::PostClick(e2e::FindChild(main, "Button", "&Install")));
  HWND log = e2e::FindLog(main);
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::Text(log).find("Done") != std::string::npos; }))
      << e2e::Text(log) << setup.Describe();
  EXPECT_EQ(e2e::ReadFile(target.Join("payload.txt")).value_or("<missing>"), "from the distribution");
  setup.Terminate();  // before its working directory goes
}

// Windows' accessibility layer names a field, a list or a bar that has no caption of its own after the
// static text window just before it in the z-order, shown or not. (Wine's own layer reads the window's
// text only, so the names cannot be read back here: the windows they come from are checked instead.)
TEST_F(MainWindowTest, TheFieldTheLogAndTheBarEachHaveALabelWindowJustBeforeThem) {
  HWND main = Start();
  ASSERT_NE(main, nullptr);
  const struct {
    const char* what;
    HWND control;
    const char* label;
    bool shown;  // the destination's label is the one on the screen
  } cases[] = {
      {"destination field", e2e::FindEdit(main, false), "Destination Path :", true},
      {"log", e2e::FindLog(main), "Setup log", false},
      {"progress bar", e2e::FindChild(main, "msctls_progress32", nullptr), "Setup progress", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("case: ") + c.what);
    ASSERT_NE(c.control, nullptr) << e2e::DescribeWindows(setup.Id());
    const HWND label = GetWindow(c.control, GW_HWNDPREV);
    ASSERT_NE(label, nullptr) << "nothing before it in the z-order";
    EXPECT_EQ(e2e::ClassName(label), "Static");
    EXPECT_EQ(e2e::Text(label), c.label);
    EXPECT_EQ(e2e::IsVisible(label), c.shown);
    EXPECT_FALSE(GetWindowLongPtrA(label, GWL_STYLE) & WS_TABSTOP) << "a label takes no keyboard focus";
  }

  // The shown label stands where it always was: left of the field, on its line.
  RECT label{}, field{};
  GetWindowRect(GetWindow(cases[0].control, GW_HWNDPREV), &label);
  GetWindowRect(cases[0].control, &field);
  EXPECT_LT(label.left, field.left);
  EXPECT_LT(label.top, field.bottom);
  EXPECT_GT(label.bottom, field.top);
}

TEST_F(MainWindowTest, LayoutScalesWithTheScreenDpi) {
  ASSERT_TRUE(e2e::SetUserDword("Control Panel\\Desktop", "LogPixels", 144));
  HWND main = Start();
  e2e::SetUserDword("Control Panel\\Desktop", "LogPixels", 96);
  ASSERT_NE(main, nullptr);
  RECT r{};
  GetWindowRect(e2e::FindChild(main, "Button", "&Install"), &r);
  EXPECT_EQ(r.right - r.left, MulDiv(97, 144, 96)) << "the Install button keeps its designed size at 150 %";
  EXPECT_EQ(r.bottom - r.top, MulDiv(27, 144, 96));
}

}  // namespace
