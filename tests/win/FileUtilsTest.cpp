// Directory tests, directory chains and the replacing copy, on a real (Wine) file system.
#include "utils/Files.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/support/Driver.h"
#include "utils/Processes.h"

using utils::CopyFileReplacing;
using utils::DirExists;
using utils::FileExists;
using utils::InOutError;
using utils::MakeDirPath;
using utils::Removal;
using utils::RemoveEmptyFolder;
using utils::RemoveNamedFile;
using utils::SysErrorText;
using utils::SysResult;
using utils::SysValue;

namespace {

// Parentheses choose the count-and-character constructor; braces would choose the one that takes a
// list of characters.
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(DirExists, TakesThePathExactlyAsGiven) {
  e2e::TempDir tmp;
  ASSERT_TRUE(e2e::CreateDirectories(tmp.Join("dir")));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("file.txt"), "x"));
  const struct { std::string path; bool exists; } cases[] = {
      {tmp.Join("dir"), true},
      {tmp.Join("dir") + "\\", false},  // a trailing backslash finds no entry
      {tmp.Join("file.txt"), false},    // a file is not a directory
      {tmp.Join("missing"), false},
      {tmp.Join("di*"), false},         // no wildcard matching
      {tmp.Join("di?"), false},
      {tmp.Join("*"), false},
      {tmp.Join("di<"), false},         // Windows takes these as wildcards too: each of the three
      {tmp.Join("di>"), false},         // would match "dir" there
      {tmp.Join("dir\""), false},
      {"C:\\", false},                  // a bare drive root
      {"", false},
  };
  // The unqualified DirExists is the function under test; the tests below check directories with
  // e2e::DirExists, so a fault in the one cannot hide behind the other.
  for (const auto& c : cases) EXPECT_EQ(DirExists(c.path), c.exists) << "path: " << c.path;
}

TEST(MakeDirPath, CreatesEveryMissingLevel) {
  e2e::TempDir tmp;
  // The order of the rows matters, since they share one temporary folder: the third finds a\b\c
  // made by the first and has only d to add, and the fifth finds all its levels present.
  const struct { std::string path; std::string check; } cases[] = {
      {tmp.Join("a\\b\\c"), tmp.Join("a\\b\\c")},        // no trailing backslash: the last one too
      {tmp.Join("d\\e\\") , tmp.Join("d\\e")},
      {tmp.Join("a\\b\\c\\d"), tmp.Join("a\\b\\c\\d")},  // partly there already
      {tmp.Path(), tmp.Path()},                          // all there
      {tmp.Join("a\\b\\c\\"), tmp.Join("a\\b\\c")},    // all there, given with a trailing backslash
      {tmp.Path() + "\\", tmp.Path()},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(MakeDirPath(c.path)) << "path: " << c.path;
    // A true result alone proves nothing, so the directory is looked up too, by its path without a
    // trailing backslash.
    EXPECT_TRUE(e2e::DirExists(c.check)) << "missing after MakeDirPath(" << c.path << "): " << c.check;
  }
  EXPECT_TRUE(MakeDirPath("")) << "an empty path needs nothing";
}

TEST(MakeDirPath, StopsAtTheFirstFailureKeepingWhatWasMade) {
  e2e::TempDir tmp;
  // No step creates the folder a beforehand: the test relies on WriteFile making it, and the check
  // for a below needs it.
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("a\\file"), "x"));
  // The chain passes a, which exists, and stops at a\file, which is a file; b and c can never be
  // made below it.
  const SysResult blocked = MakeDirPath(tmp.Join("a\\file\\b\\c"));
  EXPECT_FALSE(blocked) << "a file stands where a directory must go";
  EXPECT_NE(blocked.code, static_cast<DWORD>(ERROR_SUCCESS)) << "a failure without the system's code";
  EXPECT_TRUE(e2e::DirExists(tmp.Join("a")));
  EXPECT_FALSE(e2e::DirExists(tmp.Join("a\\file\\b")));

  // 256 characters is one more than a single name may have. The chain makes x first, fails at the
  // long name and does not get as far as y.
  const SysResult tooLong = MakeDirPath(tmp.Join("x\\" + Repeat('n', 256) + "\\y"));
  EXPECT_FALSE(tooLong) << "a name longer than 255 characters cannot have been created";
  // The exact code is asked for here, whereas the cases before and after accept any code but
  // success.
  EXPECT_EQ(tooLong.code, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE)) << SysErrorText(tooLong.code);
  EXPECT_TRUE(e2e::DirExists(tmp.Join("x"))) << "the levels before the long name are made";

  const SysResult invalid = MakeDirPath(tmp.Join("bad*name\\z"));
  EXPECT_FALSE(invalid) << "an invalid name";
  EXPECT_NE(invalid.code, static_cast<DWORD>(ERROR_SUCCESS)) << "a failure without the system's code";
}

TEST(FileExists, IsTrueForFilesOnly) {
  e2e::TempDir tmp;
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("f"), "x"));
  EXPECT_TRUE(FileExists(tmp.Join("f")));
  EXPECT_FALSE(FileExists(tmp.Path()));
  EXPECT_FALSE(FileExists(tmp.Join("missing")));
}

// Each test gets a fixture of its own, so both folders start with exactly one file: new.dat in the
// source, old.dat in the target. The counts and listings of the target folder below rest on this.
class CopyFileReplacingTest : public ::testing::Test {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so no test works on half-made
  // files.
  void SetUp() override {
    ASSERT_TRUE(e2e::WriteFile(src.Join("new.dat"), "new content"));
    ASSERT_TRUE(e2e::WriteFile(dst.Join("old.dat"), "old content"));
  }
  // The two names are joined to different folders, so a copy made through this helper always
  // crosses from src to dst, and only dst has to be searched for leftovers.
  SysResult Copy(const std::string& from, const std::string& to) {
    return CopyFileReplacing(src.Join(from), dst.Join(to), [] {});
  }
  // A file that cannot be read gives a text that equals neither content, so a comparison fails
  // with a readable message and no empty optional is dereferenced.
  std::string Content(const std::string& name) { return e2e::ReadFile(dst.Join(name)).value_or("<missing>"); }

  e2e::TempDir src, dst;
};

TEST_F(CopyFileReplacingTest, CopiesNewAndReplacesExistingFiles) {
  EXPECT_TRUE(Copy("new.dat", "fresh.dat"));
  EXPECT_EQ(Content("fresh.dat"), "new content");
  EXPECT_TRUE(Copy("new.dat", "old.dat"));
  EXPECT_EQ(Content("old.dat"), "new content");
  // The two entries are old.dat and fresh.dat; the second copy replaced a file and must not add a
  // third.
  EXPECT_EQ(e2e::ListFolder(dst.Path()).size(), 2u) << "a temporary file was left behind";
}

TEST_F(CopyFileReplacingTest, KeepsTheSourcesTimeStamp) {
  // The right to write attributes is all that SetFileTime needs. The share mode of 0 keeps others
  // from opening the file for reading while this handle lives.
  platform::FileHandle f(
      CreateFileA(src.Join("new.dat").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(f.Valid());
  // A fixed moment years in the past, low half first: a copy stamped with the current time could
  // not match it by chance.
  FILETIME stamp{0x12345600u, 0x01D00000u};
  // Only the last write time is set; the null pointers leave the creation and access times alone.
  ASSERT_TRUE(SetFileTime(f.Get(), nullptr, nullptr, &stamp));
  // The handle must be closed before the copy, which could not open the unshared source otherwise.
  f.Reset();
  ASSERT_TRUE(Copy("new.dat", "old.dat"));
  WIN32_FILE_ATTRIBUTE_DATA info{};
  ASSERT_TRUE(GetFileAttributesExA(dst.Join("old.dat").c_str(), GetFileExInfoStandard, &info));
  EXPECT_EQ(CompareFileTime(&info.ftLastWriteTime, &stamp), 0) << "the replaced file took a new time stamp";
}

TEST_F(CopyFileReplacingTest, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  const SysResult missing = Copy("missing.dat", "old.dat");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.code, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(Content("old.dat"), "old content");

  // The system's own copy refuses these too.
  for (const DWORD attribute : {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN}) {
    ASSERT_TRUE(SetFileAttributesA(dst.Join("old.dat").c_str(), attribute));
    const SysResult refused = Copy("new.dat", "old.dat");
    EXPECT_FALSE(refused) << "a file with attribute " << attribute << " was replaced";
    EXPECT_EQ(refused.code, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Content("old.dat"), "old content");
    // Back to a normal file before the next step: with the hidden attribute left on, the copy onto
    // the locked file below would be refused for the attribute, and the lock would go untested.
    ASSERT_TRUE(SetFileAttributesA(dst.Join("old.dat").c_str(), FILE_ATTRIBUTE_NORMAL));
  }

  {
    // Held open without sharing, as a running program holds its file.
    platform::FileHandle held(
        CreateFileA(dst.Join("old.dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // Without a valid handle nothing would be locked, and the result of the copy below would say
    // nothing about locks.
    ASSERT_TRUE(held.Valid());
    EXPECT_FALSE(Copy("new.dat", "old.dat")) << "a locked file was replaced";
    // Released before the content is read: the share mode of 0 would shut out that read as well.
    held.Reset();
  }
  EXPECT_EQ(Content("old.dat"), "old content");

  // Here the target does not exist either, so a failed copy must not leave an empty or partial
  // file under the new name.
  EXPECT_FALSE(Copy("missing.dat", "never.dat"));
  EXPECT_FALSE(e2e::FileExists(dst.Join("never.dat")));
  // One listing covers all the failures above, since each of them could have left a temporary file
  // in this folder.
  EXPECT_EQ(e2e::ListFolder(dst.Path()), std::vector<std::string>{"old.dat"}) << "left behind in the target folder";
}

// CopyFile passes the source's read-only attribute on to the copy, and DeleteFile refuses a
// read-only file, so such a source puts both the replacing and the tidying up to the test.
TEST_F(CopyFileReplacingTest, AReadOnlySourceReplacesAndLeavesNothingBehind) {
  ASSERT_TRUE(SetFileAttributesA(src.Join("new.dat").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(Copy("new.dat", "old.dat"));
  EXPECT_EQ(Content("old.dat"), "new content");
  EXPECT_EQ(e2e::ListFolder(dst.Path()), std::vector<std::string>{"old.dat"});
}

// A replacing copy's temporary name cannot be foreseen or all taken: a user who fills a folder with names
// of the shape once made from the tick count stops no copy.
TEST_F(CopyFileReplacingTest, TemporaryNamesAreSecureRandomAndCannotAllBeTaken) {
  // A set drops duplicates, so it reaches 1000 entries only if no name came twice.
  std::set<std::string> names;
  for (int i = 0; i < 1000; ++i) {
    const SysValue<std::string> name = utils::TempFileName();
    ASSERT_TRUE(name) << SysErrorText(name.code);
    // The prefix of 3, 16 digits and the ending of 4 make 23 characters. This is an ASSERT because
    // substr(19) below throws on a string shorter than 19.
    ASSERT_EQ(name.value.size(), 3u + 16u + 4u) << name.value;
    EXPECT_EQ(name.value.substr(0, 3), "tws") << name.value;
    EXPECT_EQ(name.value.substr(19), ".tmp") << name.value;
    // The search starts after the prefix and must first stop at 19, the dot of the ending (3 +
    // 16). A lower-case digit at index 7, say, would give 7.
    EXPECT_EQ(name.value.find_first_not_of("0123456789ABCDEF", 3), 19u) << name.value;
    names.insert(name.value);
  }
  EXPECT_EQ(names.size(), 1000u) << "a temporary name came twice";

  for (const char* taken : {"tws0.tmp", "twsFFFF.tmp", "tws0000000000000000.tmp"}) {
    ASSERT_TRUE(e2e::WriteFile(dst.Join(taken), "a user's"));
  }
  EXPECT_TRUE(Copy("new.dat", "old.dat"));
  EXPECT_EQ(Content("old.dat"), "new content");
  // The three taken names and old.dat make four.
  EXPECT_EQ(e2e::ListFolder(dst.Path()).size(), 4u) << "a temporary file was left behind";
}

// The temporary name beside a file whose path nearly fills MAX_PATH makes a path longer than MAX_PATH.
TEST_F(CopyFileReplacingTest, ReplacesAFileWhosePathNearlyFillsMaxPath) {
  std::string folder = dst.Path();
  // Adds folders of up to 50 characters plus a backslash until the path has 240. From 60 it goes
  // to 111, 162 and 213; then min(50, 240 - 213 - 1) = 26, and 213 + 27 = 240. That stays below
  // the 248 characters at which CreateDirectoryA gives up.
  while (folder.size() < 240) {
    folder += "\\" + Repeat('f', std::min<std::size_t>(50, 240 - folder.size() - 1));
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
  }
  // With a folder of 240 characters the targets have 242 and 240 + 1 + 18 = 259, the most that
  // fits MAX_PATH with its terminating null. A temporary name of 23 characters beside them makes
  // 264.
  for (const std::string& name : {std::string("a"), Repeat('b', 258 - folder.size())}) {
    const std::string target = folder + "\\" + name;
    SCOPED_TRACE(std::to_string(target.size()) + " characters");
    ASSERT_TRUE(e2e::WriteFile(target, "old content"));
    // Called directly, because the fixture's Copy would join the target to dst, and this one is a
    // full path already.
    const SysResult replaced = CopyFileReplacing(src.Join("new.dat"), target, [] {});
    EXPECT_TRUE(replaced) << SysErrorText(replaced.code);
    EXPECT_EQ(e2e::ReadFile(target).value_or("<missing>"), "new content");
  }
  EXPECT_EQ(e2e::ListFolder(folder).size(), 2u) << "a temporary file was left behind";
}

TEST(Removal, TellsTheOutcomeAndTheSystemsCodeOfAFailure) {
  e2e::TempDir tmp;
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("file"), "x"));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("read-only"), "x"));
  // DeleteFile refuses a file with this attribute, so the row that expects Removed for it asks for
  // more than a plain delete.
  ASSERT_TRUE(SetFileAttributesA(tmp.Join("read-only").c_str(), FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(e2e::CreateDirectories(tmp.Join("empty")));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("full\\mine"), "x"));
  using Remove = SysValue<Removal> (*)(const std::string&);
  // The rows run in order on one folder: "empty" must survive being named as a file before a later
  // row removes it, and full\mine must remain for "full" to count as not empty.
  const struct {
    const char* what;
    Remove remove;
    std::string path;
    Removal outcome;
    DWORD code;
    bool remains;
  } cases[] = {
      {"a file", RemoveNamedFile, tmp.Join("file"), Removal::Removed, ERROR_SUCCESS, false},
      {"a read-only file", RemoveNamedFile, tmp.Join("read-only"), Removal::Removed, ERROR_SUCCESS, false},
      {"a missing file", RemoveNamedFile, tmp.Join("missing"), Removal::Absent, ERROR_SUCCESS, false},
      {"a folder named as a file", RemoveNamedFile, tmp.Join("empty"), Removal::Failed, ERROR_ACCESS_DENIED, true},
      {"a folder with a file", RemoveEmptyFolder, tmp.Join("full"), Removal::Kept, ERROR_SUCCESS, true},
      {"a file named as a folder", RemoveEmptyFolder, tmp.Join("full\\mine"), Removal::Failed, ERROR_DIRECTORY, true},
      {"an empty folder", RemoveEmptyFolder, tmp.Join("empty"), Removal::Removed, ERROR_SUCCESS, false},
      {"a missing folder", RemoveEmptyFolder, tmp.Join("missing"), Removal::Absent, ERROR_SUCCESS, false},
  };
  for (const auto& c : cases) {
    const SysValue<Removal> result = c.remove(c.path);
    EXPECT_EQ(result.value, c.outcome) << "case: " << c.what;
    EXPECT_EQ(result.code, c.code) << "case: " << c.what << ": " << SysErrorText(result.code);
    // Kept and Absent count as success with no error code; only Failed makes Ok() false.
    EXPECT_EQ(result.Ok(), c.outcome != Removal::Failed) << "case: " << c.what;
    // The disk is asked directly, whatever the function reported; the call finds files and folders
    // alike.
    EXPECT_EQ(GetFileAttributesA(c.path.c_str()) != INVALID_FILE_ATTRIBUTES, c.remains) << "case: " << c.what;
  }
}

TEST(Removal, AFileInUseStaysAsItWasWithTheSystemsCode) {
  e2e::TempDir tmp;
  const std::string path = tmp.Join("in use");
  ASSERT_TRUE(e2e::WriteFile(path, "x"));
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
  // Read back, not assumed: the file may carry other attributes beside read-only, and all of them
  // must be the same afterwards.
  const DWORD before = GetFileAttributesA(path.c_str());
  // Held open without sharing, as a running program holds its file.
  platform::FileHandle held(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(held.Valid());
  const SysValue<Removal> result = RemoveNamedFile(path);
  held.Reset();
  EXPECT_EQ(result.value, Removal::Failed);
  EXPECT_NE(result.code, static_cast<DWORD>(ERROR_SUCCESS)) << "a failure without the system's code";
  EXPECT_EQ(GetFileAttributesA(path.c_str()), before) << "the read-only attribute was not put back";
  // The attribute is cleared at the end because a read-only file resists deletion.
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL));
}

TEST(SameContents, OnlyTwoReadableFilesWithTheSameBytesAreTheSame) {
  e2e::TempDir tmp;
  // 204807 bytes, not a round number, so reading in blocks of a power of two ends with a partial
  // block.
  const std::string big(200 * 1024 + 7, 'x');  // more than one read's worth
  std::string bigChanged = big;
  // Only the byte at offset 153600 differs and the size stays the same, so comparing sizes or the
  // beginnings of the files would not find it.
  bigChanged[150 * 1024] = 'y';
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("a"), "same bytes"));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("b"), "same bytes"));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("c"), "same byteS"));
  // The whole of file a is the beginning of this one: a comparison that stops at the shorter end
  // would call them the same.
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("d"), "same bytes and more"));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("big1"), big));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("big2"), big));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("big3"), bigChanged));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("empty1"), ""));
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("empty2"), ""));
  ASSERT_TRUE(e2e::CreateDirectories(tmp.Join("folder")));
  // Two empty files are the same, but a missing file is not even the same as itself: what cannot
  // be read never counts as equal.
  const struct {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"a", "b", true},         {"a", "c", false},          {"a", "d", false},     {"big1", "big2", true},
      {"big1", "big3", false},  {"empty1", "empty2", true}, {"a", "missing", false}, {"missing", "missing", false},
      {"a", "folder", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utils::SameContents(tmp.Join(c.first), tmp.Join(c.second)), c.same) << c.first << " " << c.second;
  }
}

TEST(KindOfPath, TellsFilesFoldersLinksAndNothing) {
  e2e::TempDir tmp;
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("file"), "x"));
  ASSERT_TRUE(e2e::CreateDirectories(tmp.Join("folder")));
  // The link leads to a folder, and the answer expected below is Link, so the path itself is
  // judged and not what it leads to.
  e2e::UnixLink link(tmp.Join("folder"), tmp.Join("link"));
  EXPECT_EQ(utils::KindOfPath(tmp.Join("file")), utils::PathKind::File);
  EXPECT_EQ(utils::KindOfPath(tmp.Join("folder")), utils::PathKind::Folder);
  EXPECT_EQ(utils::KindOfPath(tmp.Join("link")), utils::PathKind::Link);
  EXPECT_EQ(utils::KindOfPath(tmp.Join("none")), utils::PathKind::Missing);
}

TEST(ComparablePath, TwoSpellingsOfOnePathAgree) {
  e2e::TempDir tmp;
  ASSERT_TRUE(e2e::CreateDirectories(tmp.Join("Long Folder Name\\sub")));
  // Only the folders exist, file.txt is never created: the comparable form must not depend on the
  // last part being there.
  const std::string base = utils::ComparablePath(tmp.Join("Long Folder Name\\sub\\file.txt"));
  // The spellings vary letter case, a "." step, forward slashes, and a ".." that steps back out of
  // x, a folder that does not exist.
  for (const std::string& other : {tmp.Join("long folder name\\.\\SUB\\FILE.TXT"), tmp.Join("Long Folder Name/sub/file.txt"),
                                   tmp.Join("Long Folder Name\\x\\..\\sub\\file.txt")}) {
    EXPECT_EQ(utils::ComparablePath(other), base) << other;
  }
  char shortName[MAX_PATH] = {};
  // A volume may keep no short names; the call then fails or returns the long path, and the check
  // is left out.
  if (::GetShortPathNameA(tmp.Join("Long Folder Name").c_str(), shortName, MAX_PATH) &&
      std::string(shortName) != tmp.Join("Long Folder Name")) {
    EXPECT_EQ(utils::ComparablePath(std::string(shortName) + "\\sub\\file.txt"), base) << shortName;
  }
  // Guards against a form so coarse that different files would agree.
  EXPECT_NE(utils::ComparablePath(tmp.Join("Long Folder Name\\sub\\other.txt")), base);
}

TEST(ReadWholeFile, ReportsTheRuntimeTextOfTheError) {
  e2e::TempDir tmp;
  // Caught by hand, since both the text and the code of the exception are checked; FAIL ends the
  // test if nothing is thrown.
  try {
    utils::ReadWholeFile(tmp.Join("setup.ini"));
    FAIL() << "reading a missing file did not throw";
  } catch (const InOutError& e) {
    EXPECT_STREQ(e.what(), "File not found");
    EXPECT_EQ(e.Code(), static_cast<unsigned long>(ERROR_FILE_NOT_FOUND));
  }
  const std::string large(40000, 'x');  // more than one read
  ASSERT_TRUE(e2e::WriteFile(tmp.Join("setup.ini"), "2\r\nD x\r\n" + large));
  // The whole content is compared, so a lost block or a changed \r\n would show.
  EXPECT_EQ(utils::ReadWholeFile(tmp.Join("setup.ini")), "2\r\nD x\r\n" + large);
}

}  // namespace
