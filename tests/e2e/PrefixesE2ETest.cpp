// The setup.exe that ships (PE32) in a 32-bit prefix, as on 32-bit Windows, and in a 64-bit one, where it runs
// through WoW64 as on the 64-bit Windows most machines have: what a person sees must not depend on which.
// WoW64 shows a 32-bit program some things otherwise on purpose (its system folder is SysWOW64, ProgramFiles
// names "Program Files (x86)", the machine's Software key is a copy of the machine's own): nothing of a run
// may depend on them. Each test checks here what it expects, and writes what it saw (the prefix's temporary
// folders replaced by names) to a record that scripts/test compares between the two prefixes' passes: the
// folder $TARNWICK_PREFIX_RECORD names (a Unix path), one file per test; no record without it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Sha256.h"
#include "platform/Handles.h"
#include "tests/support/Driver.h"
#include "tests/e2e/Session.h"
#include "tests/win/ShellTestSupport.h"

namespace {

const ::testing::Environment* const kCom = ::testing::AddGlobalTestEnvironment(new testsupport::ComEnvironment);

using e2e::Names;
using e2e::Place;
using e2e::RunUnattended;

constexpr DWORD kExitOk = 0, kExitFailure = 1603, kExitBadCommandLine = 87;
const char kLastRunKey[] = "Software\\Velmor\\Tarnwick";

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool UnderWow64(HANDLE process = ::GetCurrentProcess()) {
  BOOL wow64 = FALSE;
  return ::IsWow64Process(process, &wow64) && wow64;
}

// The machine a program file is built for (IMAGE_FILE_MACHINE_*); 0 when it is not a PE file.
WORD MachineOf(const std::string& program) {
  const std::string bytes = e2e::ReadFile(program).value_or("");
  if (bytes.size() < 0x40) return 0;
  const DWORD header = *reinterpret_cast<const DWORD*>(bytes.data() + 0x3C);
  if (header + 6 > bytes.size() || bytes.compare(header, 4, std::string("PE\0\0", 4)) != 0) return 0;
  return *reinterpret_cast<const WORD*>(bytes.data() + header + 4);
}

// What a test saw, one "what: value" line each, written to <record folder>\<suite>.<test>.txt when the
// record goes. Paths named by Name() are written as their names, so that the prefixes' records compare.
class Record {
 public:
  Record() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string(test->test_suite_name()) + "." + test->name();
  }
  ~Record() {
    std::string folder = Environment("TARNWICK_PREFIX_RECORD");
    if (folder.empty()) return;
    std::replace(folder.begin(), folder.end(), '/', '\\');
    folder = "Z:" + folder;
    EXPECT_TRUE(e2e::CreateDirectories(folder) && e2e::WriteFile(folder + "\\" + name_ + ".txt", text_))
        << "cannot write the record into " << folder;
  }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  // From now on the path (a folder, without a trailing backslash) is written as <name>; a longer path
  // inside another should be named first.
  void Name(const std::string& path, const std::string& name) { names_.emplace_back(path, "<" + name + ">"); }
  void Add(const std::string& what, const std::string& value) {
    std::string text = value;
    for (const auto& [path, name] : names_) text = e2e::Replaced(text, path, name);
    text_ += what + ": " + e2e::Visible(text) + "\n";
  }
  void Add(const std::string& what, const std::vector<std::string>& values) {
    if (values.empty()) Add(what, "(none)");
    for (const std::string& value : values) Add(what, value);
  }

 private:
  std::string name_;
  std::string text_;
  std::vector<std::pair<std::string, std::string>> names_;
};

// Every file below a folder with its size and the start of its SHA-256, folders with a backslash. A shortcut
// by its name only: its bytes hold the times of the file it opens.
std::vector<std::string> Tree(const std::string& folder, const std::string& prefix = "") {
  std::vector<std::string> entries;
  for (const std::string& name : e2e::ListFolder(folder)) {
    const std::string path = folder + "\\" + name;
    if (e2e::DirExists(path)) {
      entries.push_back(prefix + name + "\\");
      for (const std::string& inner : Tree(path, prefix + name + "\\")) entries.push_back(inner);
    } else if (Lower(name).size() > 4 && Lower(name).compare(name.size() - 4, 4, ".lnk") == 0) {
      entries.push_back(prefix + name + " (shortcut)");
    } else {
      const std::string bytes = e2e::ReadFile(path).value_or("");
      entries.push_back(prefix + name + " " + std::to_string(bytes.size()) + " bytes " +
                        core::Sha256Hex(bytes).substr(0, 16));
    }
  }
  return entries;
}

// The shortcuts in a folder (not below it) as the shell reads them.
std::vector<std::string> Shortcuts(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : e2e::ListFolder(folder)) {
    const testsupport::ShortcutFields link = testsupport::ReadShortcut(folder + "\\" + name);
    found.push_back(name + " -> " + testsupport::Describe(link));
  }
  return found;
}

// The user's Software key is one for 32-bit and 64-bit programs alike (WoW64 shares it): a value written
// through the 64-bit view, as a 64-bit program or tool writes it, is what the PE32 reads.
bool SetUserStringAsA64BitProgram(const std::string& key, const std::string& name, const std::string& value) {
  HKEY opened = nullptr;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr,
                        &opened, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const platform::RegKeyHandle owned(opened);
  return ::RegSetValueExA(owned.Get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

// ---- Which Windows the prefix is -------------------------------------------------------------------------

// The two passes must be what they claim: the 32-bit prefix runs the PE32 with no WoW64, the 64-bit one
// through WoW64, which shows it its own system folder and Program Files. What differs here on purpose is
// not recorded.
TEST(ThePrefix, RunsThePE32AsItsWindowsWould) {
  const std::string arch = Environment("TARNWICK_WINE_ARCH");
  if (arch.empty()) GTEST_SKIP() << "not started by scripts/wine: which Windows this is, is not known";
  char self[MAX_PATH] = {};
  ASSERT_NE(::GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
  const WORD machine = MachineOf(e2e::SetupExePath());
  EXPECT_EQ(machine, MachineOf(self)) << "setup.exe comes from another build than the tests";
  if (machine != IMAGE_FILE_MACHINE_I386) GTEST_SKIP() << "this tree's setup.exe is not the PE32";

  char system[MAX_PATH] = {}, wow64[MAX_PATH] = {};
  ASSERT_NE(::GetSystemDirectoryA(system, MAX_PATH), 0u);
  EXPECT_EQ(Lower(system), "c:\\windows\\system32") << "the name Windows gives a 32-bit program, in both";
  const UINT wow64Length = ::GetSystemWow64DirectoryA(wow64, MAX_PATH);
  const DWORD wow64Error = wow64Length ? ERROR_SUCCESS : ::GetLastError();
  if (arch == "win32") {
    EXPECT_FALSE(UnderWow64()) << "the 32-bit prefix";
    EXPECT_EQ(wow64Length, 0u) << wow64;
    EXPECT_EQ(wow64Error, static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED)) << e2e::ErrorText(wow64Error);
    EXPECT_EQ(Environment("ProgramFiles"), "C:\\Program Files");
  } else {
    EXPECT_TRUE(UnderWow64()) << "the 64-bit prefix runs the PE32 through WoW64";
    EXPECT_EQ(Lower(wow64), "c:\\windows\\syswow64") << e2e::ErrorText(wow64Error);
    EXPECT_EQ(Environment("ProgramFiles"), "C:\\Program Files (x86)") << "what WoW64 shows a 32-bit program";
  }
}

// ---- What a person sees ---------------------------------------------------------------------------------

class Prefixes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(e2e::DeleteUserKey(kLastRunKey));
    record.Name(dest, "dest");
    record.Name(temp.Path(), "temp");
    record.Name(dist.Dir().substr(0, dist.Dir().size() - 1), "dist");
  }
  void TearDown() override { e2e::DeleteUserKey(kLastRunKey); }

  // The program, its two help pages (which the group's shortcuts open), a settings file kept on Update.
  e2e::Distribution dist{std::string(
      "4\r\nD doc\\English\r\nD doc\\Russian\r\n1 tarnwick.exe\r\n1 doc\\English\\index.htm\r\n"
      "1 doc\\Russian\\index.htm\r\n0 tarnwick.cfg\r\n")};
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick");
  const std::string log = temp.Join("setup.log");
  Record record;

  void AddPayload() {
    dist.AddFile("tarnwick.exe", e2e::MarkerProgram());
    dist.AddFile("doc\\English\\index.htm", "<html>Tarnwick Help</html>");
    dist.AddFile("doc\\Russian\\index.htm", "<html>Tarnwick Spravka</html>");
    dist.AddFile("tarnwick.cfg", "ping.interval=5\r\n");
  }
  // An unattended run; its exit code and log are recorded under what.
  DWORD Run(const std::string& what, const std::string& arguments) {
    e2e::RemoveTree(log);
    const DWORD code = RunUnattended(dist, arguments + " /LOG=" + log);
    record.Add(what + " exit code", std::to_string(code));
    record.Add(what + " log", e2e::LogBody(log));
    return code;
  }
};

TEST_F(Prefixes, TheDestinationIsPrefilledFromTheSameRegistryValue) {
  const struct {
    const char* name;
    std::optional<std::string> lastRunPath;
    std::string shown;
  } cases[] = {
      // Not "Program Files (x86)", which is what WoW64 shows the PE32 as its ProgramFiles.
      {"no earlier run", std::nullopt, "C:\\Program Files\\Tarnwick"},
      {"an earlier run", "D:\\Tools\\Tarnwick\\tarnwick.exe", "D:\\Tools\\Tarnwick\\"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(e2e::DeleteUserKey(kLastRunKey));
    if (c.lastRunPath) {
      ASSERT_TRUE(SetUserStringAsA64BitProgram(kLastRunKey, "LastRunPath", *c.lastRunPath));
    }
    e2e::SetupProcess setup;
    ASSERT_TRUE(setup.Start(dist.SetupExe(), "", dist.Dir())) << setup.Error();
    HWND main = setup.WaitForWindow(e2e::kMainCaption);
    ASSERT_NE(main, nullptr) << setup.Describe();
    EXPECT_EQ(UnderWow64(setup.Get()), UnderWow64()) << "setup.exe runs as this test program does";
    const std::string shown = e2e::Text(e2e::FindEdit(main, false));
    EXPECT_EQ(shown, c.shown) << c.name;
    record.Add(std::string(c.name) + ": the destination field", shown);
    setup.Terminate();
  }
}

TEST_F(Prefixes, AnInstallAnUpdateAndAnUninstallMakeAndLeaveTheSameFilesAndShortcuts) {
  ASSERT_NO_FATAL_FAILURE(AddPayload());
  e2e::ShortcutCleanup cleanup;
  const e2e::ShortcutFolders user = e2e::FoldersOf(Place::User);
  record.Add("the user's desktop", user.desktop);
  record.Add("the user's programs", user.programs);

  EXPECT_EQ(Run("install", "/VERYSILENT /TASKS=desktopicon,programgroup /DIR=" + dest), kExitOk);
  e2e::ExpectShortcuts(Place::User, Place::User, dest + "\\");
  record.Add("installed", Tree(dest));
  record.Add("desktop shortcut", testsupport::Describe(testsupport::ReadShortcut(user.DesktopLink())));
  record.Add("group", Shortcuts(user.Group()));

  ASSERT_TRUE(e2e::WriteFile(dest + "\\tarnwick.cfg", "ping.interval=60\r\n"));
  EXPECT_EQ(Run("update", "/VERYSILENT /UPDATE /DIR=" + dest), kExitOk);
  EXPECT_EQ(e2e::ReadFile(dest + "\\tarnwick.cfg").value_or("<missing>"), "ping.interval=60\r\n")
      << "Update keeps the settings the user edited";
  record.Add("updated", Tree(dest));

  EXPECT_EQ(Run("uninstall", "/VERYSILENT /UNINSTALL /DIR=" + dest), kExitOk);
  EXPECT_EQ(Names(Tree(dest)), Names({"tarnwick.cfg 18 bytes " + core::Sha256Hex("ping.interval=60\r\n").substr(0, 16)}))
      << "only the edited settings file stays";
  e2e::ExpectShortcuts(Place::None, Place::None, dest + "\\");
  record.Add("left after the uninstall", Tree(dest));
}

// WoW64 shows the PE32 a copy of the machine's Software key, and with it of the machine's Shell Folders: the
// all-users shortcuts must land where the machine's own key (which its 64-bit shell shows) says. Both are
// set to different folders here; a 32-bit prefix has one key, and the machine's value is written last.
TEST_F(Prefixes, AllUsersShortcutsGoWhereTheMachinesOwnShellFoldersSay) {
  ASSERT_NO_FATAL_FAILURE(AddPayload());
  e2e::ShortcutCleanup cleanup;
  e2e::TempDir folders;
  record.Name(folders.Path(), "folders");
  const std::string machineDesktop = folders.Join("Machine\\Desktop"), machinePrograms = folders.Join("Machine\\Programs");
  const std::string copyDesktop = folders.Join("WoW64 copy\\Desktop"), copyPrograms = folders.Join("WoW64 copy\\Programs");
  for (const std::string& folder : {machineDesktop, machinePrograms, copyDesktop, copyPrograms}) {
    ASSERT_TRUE(e2e::CreateDirectories(folder)) << folder;
  }
  testsupport::ShellFolderValue desktop("Common Desktop", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
  testsupport::ShellFolderValue programs("Common Programs", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
  testsupport::ShellFolderValue desktopCopy("Common Desktop", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
  testsupport::ShellFolderValue programsCopy("Common Programs", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
  ASSERT_TRUE(desktopCopy.Set(REG_SZ, copyDesktop) && programsCopy.Set(REG_SZ, copyPrograms));
  ASSERT_TRUE(desktop.Set(REG_SZ, machineDesktop) && programs.Set(REG_SZ, machinePrograms));

  EXPECT_EQ(Run("install", "/VERYSILENT /ALLUSERS /TASKS=desktopicon,programgroup /DIR=" + dest), kExitOk);
  EXPECT_TRUE(e2e::FileExists(machineDesktop + "\\Tarnwick.lnk")) << Names(Tree(folders.Path()));
  EXPECT_EQ(Names(e2e::ListFolder(machinePrograms + "\\Tarnwick")),
            Names({"Help (Eng).lnk", "Help (Rus).lnk", "Tarnwick.lnk"}));
  EXPECT_EQ(Names(Tree(folders.Join("WoW64 copy"))), Names({"Desktop\\", "Programs\\"}))
      << "shortcuts where only WoW64's copy of the key says";
  record.Add("shortcut folders after the install", Tree(folders.Path()));
  record.Add("desktop shortcut", testsupport::Describe(testsupport::ReadShortcut(machineDesktop + "\\Tarnwick.lnk")));

  EXPECT_EQ(Run("uninstall", "/VERYSILENT /UNINSTALL /ALLUSERS /DIR=" + dest), kExitOk);
  EXPECT_EQ(Names(Tree(folders.Path())),
            Names({"Machine\\", "Machine\\Desktop\\", "Machine\\Programs\\", "WoW64 copy\\", "WoW64 copy\\Desktop\\",
                   "WoW64 copy\\Programs\\"}))
      << "the uninstall removes the shortcuts from where the install made them";
  record.Add("shortcut folders after the uninstall", Tree(folders.Path()));
}

TEST_F(Prefixes, RefusedAndFailedStartsEndWithTheSameCodes) {
  ASSERT_NO_FATAL_FAILURE(AddPayload());
  const struct {
    const char* name;
    std::string arguments;
    DWORD code;
  } cases[] = {
      {"an unknown switch", "/VERYSILENT /NOSUCH /DIR=" + dest, kExitBadCommandLine},
      {"a destination that is not a full path", "/VERYSILENT /DIR=Tarnwick", kExitBadCommandLine},
      {"a destination through ..", "/VERYSILENT /DIR=" + temp.Join("x\\..\\..\\Tarnwick"), kExitBadCommandLine},
      {"Update and uninstall at once", "/VERYSILENT /UPDATE /UNINSTALL /DIR=" + dest, kExitBadCommandLine},
      {"help", "/VERYSILENT /?", kExitOk},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.name, c.arguments), c.code) << c.name;
    EXPECT_FALSE(e2e::DirExists(dest)) << c.name << ": touched the destination";
  }
  // A manifest cut short: two files listed, one there.
  dist.WriteIni("2\r\n1 tarnwick.cfg\r\n");
  EXPECT_EQ(Run("a manifest cut short", "/VERYSILENT /TASKS= /DIR=" + dest), kExitFailure);
}

}  // namespace
