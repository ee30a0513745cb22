// The manifest writer: exact text, ordering, kinds, names it refuses, and that the checker finds its output clean.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ManifestCheck.h"
#include "core/ManifestWriter.h"

namespace {

using core::DistributionEntry;
using core::GenerateManifest;
using core::GenerateOptions;

// The size defaults to 1, so cases that don't look at byte totals can leave it out.
DistributionEntry File(const std::string& path, std::uint64_t size = 1) { return {path, size, false}; }
DistributionEntry Dir(const std::string& path) { return {path, 0, true}; }

// Expected word for word after the count line in each generated text. It can't come first: the
// reader takes the count from the start of the data, and a manifest opening with ";" fails as an
// invalid number. After the count, a ";" line is just an item of kind Other.
const std::string kHeader =
    "; setup.ini for Tarnwick Setup, written by setupini generate.\r\n"
    "; Line 1 is the number of files. Items: D = folder, 1 = file always replaced,\r\n"
    "; 0 = file kept on Update. Paths are relative; lines end with CR LF.\r\n";

// The expected order ignores case and keeps a folder's contents next to it: "doc\English" comes
// before "Doc-old", although "-" has a lower character code than the backslash. Likewise
// "hosts.txt" precedes "User.ini", which a plain byte comparison would reverse.
TEST(ManifestWriter, WritesCountHeaderFoldersThenFilesSortedWithKinds) {
  // Listed in walk order, mixed case, with the installer's own files and an empty folder.
  const std::vector<DistributionEntry> folder = {
      File("tarnwick.exe", 1000),
      File("setup.exe", 5),
      File("SETUP.INI", 5),
      Dir("doc"),
      Dir("doc\\English"),
      File("doc\\English\\index.htm", 200),
      Dir("Doc-old"),
      File("Doc-old\\a.htm", 3),
      Dir("conf"),
      File("conf\\hosts.txt", 30),
      File("conf\\User.ini", 4),
      Dir("logs"),
      File("readme.txt", 50),
      File("doc\\Russian\\index.htm", 100),
  };
  // The first list holds the keep patterns, the second the exclusions. "*.ini" has to reach
  // conf\User.ini inside a subfolder, and "conf/hosts.*" has to match a path spelled with a
  // backslash.
  const auto written = GenerateManifest(folder, GenerateOptions{{"*.ini", "conf/hosts.*"}, {}});
  // The message calls front() on a list that is empty on success; that works because the streamed
  // part is evaluated only when the assertion fails.
  ASSERT_TRUE(written.problems.empty()) << written.problems.front().path << ": " << written.problems.front().reason;
  EXPECT_EQ(written.text, "7\r\n" + kHeader +
                              "; Kept on Update: *.ini conf/hosts.*\r\n"
                              "D conf\r\n"
                              "D doc\r\n"
                              "D doc\\English\r\n"
                              "D doc\\Russian\r\n"  // a folder known only from its file
                              "D Doc-old\r\n"
                              "D logs\r\n"  // an empty folder is made too
                              "0 conf\\hosts.txt\r\n"
                              "0 conf\\User.ini\r\n"
                              "1 doc\\English\\index.htm\r\n"
                              "1 doc\\Russian\\index.htm\r\n"
                              "1 Doc-old\\a.htm\r\n"
                              "1 readme.txt\r\n"
                              "1 tarnwick.exe\r\n");
  // Six folders, since doc\Russian counts although it has no entry of its own. Nine files are
  // listed, but setup.exe and SETUP.INI are left out, which gives seven.
  EXPECT_EQ(written.directories, 6u);
  EXPECT_EQ(written.files, 7u);
  EXPECT_EQ(written.keptFiles, 2u);
  // The sum is 1387; the 5 bytes each of setup.exe and SETUP.INI must not appear in it.
  EXPECT_EQ(written.bytes, 1000u + 200 + 3 + 30 + 4 + 50 + 100);
}

// A bare "D" is an item with an empty path, standing for the destination itself. It is expected
// only when there are files and no other folder line: adding sub\b.txt replaces it with "D sub".
TEST(ManifestWriter, TopLevelFilesGetTheDestinationMadeFirst) {
  const struct {
    std::vector<DistributionEntry> folder;
    std::string items;  // what follows the header
  } cases[] = {
      {{File("a.txt"), File("B.txt")}, "D\r\n1 a.txt\r\n1 B.txt\r\n"},
      {{File("a.txt"), File("sub\\b.txt")}, "D sub\r\n1 a.txt\r\n1 sub\\b.txt\r\n"},
      {{File("sub\\b.txt")}, "D sub\r\n1 sub\\b.txt\r\n"},
      {{File("setup.exe"), File("setup.ini")}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    const auto written = GenerateManifest(c.folder, {});
    const std::string count = std::to_string(written.files);
    EXPECT_EQ(written.text, count + "\r\n" + kHeader + c.items) << "case: " << c.items;
  }
}

// Only a setup.exe at the top level is the installer's own; tools\setup.exe is an ordinary file.
// Excluding ".git" must also drop .git\config and leave no "D .git" line behind.
TEST(ManifestWriter, ExcludedEntriesAndNestedInstallerNames) {
  const std::vector<DistributionEntry> folder = {
      File("setup.exe"), Dir("tools"), File("tools\\setup.exe"), Dir(".git"), File(".git\\config"), File("a.bak"),
  };
  const auto written = GenerateManifest(folder, GenerateOptions{{}, {".git", "*.bak"}});
  EXPECT_EQ(written.text, "1\r\n" + kHeader + "D tools\r\n1 tools\\setup.exe\r\n");
}

TEST(ManifestWriter, RefusesNamesTheInstallerCannotCopyExactly) {
  // 251 letters plus the 4 of ".txt" make 255, the longest path ParseItemLine returns uncut; one
  // more character must be refused.
  const std::string at255 = std::string(251, 'a') + ".txt";
  // A leading blank is accepted because the reader trims only the ends of the whole line, and the
  // path starts after the kind and separator. A trailing blank would be lost there. Device names
  // match in any case and with an extension, but "console.txt" and "com0" are not among them.
  const struct {
    std::string path;
    std::string reason;  // part of the reason; empty: accepted
  } cases[] = {
      {at255, ""},
      {at255 + "x", "256 characters; the installer reads at most 255"},
      {"dir\\name with blanks.txt", ""},
      {" leading blank.txt", ""},
      {"trailing blank ", "drops the blank or dot at the end of \"trailing blank \""},
      {"dir.\\a.txt", "drops the blank or dot at the end of \"dir.\""},
      {"what?.txt", "'?' is not allowed"},
      {"a<b", "'<' is not allowed"},
      {"a:b", "':' is not allowed"},
      {"tab\there", "control character"},
      {"line\rbreak", "control character"},
      {"dir\\\\a", "empty name"},
      {"CON", "device name"},
      {"dir\\con.txt", "device name"},
      {"Com1.log", "device name"},
      {"LPT9", "device name"},
      {"com0", ""},
      {"console.txt", ""},
      {"caf\xE9.txt", ""},
  };
  for (const auto& c : cases) {
    const std::string problem = core::PathProblem(c.path);
    // Accepted names need their own branch: searching for an empty reason succeeds in any string,
    // so the check below would pass whatever PathProblem returned.
    if (c.reason.empty()) {
      EXPECT_EQ(problem, "") << "case: " << c.path;
    } else {
      EXPECT_NE(problem.find(c.reason), std::string::npos) << "case: " << c.path << "\ngot: " << problem;
    }
  }

  // The good name ok.txt must not be written alone: one refusal empties the whole text. Of two
  // names differing only in case, the later one is reported.
  const auto written = GenerateManifest({File("ok.txt"), File("bad?.txt"), File("Ok.TXT")}, {});
  EXPECT_EQ(written.text, "") << "nothing is written when a name is refused";
  // Stops the test on a wrong size, because the lines below index both elements.
  ASSERT_EQ(written.problems.size(), 2u);
  EXPECT_EQ(written.problems[0].path, "bad?.txt");
  EXPECT_EQ(written.problems[1].path, "Ok.TXT");
  EXPECT_NE(written.problems[1].reason.find("only in case"), std::string::npos) << written.problems[1].reason;
}

// Whatever the folder, what the writer produces the checker accepts without a word, and both agree on the
// numbers.
TEST(ManifestWriter, CheckerFindsGeneratedManifestsClean) {
  const struct {
    const char* name;
    std::vector<DistributionEntry> folder;
    GenerateOptions options;
  } cases[] = {
      {"top-level only", {File("setup.exe"), File("a.exe", 10), File("b.ini", 20)}, {{"*.ini"}, {}}},
      {"nested and empty folders",
       {Dir("a"), Dir("a\\b"), Dir("a\\b\\c"), File("a\\b\\c\\d.txt", 5), Dir("empty"), File("z.txt", 7)},
       {}},
      {"names with blanks and dots",
       {File("My Program.exe", 3), File("doc\\Read Me.1st", 4), File(".hidden", 1), File("x\\..y", 1)},
       {}},
      {"excluded folder and files",
       {File("keep.txt", 1), Dir("obj"), File("obj\\a.o", 2), File("b.bak", 3)},
       {{}, {"obj", "*.bak"}}},
      {"long path", {File(std::string(120, 'p') + "\\" + std::string(130, 'q'), 9)}, {}},
      {"nothing", {File("setup.exe", 1)}, {}},
  };
  for (const auto& c : cases) {
    const auto written = GenerateManifest(c.folder, c.options);
    ASSERT_TRUE(written.problems.empty()) << "case: " << c.name;
    // The checker gets the same folder and exclusions as the writer, so both judge the same set of
    // entries.
    const auto checked = core::CheckManifest(written.text, c.folder, core::CheckOptions{c.options.exclude, true});
    std::string diagnostics;
    for (const auto& d : checked.diagnostics) diagnostics += "\n" + core::FormatDiagnostic("setup.ini", d);
    // Taken from the writer's result, not the input list: a folder holding just setup.exe has an
    // entry, yet yields no items.
    const bool empty = written.files == 0 && written.directories == 0;
    // A folder with nothing to install is the one case worth a word: the manifest lists no items.
    EXPECT_EQ(checked.diagnostics.size(), empty ? 1u : 0u) << "case: " << c.name << diagnostics;
    EXPECT_EQ(checked.summary.count, static_cast<std::int32_t>(written.files)) << "case: " << c.name;
    EXPECT_EQ(checked.summary.files, written.files) << "case: " << c.name;
    EXPECT_EQ(checked.summary.directories, written.directories) << "case: " << c.name;
    // The manifest text carries no sizes, so the checker's total has to come from the folder
    // entries of the items listed; the first case gives 10 + 20 = 30.
    EXPECT_EQ(checked.summary.bytes, written.bytes) << "case: " << c.name;
  }
}

}  // namespace
