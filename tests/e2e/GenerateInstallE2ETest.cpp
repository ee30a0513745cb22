// setupini.exe lists a distribution folder, and the real setup.exe installs every listed file from it.
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/e2e/Session.h"

namespace {

// Each test fills a distribution folder, has setupini.exe generate its manifest and checksums,
// then starts setup.exe and works its window through posted clicks. Results are read from three
// places: the log field, the dialog or message box that appears, and the files on disk. The
// fixture shares the distribution, the target folder, the process and two window handles. A test
// must generate before it alters files, since the checksums describe the files as they were then,
// and must set main and log before it calls Run.
bool EndsWithDone(const std::string& text) { return text.size() >= 4 && text.compare(text.size() - 4, 4, "Done") == 0; }

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
std::size_t Occurrences(const std::string& text, const std::string& word) {
  std::size_t n = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

// Runs a program with its standard output and error in a file; its exit code, or ~0u when it could not
// start or did not end in time.
DWORD RunToFile(const std::string& program, const std::string& arguments, const std::string& outputFile) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return ~0u;
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = out;
  start.hStdError = out;
  start.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::string commandLine = "\"" + program + "\" " + arguments;
  const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &start, &process);
  CloseHandle(out);
  if (!started) return ~0u;
  DWORD code = ~0u;
  if (WaitForSingleObject(process.hProcess, e2e::kWaitMs) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

class GenerateInstallTest : public ::testing::Test {
 protected:
  // Values left under this key by an earlier run must not reach the test. DeleteUserKey also
  // succeeds when the key never existed.
  void SetUp() override { ASSERT_TRUE(e2e::DeleteUserKey("Software\\Velmor\\Tarnwick")); }

  // Runs the Windows build of setupini, which sits next to this test program, and returns its exit code.
  DWORD Setupini(const std::string& arguments) {
    e2e::SetupProcess tool;
    if (!tool.Start(e2e::ModuleDirectory() + "setupini.exe", arguments, "")) {
      ADD_FAILURE() << tool.Error();
      // A value the callers' comparison with 0 rejects. ADD_FAILURE is used because GoogleTest's
      // ASSERT_ macros cannot return from a function that has a result.
      return 999;
    }
    DWORD code = 999;
    if (!tool.WaitForExit(e2e::kWaitMs, &code)) ADD_FAILURE() << "setupini " << arguments << ": " << tool.Describe();
    return code;
  }

  // The distribution folder without its trailing backslash, quoted: "C:\x\" would escape the quote.
  std::string QuotedDir() const {
    const std::string dir = dist.Dir();
    return "\"" + dir.substr(0, dir.size() - 1) + "\"";
  }

  // Presses the button, waits for "Done" and closes the completion dialog with every action cleared.
  void Run(const char* button) {
    // Posted, not sent, so that this thread stays free to watch the log and answer the dialog
    // while the installer works.
    ASSERT_TRUE(e2e::PostClick(e2e::FindChild(main, "Button", button)));
    ASSERT_TRUE(e2e::WaitUntil([&] { return EndsWithDone(e2e::Text(log)); })) << e2e::Text(log) << setup.Describe();
    HWND done = setup.WaitForWindow("Setup complete");
    ASSERT_NE(done, nullptr) << "a clean run ends in the completion dialog\n" << e2e::Text(log);
    for (HWND child : e2e::Children(done)) {
      // The low four bits of a button's style hold its kind, so they are compared as a number and
      // not tested as flags.
      if ((GetWindowLongPtrA(child, GWL_STYLE) & 0xF) == BS_AUTOCHECKBOX) e2e::SetCheck(child, false);
    }
    // FindChild compares the whole caption, so the leading blank and the ampersand are both
    // needed.
    ASSERT_TRUE(e2e::PostClick(e2e::FindChild(done, "Button", " &Finish")));
    // A later Run in the same test looks for a visible window with the same caption, so this one
    // must be gone first. IsWindowVisible is also false once the window is destroyed.
    ASSERT_TRUE(e2e::WaitUntil([&] { return !IsWindowVisible(done); }));
  }

  // Starts without a manifest because setupini has to write it. Members are destroyed in reverse
  // order: setup ends its process first, and only then do target and dist delete the folders it
  // was using.
  e2e::Distribution dist{std::nullopt};
  e2e::TempDir target;
  e2e::SetupProcess setup;
  HWND main = nullptr, log = nullptr;
};

TEST_F(GenerateInstallTest, AGeneratedManifestInstallsEveryFileAndUpdateKeepsTheKeptOnes) {
  const std::map<std::string, std::string> files = {
      {"tarnwick.exe", "MZ program"},
      {"readme.txt", "read me"},
      {"doc\\English\\index.htm", "<html>en</html>"},
      {"doc\\Russian\\index.htm", "<html>ru</html>"},
      {"conf\\user.ini", "[user]"},
      {"bin\\tools\\ping.exe", "MZ ping"},
      {"Program Data\\with blank.txt", "blank"},
  };
  for (const auto& [path, bytes] : files) dist.AddFile(path, bytes);
  ASSERT_TRUE(e2e::CreateDirectories(dist.Dir() + "logs"));

  ASSERT_EQ(Setupini("generate " + QuotedDir() + " \"--keep=*.ini\""), 0u);
  const auto ini = e2e::ReadFile(dist.IniPath());
  ASSERT_TRUE(ini.has_value()) << "setupini wrote no setup.ini";
  EXPECT_EQ(ini->substr(0, 3), "7\r\n") << *ini;
  EXPECT_NE(ini->find("\r\n0 conf\\user.ini\r\n"), std::string::npos) << *ini;
  EXPECT_EQ(Setupini("check " + QuotedDir() + " --strict"), 0u) << "the check finds the generated manifest clean";

  // A destination that does not exist yet: the first install of the suite.
  const std::string destination = target.Join("Tarnwick");
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", dist.Dir())) << setup.Error();
  main = setup.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << setup.Describe();
  log = e2e::FindLog(main);
  HWND edit = e2e::FindEdit(main, false);
  HWND bar = e2e::FindChild(main, "msctls_progress32", nullptr);
  ASSERT_TRUE(log && edit && bar) << e2e::DescribeWindows(setup.Id());
  ASSERT_TRUE(e2e::SetText(edit, destination));
  Run("&Install");

  const std::string installLog = e2e::Text(log);
  EXPECT_EQ(installLog.find("Error"), std::string::npos) << installLog;
  // Folders conf, doc, doc\English, doc\Russian, bin, bin\tools, logs, Program Data; then the files.
  EXPECT_EQ(Occurrences(installLog, "Create sub-dir"), 8u) << installLog;
  EXPECT_EQ(Occurrences(installLog, " .. Ok"), 8u + files.size()) << installLog;
  for (const auto& [path, bytes] : files) {
    EXPECT_EQ(e2e::ReadFile(destination + "\\" + path).value_or("<missing>"), bytes) << "file: " << path;
  }
  EXPECT_TRUE(e2e::DirExists(destination + "\\logs"));
  EXPECT_FALSE(e2e::FileExists(destination + "\\setup.exe"));
  EXPECT_FALSE(e2e::FileExists(destination + "\\setup.ini"));
  EXPECT_EQ(e2e::GetProgressRange(bar).high, static_cast<int>(files.size()));
  EXPECT_EQ(e2e::GetProgressPos(bar), static_cast<int>(files.size())) << "the count fills the bar exactly";

  // The user edits the kept file; Update leaves it and replaces the rest.
  ASSERT_TRUE(e2e::WriteFile(destination + "\\conf\\user.ini", "[user] edited"));
  ASSERT_TRUE(e2e::WriteFile(destination + "\\tarnwick.exe", "MZ old program"));
  Run("&Update");
  const std::string updateLog = e2e::Text(log);
  EXPECT_NE(updateLog.find("copying file conf\\user.ini .. Skip"), std::string::npos) << updateLog;
  EXPECT_EQ(updateLog.find("Error"), std::string::npos) << updateLog;
  EXPECT_EQ(e2e::ReadFile(destination + "\\conf\\user.ini").value_or("<missing>"), "[user] edited");
  EXPECT_EQ(e2e::ReadFile(destination + "\\tarnwick.exe").value_or("<missing>"), "MZ program");
}

TEST_F(GenerateInstallTest, AFileThatDiffersFromItsChecksumIsNotInstalledAndTheWindowWarns) {
  dist.AddFile("tarnwick.exe", "MZ program");
  dist.AddFile("doc\\index.htm", "<html>help</html>");
  ASSERT_EQ(Setupini("generate " + QuotedDir()), 0u);
  // Half replicated share: one file changed after the checksums were made, and one that was never listed.
  dist.AddFile("doc\\index.htm", "<html>hel");
  dist.WriteIni(e2e::ReadFile(dist.IniPath()).value_or("") + "1 extra.txt\r\n");
  dist.AddFile("extra.txt", "extra");

  const std::string destination = target.Join("Tarnwick");
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", dist.Dir())) << setup.Error();
  main = setup.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << setup.Describe();
  log = e2e::FindLog(main);
  ASSERT_TRUE(log && e2e::SetText(e2e::FindEdit(main, false), destination));
  ASSERT_TRUE(e2e::PostClick(e2e::FindChild(main, "Button", "&Install")));
  const HWND box = e2e::WaitForDialog(setup.Id(), e2e::kBoxCaption);
  ASSERT_NE(box, nullptr) << "no warning: " << e2e::Text(log);
  EXPECT_EQ(e2e::MessageBoxText(box), "Warning : during setup was some errors !\rSee log");
  ASSERT_TRUE(e2e::PressOk(box));
  const std::string text = e2e::Text(log);
  for (const char* line :
       {"copying file doc\\index.htm .. Error\r\nThe file differs from its checksum in setup.sha256 (damaged or "
        "replaced): it was not installed.\r\n",
        "copying file extra.txt .. Error\r\nsetup.sha256 does not list this file: it was not installed.\r\n",
        "copying file tarnwick.exe .. Ok\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nnot in:\n" << text;
  }
  EXPECT_EQ(e2e::ReadFile(destination + "\\tarnwick.exe").value_or("<missing>"), "MZ program");
  EXPECT_FALSE(e2e::FileExists(destination + "\\doc\\index.htm"));
  EXPECT_FALSE(e2e::FileExists(destination + "\\extra.txt"));
}

TEST_F(GenerateInstallTest, AMalformedChecksumFileStopsTheRunWithABoxBeforeAnything) {
  dist.AddFile("tarnwick.exe", "MZ program");
  ASSERT_EQ(Setupini("generate " + QuotedDir()), 0u);
  // Replaces the generated checksums, so it must come after Setupini. The manifest stays valid,
  // which leaves this file as the only reason to stop.
  dist.AddFile("setup.sha256", "not a checksum\n");
  const std::string destination = target.Join("Tarnwick");
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", dist.Dir())) << setup.Error();
  main = setup.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << setup.Describe();
  ASSERT_TRUE(e2e::SetText(e2e::FindEdit(main, false), destination));
  const HWND install = e2e::FindChild(main, "Button", "&Install");
  ASSERT_TRUE(e2e::PostClick(install));
  const HWND box = e2e::WaitForDialog(setup.Id(), e2e::kBoxCaption);
  ASSERT_NE(box, nullptr) << e2e::DescribeWindows(setup.Id());
  EXPECT_EQ(e2e::MessageBoxText(box), "setup.sha256, line 1: a line must start with 64 hex digits");
  ASSERT_TRUE(e2e::PressOk(box));
  // Install must be usable again after the box. Only then is the destination looked for, so a
  // folder made late would not be missed.
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::IsEnabled(install); }));
  EXPECT_FALSE(e2e::DirExists(destination));
}

// The tool and the installer take the same verdict on every manifest line: each line that check reports
// as an error is one the installer logs "Error" for, and the other way round. Each line is tried in a
// distribution of its own that holds the file the line could mean, so that what decides is the rule and
// not a file that happens to be missing.
TEST_F(GenerateInstallTest, CheckAndTheInstallerAgreeOnEveryLine) {
  const struct {
    const char* line;
    std::vector<const char*> files;  // in the distribution
    bool refused;
  } cases[] = {
      {"1 tarnwick.exe", {"tarnwick.exe"}, false},
      {"1 doc\\index.htm", {"doc\\index.htm"}, false},
      {"1 \\tarnwick.exe", {"tarnwick.exe"}, false},  // a leading backslash: a warning, read as one
      {"1 caf\xE9.txt", {"caf\xE9.txt"}, false},       // code page 1252, as the installer reads it
      {"D doc", {}, false},
      {"1 doc/index.htm", {"doc\\index.htm"}, true},
      {"1 a.txt.", {"a.txt"}, true},
      {"1 doc \\a.txt", {"doc\\a.txt"}, true},
      {"1 doc\\.\\index.htm", {"doc\\index.htm"}, true},
      {"1 what?.txt", {}, true},
      {"1 a<b.txt", {}, true},
      {"1 a|b.txt", {}, true},
      {"1 a\"b.txt", {}, true},
      {"1 a\x01" "b.txt", {}, true},
      {"1 a\tb.txt", {}, true},
      {"1 con", {}, true},
      {"1 nul.txt", {}, true},
      {"1 d\\com1.log", {}, true},
      {"1 lpt1", {}, true},
      {"1 ..\\outside.txt", {}, true},
      {"1 C:x.txt", {}, true},
      {"1 a.txt:stream", {"a.txt"}, true},
      {"D \\doc", {}, true},
      {"D doc\\\\sub", {}, true},
      {"D doc.", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(e2e::Visible(c.line));
    e2e::Distribution d(std::string(c.line[0] == 'D' ? "0" : "1") + "\r\n" + c.line + "\r\n");
    for (const char* file : c.files) d.AddFile(file, "payload");
    const std::string quoted = "\"" + d.Dir().substr(0, d.Dir().size() - 1) + "\"";
    const std::string report = d.Dir() + "check.txt";
    const DWORD checked = RunToFile(e2e::ModuleDirectory() + "setupini.exe", "check " + quoted, report);
    const std::string output = e2e::ReadFile(report).value_or("");
    const bool checkRefuses = output.find("setup.ini:2: error:") != std::string::npos;

    const std::string dest = target.Join("agree");
    const std::string log = target.Join("agree.log");
    const DWORD code = e2e::RunUnattended(d, "/VERYSILENT \"/DIR=" + dest + "\" \"/LOG=" + log + "\" /TASKS=");
    const std::vector<std::string> body = e2e::LogBody(log);
    const bool installerRefuses = body.size() >= 2 && body[0].size() >= 5 &&
                                  body[0].compare(body[0].size() - 5, 5, "Error") == 0;
    EXPECT_EQ(checkRefuses, c.refused) << "setupini check (exit " << checked << "):\n" << output;
    EXPECT_EQ(installerRefuses, c.refused) << "setup.exe (exit " << code << "):\n" << e2e::Names(body);
    EXPECT_EQ(code, c.refused ? 1603u : 0u) << e2e::Names(body);
    e2e::RemoveTree(dest);
    e2e::RemoveTree(log);
  }
}

}  // namespace
