// Tests of the shell folders and shortcut files, against the test prefix's registry and shell.
#include "utils/Shell.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/win/ShellTestSupport.h"
#include "utils/Processes.h"

using utils::CreateShortcut;
using utils::GetCommonDesktopDir;
using utils::GetCommonProgramsDir;
using utils::GetDesktopDir;
using utils::GetProgramsDir;
using utils::ReadShortcutTarget;
using utils::ShellLinkError;
using utils::ShellStart;
using utils::StartFromDesktopShell;
using utils::SysErrorText;
using utils::SysResult;
using utils::SysValue;

namespace {

// The environment is registered while globals are initialised, before the tests run, and belongs
// to gtest from then on. The shortcut tests need COM on the thread that runs them;
// ShortcutWithoutCom shows what happens on a thread that lacks it.
const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

// The shell gives the folder without a closing backslash, so the caller adds one before comparing.
// A failure gives an empty string, which has to be ruled out first.
std::string ShellPath(int csidl) {
  char path[MAX_PATH] = {};
  return ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK ? std::string(path) : "";
}

// Ties each function under test to the registry value it should read, to the root that holds this
// value, and to the number by which the shell knows the same folder. The user's own folders are
// under the current user, the common ones under the local machine.
struct FolderFunction {
  const char* valueName;
  std::function<std::string()> get;
  int csidl;
  HKEY root;
};
const FolderFunction kFolderFunctions[] = {
    {"Desktop", GetDesktopDir, CSIDL_DESKTOPDIRECTORY, HKEY_CURRENT_USER},
    {"Programs", GetProgramsDir, CSIDL_PROGRAMS, HKEY_CURRENT_USER},
    {"Common Desktop", GetCommonDesktopDir, CSIDL_COMMON_DESKTOPDIRECTORY, HKEY_LOCAL_MACHINE},
    {"Common Programs", GetCommonProgramsDir, CSIDL_COMMON_PROGRAMS, HKEY_LOCAL_MACHINE},
};

TEST(ShellFolders, TakeTheRegistryValueWithOneTrailingBackslash) {
  struct Case {
    const char* name;
    DWORD type;
    const char* value;
    const char* expected;
  };
  // The expected path of the expandable case is fixed text, so it holds only where %SystemDrive%
  // is C:. The other cases show that a backslash is added when there is none and not doubled when
  // there is one.
  const Case cases[] = {
      {"no trailing backslash", REG_SZ, "C:\\Tarnwick Test\\Some Folder", "C:\\Tarnwick Test\\Some Folder\\"},
      {"trailing backslash kept", REG_SZ, "C:\\Tarnwick Test\\Some Folder\\", "C:\\Tarnwick Test\\Some Folder\\"},
      {"drive root", REG_SZ, "D:\\", "D:\\"},
      {"expandable value", REG_EXPAND_SZ, "%SystemDrive%\\Tarnwick Test", "C:\\Tarnwick Test\\"},
  };
  for (const FolderFunction& function : kFolderFunctions) {
    for (const Case& c : cases) {
      testsupport::ShellFolderValue value(function.valueName, function.root);
      ASSERT_TRUE(value.Set(c.type, c.value)) << function.valueName;
      EXPECT_EQ(function.get(), c.expected) << "value " << function.valueName << ", case: " << c.name;
    }
  }
}

TEST(ShellFolders, MissingOrEmptyValueFallsBackToTheShellsFolder) {
  for (const FolderFunction& function : kFolderFunctions) {
    // The value is either deleted or left in place with no text. Both must count as "not set", or
    // an empty value would give a folder made of nothing but a backslash.
    for (const bool empty : {false, true}) {
      testsupport::ShellFolderValue value(function.valueName, function.root);
      ASSERT_TRUE(empty ? value.Set(REG_SZ, "") : value.Delete()) << function.valueName;
      const std::string folder = function.get();
      // The shell is asked while the value is still missing or empty, so both answers belong to
      // the same state of the registry.
      const std::string shell = ShellPath(function.csidl);
      // With an empty answer the next check would compare against a lone backslash and could pass
      // for a wrong folder.
      ASSERT_FALSE(shell.empty()) << "the shell names no folder for " << function.valueName;
      EXPECT_EQ(folder, shell + "\\") << "value " << function.valueName << (empty ? " empty" : " missing");
      EXPECT_NE(folder, "\\") << "value " << function.valueName << ": a shortcut would land in the drive's root";
    }
  }
}

// On 64-bit Windows WoW64 shows a 32-bit program (the installer as it ships) a copy of the machine's
// Software key, Shell Folders among it; the all-users desktop and Start menu that people see are those its
// own (64-bit) shell keeps in the machine's key. On 32-bit Windows both writes below go to the one key.
TEST(ShellFolders, AllUsersFoldersComeFromTheMachinesOwnKeyNotWoW64sCopy) {
  BOOL wow64 = FALSE;
  ASSERT_TRUE(::IsWow64Process(::GetCurrentProcess(), &wow64));
  for (const FolderFunction& function : kFolderFunctions) {
    if (function.root != HKEY_LOCAL_MACHINE) continue;
    testsupport::ShellFolderValue machine(function.valueName, HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    testsupport::ShellFolderValue copy(function.valueName, HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    ASSERT_TRUE(copy.Set(REG_SZ, "C:\\Tarnwick Test\\WoW64 copy"));
    ASSERT_TRUE(machine.Set(REG_SZ, "C:\\Tarnwick Test\\Machine"));
    EXPECT_EQ(function.get(), "C:\\Tarnwick Test\\Machine\\")
        << function.valueName << (wow64 ? " read by a program under WoW64" : " (one key: no WoW64 here)");
  }
}

// ---- Shortcut files

class Shortcut : public ::testing::Test {
 protected:
  // Has to stay the first member: members are initialised in the order of their declaration, and
  // the two paths below are built from it.
  e2e::TempDir dir;
  // A real target in a folder with blanks, as an installed program would be.
  const std::string target = dir.Join("Program Files\\Tarnwick\\tarnwick.exe");
  const std::string workingDir = dir.Join("Program Files\\Tarnwick\\");

  // Two bytes are enough because these tests only point at the program and do not start it. If the
  // file cannot be written, the fatal failure keeps gtest from running the test's body.
  void SetUp() override { ASSERT_TRUE(e2e::WriteFile(target, "MZ")) << target; }
};

TEST_F(Shortcut, WritesEveryPropertyAndReadsBack) {
  struct Case {
    const char* file;
    const char* arguments;
    const char* description;
  };
  // The first case leaves the arguments empty. The second has blanks and brackets in the file's
  // name and a quoted pair of words in the arguments, which must come back with their quotes.
  const Case cases[] = {
      {"Tarnwick.lnk", "", "Tarnwick"},
      {"Help (Eng).lnk", "/help \"two words\"", "Tarnwick Help (English)"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.Join(c.file);
    const SysResult made = CreateShortcut(target, file, workingDir, c.arguments, c.description);
    ASSERT_TRUE(made) << "case: " << c.file << ", error " << made.code << ": " << SysErrorText(made.code);
    const testsupport::ShortcutFields read = testsupport::ReadShortcut(file);
    ASSERT_TRUE(SUCCEEDED(read.loaded)) << "case: " << c.file << ": " << testsupport::Describe(read);
    EXPECT_EQ(read.path, target) << "case: " << c.file;
    EXPECT_EQ(read.workingDir, workingDir) << "case: " << c.file;
    EXPECT_EQ(read.description, c.description) << "case: " << c.file;
    EXPECT_EQ(read.arguments, c.arguments) << "case: " << c.file;
  }
}

TEST_F(Shortcut, ReplacesAnExistingFile) {
  const std::string other = dir.Join("other.exe");
  ASSERT_TRUE(e2e::WriteFile(other, "MZ"));
  const std::string file = dir.Join("Tarnwick.lnk");
  ASSERT_TRUE(CreateShortcut(other, file, dir.Path(), "-old", "old description"));
  // Makes sure that the old properties really were in the file, so that their absence later is due
  // to the replacement.
  ASSERT_EQ(testsupport::ReadShortcut(file).description, "old description");
  const std::string junk = dir.Join("junk.lnk");
  ASSERT_TRUE(e2e::WriteFile(junk, std::string(4096, 'x')));

  // One file is a valid shortcut with other properties, the other is no shortcut at all. Neither
  // may stop the new one from being written, and nothing of the old one may stay: the empty
  // arguments have to clear "-old".
  for (const std::string& existing : {file, junk}) {
    const SysResult made = CreateShortcut(target, existing, workingDir, "", "Tarnwick");
    ASSERT_TRUE(made) << "over " << existing << ": " << SysErrorText(made.code);
    const testsupport::ShortcutFields read = testsupport::ReadShortcut(existing);
    EXPECT_EQ(read.path, target) << "over " << existing << ": " << testsupport::Describe(read);
    EXPECT_EQ(read.workingDir, workingDir) << "over " << existing;
    EXPECT_EQ(read.description, "Tarnwick") << "over " << existing;
    EXPECT_EQ(read.arguments, "") << "over " << existing;
  }
}

// CreateShortcut does not make the folder it writes into, so a caller has to create a program
// group first. The system's code is passed on, not replaced by a general one.
TEST_F(Shortcut, IntoAMissingFolderReportsTheSystemsError) {
  const std::string file = dir.Join("No Such Group\\Tarnwick.lnk");
  const SysResult made = CreateShortcut(target, file, workingDir, "", "Tarnwick");
  EXPECT_FALSE(made) << file;
  EXPECT_EQ(made.code, static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << SysErrorText(made.code);
  EXPECT_FALSE(e2e::FileExists(file)) << file;
}

TEST_F(Shortcut, ReadsBackTheTargetOrSaysWhyNot) {
  const std::string file = dir.Join("Tarnwick.lnk");
  ASSERT_TRUE(CreateShortcut(target, file, workingDir, "", "Tarnwick"));
  const SysValue<std::string> read = ReadShortcutTarget(file);
  ASSERT_TRUE(read) << SysErrorText(read.code);
  EXPECT_EQ(read.value, target);

  const std::string junk = dir.Join("junk.lnk");
  ASSERT_TRUE(e2e::WriteFile(junk, std::string(4096, 'x')));
  // A file that is no shortcut and a file that does not exist must fail alike: with a code other
  // than success, so that the error can be reported, and with an empty target, so that nobody
  // takes a partial path for a real one.
  for (const std::string& unreadable : {junk, dir.Join("missing.lnk")}) {
    const SysValue<std::string> failed = ReadShortcutTarget(unreadable);
    EXPECT_FALSE(failed) << unreadable << " read as a shortcut to " << failed.value;
    EXPECT_NE(failed.code, static_cast<DWORD>(ERROR_SUCCESS)) << unreadable << ": a failure without a code";
    EXPECT_EQ(failed.value, "") << unreadable;
  }
}

TEST_F(Shortcut, FileNameInTheAnsiCodePageKeepsItsCharacters) {
  // 0x80 is the euro sign in code page 1252 and U+0080 (a control character) when bytes are merely
  // widened: only a real conversion from the code page puts the file where an ANSI call finds it.
  if (::GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, the prefix has " << ::GetACP();
  const std::string file = dir.Join("Price \x80.lnk");
  ASSERT_TRUE(CreateShortcut(target, file, workingDir, "", "Tarnwick"));
  EXPECT_TRUE(e2e::FileExists(file)) << "no file under the ANSI name";
  WIN32_FIND_DATAW found{};
  std::wstring pattern(dir.Path().begin(), dir.Path().end());  // the temporary folder's path is ASCII
  // The star accepts whatever character was put in the euro sign's place. A wrong conversion is
  // then still found, and the comparison shows the name it produced.
  pattern += L"\\Price *.lnk";
  const platform::FindHandle find(::FindFirstFileW(pattern.c_str(), &found));
  ASSERT_TRUE(find.Valid());
  EXPECT_EQ(std::wstring(found.cFileName), std::wstring(L"Price \x20AC.lnk"));
}

TEST(ShortcutWithoutCom, ThrowsWithTheReason) {
  // A thread that never initialised COM cannot create the link object.
  e2e::TempDir dir;
  // The worker only fills these variables, and they are read after join, so the checks run on the
  // test's own thread and need no lock.
  std::string what;
  HRESULT result = S_OK;
  bool threw = false;
  // COM is initialised for each thread separately. The environment's initialisation does not reach
  // this new thread, while the test's own thread would succeed here.
  std::thread worker([&] {
    try {
      // The returned result is dropped on purpose: this failure has to arrive as an exception, and
      // a normal return leaves threw false.
      static_cast<void>(CreateShortcut("C:\\x.exe", dir.Join("x.lnk"), "C:\\", "", "x"));
    } catch (const ShellLinkError& e) {
      threw = true;
      what = e.what();
      result = e.Result();
    }
  });
  worker.join();
  ASSERT_TRUE(threw) << "no ShellLinkError";
  EXPECT_EQ(result, CO_E_NOTINITIALIZED) << what;
  EXPECT_NE(what.find("shell link"), std::string::npos) << what;
  EXPECT_FALSE(e2e::FileExists(dir.Join("x.lnk")));
}

// ---- Starting a program through the shell's desktop

// Wine's desktop process offers the shell's automation objects (though GetShellWindow names no shell
// window there), so the whole way through the shell runs here.
TEST(ShellStart, TheDesktopStartsTheProgramInTheWorkingDirectoryOrSaysWhyNot) {
  e2e::TempDir dir;
  // Blanks in the folder: the shell must keep the path whole.
  const std::string folder = dir.Join("Program Files\\Tar nwick") + "\\";
  const std::string program = folder + "tarnwick.exe";
  ASSERT_TRUE(e2e::CreateDirectories(folder));

  // A missing program is refused before the shell is asked; the desktop may take a moment to answer after
  // the session's start.
  SysValue<ShellStart> missing;
  // NoDesktop is the one answer that means "ask again", so the variable starts with it.
  missing.value = ShellStart::NoDesktop;
  const auto answered = [&] {
    missing = StartFromDesktopShell(program, folder, SW_SHOWNORMAL);
    return missing.value != ShellStart::NoDesktop;
  };
  // Each try overwrites missing, for at most 5000 ms. The result of the wait is not needed,
  // because the last answer tells whether a desktop was found; without one the test is skipped,
  // not failed.
  e2e::WaitUntil(answered, 5000);
  if (missing.value == ShellStart::NoDesktop) GTEST_SKIP() << "no shell desktop answers on this system";
  EXPECT_EQ(missing.value, ShellStart::Failed);
  EXPECT_EQ(missing.code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << SysErrorText(missing.code);

  const auto marker = e2e::ReadFile(e2e::ModuleDirectory() + "tw_marker.exe");
  ASSERT_TRUE(marker.has_value()) << "stand-in program not built";
  // Only now does the program exist, at the same path that was refused above.
  ASSERT_TRUE(e2e::WriteFile(program, *marker));
  // The show command differs from the usual SW_SHOWNORMAL, so finding it in the record proves that
  // it was passed on to the program.
  const SysValue<ShellStart> started = StartFromDesktopShell(program, folder, SW_SHOWMINNOACTIVE);
  ASSERT_EQ(started.value, ShellStart::Started) << SysErrorText(started.code);
  ASSERT_TRUE(e2e::WaitUntil([&] { return testsupport::ReadStartRecord(program).has_value(); }))
      << "the shell did not start the program";
  const auto record = testsupport::ReadStartRecord(program);
  // The path has to arrive in quotes and with nothing after it; without quotes the blanks in the
  // folder's name would split it.
  EXPECT_EQ(record->commandLine, "\"" + program + "\"");
  // The current directory is reported without a closing backslash, while folder ends with one.
  EXPECT_EQ(record->cwd + "\\", folder);
  EXPECT_EQ(record->show, SW_SHOWMINNOACTIVE);
  EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::RemoveTree(dir.Path()); })) << "program still running";
}

}  // namespace
