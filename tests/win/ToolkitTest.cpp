// The windowing layer's own promises: the log memo, the 32-bit progress bar, the registry reader, labels.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/e2e/Driver.h"
#include "toolkit/Application.h"
#include "toolkit/Controls.h"
#include "toolkit/Graphics.h"
#include "toolkit/Registry.h"

namespace {

class TestForm : public tk::Form {
 public:
  TestForm() {
    Args args;
    args.caption = "toolkit test";
    args.bounds = tk::Bounds{0, 0, 640, 240};
    CreateForm(args);
    SetColor(core::clWhite);
  }
};

class ToolkitTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { tk::Application().Initialize(); }
  TestForm form;
};

TEST_F(ToolkitTest, MemoAddsAndExtendsLinesPastTheDefaultTextLimit) {
  tk::Memo memo;
  tk::Memo::Args args;
  args.parent = form.Handle();
  args.bounds = tk::Bounds{0, 0, 200, 100};
  memo.Create(args);

  EXPECT_EQ(memo.LastLine(), "");
  memo.AddLine("copying file a .. ");
  memo.AppendToLastLine("Ok");
  EXPECT_EQ(memo.Text(), "copying file a .. Ok");
  EXPECT_EQ(memo.LastLine(), "copying file a .. Ok");

  // 3,000 lines of about 40 characters: far past the edit control's default 32 K limit.
  std::string expected = memo.Text();
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "copying file data\\file" + std::to_string(i) + ".dat .. ";
    memo.AddLine(line);
    memo.AppendToLastLine(i % 7 ? "Ok" : "Error");
    expected += "\r\n" + line + (i % 7 ? "Ok" : "Error");
  }
  memo.AddLine("Done");
  expected += "\r\nDone";
  EXPECT_EQ(memo.LineCount(), 3002);
  EXPECT_EQ(memo.LastLine(), "Done");
  EXPECT_TRUE(memo.Text() == expected) << "the log's text differs after " << memo.LineCount() << " lines ("
                                       << memo.Text().size() << " vs " << expected.size() << " characters)";

  memo.Clear();
  EXPECT_EQ(memo.Text(), "");
  memo.AddLine("first");
  EXPECT_EQ(memo.Text(), "first") << "no stray line break after clearing";
}

TEST_F(ToolkitTest, ProgressBarTakesA32BitRange) {
  tk::ProgressBar bar;
  tk::Control::Args args;
  args.parent = form.Handle();
  args.bounds = tk::Bounds{0, 120, 200, 9};
  bar.Create(args);
  const struct { int max, position; } cases[] = {{100, 0}, {3, 3}, {70000, 65536}, {2000000, 1999999}, {0, 0}};
  for (const auto& c : cases) {
    bar.SetMax(c.max);
    bar.SetPosition(c.position);
    EXPECT_EQ(bar.Max(), c.max);
    EXPECT_EQ(bar.Position(), c.position) << "max " << c.max;
  }
}

TEST_F(ToolkitTest, RegistryReaderReadsStringsAndNothingElse) {
  const std::string key = "Software\\Velmor\\TarnwickToolkitTest";
  ASSERT_TRUE(e2e::DeleteUserKey(key));
  tk::RegistryReader reader;
  EXPECT_FALSE(reader.OpenKeyReadOnly(HKEY_CURRENT_USER, "\\" + key)) << "a missing key opened";
  EXPECT_FALSE(e2e::GetUserString(key, "x").has_value()) << "opening created the key";

  ASSERT_TRUE(e2e::SetUserString(key, "Path", "C:\\Apps\\Tarnwick\\tarnwick.exe"));
  ASSERT_TRUE(e2e::SetUserDword(key, "Number", 7));
  ASSERT_TRUE(reader.OpenKeyReadOnly(HKEY_CURRENT_USER, "\\" + key)) << "a leading backslash starts at the root";
  EXPECT_EQ(reader.ReadString("Path"), "C:\\Apps\\Tarnwick\\tarnwick.exe");
  EXPECT_EQ(reader.ReadString("Number"), "") << "a number is not text";
  EXPECT_EQ(reader.ReadString("Missing"), "");
  reader.CloseKey();
  EXPECT_EQ(reader.ReadString("Path"), "") << "a closed reader reads nothing";
  e2e::DeleteUserKey(key);
}

TEST_F(ToolkitTest, LabelsPaintTheirWholeTextOverTheBackground) {
  tk::Label label;
  tk::Label::Args args;
  args.parent = &form;
  args.bounds = tk::Bounds{10, 10, 0, 0};
  args.caption = "- Ping Monitor: watches your hosts and tells you when one stops answering";
  args.color = core::clBlack;
  label.Create(args);

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 640, 240);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageA(form.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);

  SIZE extent{};
  HGDIOBJ oldFont = SelectObject(dc, form.FontHandle());
  const std::string& text = label.Caption();
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, oldFont);
  int rightmost = -1;
  const RECT box = label.BoundsRect();
  for (int x = box.left; x < box.left + extent.cx + 20; ++x)
    for (int y = box.top; y < box.bottom; ++y)
      if ((GetPixel(dc, x, y) & 0xFFFFFF) != 0xFFFFFF) rightmost = x;
  EXPECT_EQ(GetPixel(dc, box.left - 1, box.top) & 0xFFFFFF, 0xFFFFFFu) << "the background is the form's colour";
  EXPECT_GE(rightmost, box.left + extent.cx - 3) << "the end of the text is cut off";
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
