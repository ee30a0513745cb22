// The installer's two windows at the system's font and DPI: every caption drawn whole, none over another
// control, none narrower than designed; at the DPI of the test run, and at 96 and 144 DPI.
#include <windows.h>

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "platform/Handles.h"
#include "tests/support/Driver.h"
#include "tests/win/CaptionTestSupport.h"
#include "tests/win/RunTestSupport.h"
#include "toolkit/Application.h"
#include "ui/win01.h"
#include "ui/win03.h"

namespace {

using ui::TForm1;
using ui::TForm3;

using testsupport::RectText;

// A control or a label of a container, in the container's client coordinates.
struct Item {
  std::string name;
  RECT box;
  bool caption;  // it shows a caption that must fit
  bool label;    // a text label without a window
};

std::vector<Item> ItemsOf(const tk::Container& container) {
  std::vector<Item> items;
  for (const tk::GraphicControl* g : container.Graphics()) {
    if (g->GetAlign() != tk::Align::None || !g->Visible()) continue;
    const tk::Label* label = g->AsLabel();
    items.push_back(Item{label ? "label \"" + label->Caption() + "\"" : "picture at " + RectText(g->BoundsRect()),
                         g->BoundsRect(), label != nullptr, label != nullptr});
  }
  for (HWND child = GetWindow(container.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    const tk::Window* window = tk::Window::FromHandle(child);
    if (window && window->GetAlign() != tk::Align::None) continue;
    const RECT box = testsupport::RectInParent(child);
    if (IsRectEmpty(&box)) continue;  // a label for the accessibility layer only
    const std::string text = testsupport::WindowText(child);
    const std::string kind = e2e::ClassName(child);
    const bool caption = !text.empty() && (kind == "Button" || kind == "Static");
    items.push_back(Item{kind + " \"" + text + "\"", box, caption, false});
  }
  return items;
}

// What is wrong with the captions of a container: captions cut, captions over other controls. Text
// labels may touch one another: a paragraph's box runs a row into the line below it.
std::vector<std::string> CaptionFaults(const tk::Container& container) {
  std::vector<std::string> faults;
  for (HWND child = GetWindow(container.Handle(), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // The forms are never shown here: a control is checked when it would be visible with its form.
    const bool shown = (GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!shown || testsupport::WindowText(child).empty()) continue;
    const std::string kind = e2e::ClassName(child);
    if (kind != "Button" && kind != "Static") continue;
    const std::string cut = testsupport::CaptionCut(child);
    if (!cut.empty()) faults.push_back("cut: " + cut);
  }
  const std::vector<Item> items = ItemsOf(container);
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = 0; j < items.size(); ++j) {
      RECT overlap;
      if (i == j || !items[i].caption || (items[i].label && items[j].label)) continue;
      if (IntersectRect(&overlap, &items[i].box, &items[j].box)) {
        faults.push_back(items[i].name + " " + RectText(items[i].box) + " lies over " + items[j].name + " " +
                         RectText(items[j].box));
      }
    }
  }
  return faults;
}

class FormLayout : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tk::Application().Initialize(); }
};

TEST_F(FormLayout, CaptionsFitAtTheScreenDpi) {
  std::cout << "[ screen DPI ] " << tk::ScreenDpi() << std::endl;
  TForm1 form1({});
  TForm3 form3(nullptr);
  const struct { const char* name; const tk::Container& container; } containers[] = {
      {"main window", form1}, {"main window's panel", form1.Panel1}, {"completion dialog", form3}};
  for (const auto& c : containers) {
    for (const std::string& fault : CaptionFaults(c.container)) ADD_FAILURE() << c.name << ": " << fault;
  }

  // None is narrower than designed.
  const struct { const tk::Window& control; int width; } designed[] = {
      {form1.InstallBtn, 97}, {form1.UpGradeBtn, 97}, {form1.ExitBtn, 97}, {form3.ExitBtn, 109},
      {form3.CheckBox1, 193}, {form3.CheckBox2, 193}, {form3.CheckBox3, 193}};
  for (const auto& d : designed) {
    const RECT box = testsupport::RectInParent(d.control.Handle());
    EXPECT_GE(box.right - box.left, tk::Scale(d.width)) << "\"" << d.control.Text() << "\" " << RectText(box);
  }
  RECT client{};
  GetClientRect(form3.Handle(), &client);
  EXPECT_GE(client.right, tk::Scale(386)) << "the dialog's width";
  EXPECT_EQ(client.bottom, tk::Scale(200)) << "the dialog's height";
}

// ---- The same at other screen DPIs, in a run of this program of its own

// The user's screen DPI (LogPixels) set for programs started from now on, the former one put back
// afterwards.
class ScreenDpiSetting {
 public:
  explicit ScreenDpiSetting(DWORD dpi) {
    DWORD size = sizeof(former_);
    hadOne_ = RegGetValueA(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &former_, &size) ==
              ERROR_SUCCESS;
    set_ = e2e::SetUserDword(kKey, kValue, dpi);
  }
  ~ScreenDpiSetting() {
    if (hadOne_) {
      e2e::SetUserDword(kKey, kValue, former_);
    } else {
      e2e::DeleteUserValue(kKey, kValue);
    }
  }
  ScreenDpiSetting(const ScreenDpiSetting&) = delete;
  ScreenDpiSetting& operator=(const ScreenDpiSetting&) = delete;
  bool Set() const { return set_; }

 private:
  static constexpr const char* kKey = "Control Panel\\Desktop";
  static constexpr const char* kValue = "LogPixels";
  DWORD former_ = 0;
  bool hadOne_ = false;
  bool set_ = false;
};

struct ProgramRun {
  std::string failure;  // why the run could not be made
  DWORD exitCode = 0;
  std::string output;
};

ProgramRun NotRun(const std::string& why) {
  ProgramRun run;
  run.failure = why;
  return run;
}

// Runs this program with the tests that filter selects, its output in a file.
ProgramRun RunThisProgram(const std::string& filter) {
  ProgramRun run;
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  e2e::TempDir dir;
  const std::string outputFile = dir.Join("output.txt");
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  platform::FileHandle output(CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!output) return NotRun("cannot write " + outputFile);
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output.Get();
  startup.hStdError = output.Get();
  std::string commandLine = "\"" + std::string(self) + "\" --gtest_filter=" + filter;
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  const DWORD startError = started ? ERROR_SUCCESS : GetLastError();
  output.Reset();
  if (!started) return NotRun("cannot start " + commandLine + ": " + e2e::ErrorText(startError));
  platform::KernelHandle process(info.hProcess), thread(info.hThread);
  if (WaitForSingleObject(process.Get(), 60000) != WAIT_OBJECT_0) {
    TerminateProcess(process.Get(), 1);
    run.failure = "the run did not end";
  }
  GetExitCodeProcess(process.Get(), &run.exitCode);
  run.output = e2e::ReadFile(outputFile).value_or("");
  return run;
}

TEST_F(FormLayout, CaptionsFitAt96And144Dpi) {
  for (const DWORD dpi : {96u, 144u}) {
    SCOPED_TRACE("case: " + std::to_string(dpi) + " DPI");
    ProgramRun run;
    {
      const ScreenDpiSetting setting(dpi);
      ASSERT_TRUE(setting.Set());
      run = RunThisProgram("FormLayout.CaptionsFitAtTheScreenDpi");
    }
    ASSERT_EQ(run.failure, "");
    EXPECT_NE(run.output.find("[ screen DPI ] " + std::to_string(dpi)), std::string::npos)
        << "the run did not have the DPI it was given:\n" << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
    EXPECT_EQ(run.exitCode, 0u) << run.output;
  }
}

}  // namespace
