// The manifest checker: each diagnostic on a small folder, line numbers as an editor shows them, the summary.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/Manifest.h"
#include "core/ManifestCheck.h"

namespace {

using core::CheckManifest;
using core::CheckOptions;
using core::DistributionEntry;
using core::Severity;

// The last member tells a folder from a file. A folder has size 0, so it adds nothing to the byte
// total.
DistributionEntry File(const std::string& path, std::uint64_t size) { return {path, size, false}; }
DistributionEntry Dir(const std::string& path) { return {path, 0, true}; }

// The folder most cases run against: a program, a help page, a user-editable file, and the installer.
const std::vector<DistributionEntry> kFolder = {
    File("setup.exe", 9000),    File("setup.ini", 99), File("tarnwick.exe", 100),  Dir("doc"),
    File("doc\\index.htm", 20), Dir("conf"),           File("conf\\hosts.txt", 5),
};

// Item lines joined with CR LF after the count line.
std::string Manifest(const std::string& count, const std::vector<std::string>& lines) {
  std::string text = count + "\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The clean manifest for kFolder, and variants with one line changed.
const std::vector<std::string> kItems = {"D doc", "D conf", "1 tarnwick.exe", "1 doc\\index.htm", "0 conf\\hosts.txt"};
// The copy keeps the shared items unchanged for the other cases. index must be below 5, as it is
// not checked.
std::vector<std::string> Items(std::size_t index, const std::string& replacement) {
  std::vector<std::string> items = kItems;
  items[index] = replacement;
  return items;
}
std::vector<std::string> ItemsPlus(const std::string& extra) {
  std::vector<std::string> items = kItems;
  items.push_back(extra);
  return items;
}

struct Expect {
  int line;
  Severity severity;
  std::string phrase;  // a part of the message that names the fault
};

// Also used as a check in itself: comparing with " (none)" prints the unwanted diagnostics when
// the test fails.
std::string Shown(const std::vector<core::Diagnostic>& diagnostics) {
  std::string text;
  for (const auto& d : diagnostics) text += "\n  " + core::FormatDiagnostic("setup.ini", d);
  return text.empty() ? " (none)" : text;
}

// Line breaks and Ctrl+Z are what many cases differ in, and printed raw they would be invisible or
// break up the failure message.
std::string Visible(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\x1A')
      out += "^Z";
    else
      out += c;
  }
  // Cut after escaping, so that the manifest of 1000 lines does not flood the output.
  return out.size() > 150 ? out.substr(0, 150) + "..." : out;
}

// Every diagnostic, in order, must be the expected one: nothing missing and nothing extra.
void ExpectDiagnostics(const std::string& manifest, const std::vector<Expect>& want, const CheckOptions& options = {},
                       const std::vector<DistributionEntry>& folder = kFolder) {
  const auto got = CheckManifest(manifest, folder, options).diagnostics;
  // The sizes are compared first because the loop reads both lists at the same index. It stops at
  // the first difference, since the full lists are printed anyway.
  bool same = got.size() == want.size();
  for (std::size_t i = 0; same && i < got.size(); ++i) {
    // Line and severity must be equal, but for the text it is enough that the phrase occurs
    // somewhere in it. The wording around the phrase can change without touching the tables.
    same = got[i].line == want[i].line && got[i].severity == want[i].severity &&
           got[i].message.find(want[i].phrase) != std::string::npos;
  }
  std::string wanted;
  for (const auto& w : want) {
    wanted += "\n  " + std::to_string(w.line) + " " +
              (w.severity == Severity::Error     ? "error"
               : w.severity == Severity::Warning ? "warning"
                                                 : "note") +
              " ..." + w.phrase + "...";
  }
  // One check for the whole case, so a failure shows both lists in full and a shifted or missing
  // entry is easy to spot.
  EXPECT_TRUE(same) << "case: " << Visible(manifest) << "\ngot:" << Shown(got) << "\nwanted:" << wanted;
}

const Severity E = Severity::Error;
const Severity W = Severity::Warning;
const Severity N = Severity::Note;

TEST(ManifestCheck, CleanManifestHasNoDiagnosticsAndSumsUpTheRun) {
  // The count covers file items only: kItems has five lines, but the two "D" lines do not count,
  // which leaves 3. The bytes are those of the listed files, 100 + 20 + 5 = 125. setup.exe and
  // setup.ini are in the folder without being listed and cause no warning.
  const auto result = CheckManifest(Manifest("3", kItems), kFolder, {});
  EXPECT_EQ(Shown(result.diagnostics), " (none)");
  EXPECT_EQ(core::FormatSummary("setup.ini", result.summary),
            "setup.ini: 2 directories, 3 files, 125 bytes; 0 errors, 0 warnings");
  // Strict mode is on here, so this also shows that no warning is hidden in the result.
  EXPECT_EQ(core::ExitStatus(result.summary, true), 0);
}

// The installer does not take a lone LF as a line end, while an editor does. The checker must read
// the text as the installer does and still give line numbers as the editor shows them.
TEST(ManifestCheck, LineEndsAndCtrlZ) {
  const std::string clean = Manifest("3", kItems);
  std::string lfOnly = clean;
  lfOnly.erase(std::remove(lfOnly.begin(), lfOnly.end(), '\r'), lfOnly.end());
  std::string joined = clean;
  joined.erase(joined.find("\r\n1 doc"), 1);  // line 4 ends with LF only
  // In the rows below, clean.substr(3) is the clean manifest without its count line, since "3"
  // with CR LF is 3 characters.
  const struct {
    std::string manifest;
    std::vector<Expect> want;
  } cases[] = {
      {lfOnly, {{1, E, "LF-only line ends"}, {0, N, "line ends are fixed"}}},
      // The lone LF merges two items into one that copies nothing the author meant.
      {joined,
       {{1, E, "count is 3 but there are 2 file items"},
        {4, E, "reads lines 4 to 5 as one line"},
        {0, W, "\"doc\\index.htm\" is in the distribution folder but not listed"},
        {0, W, "\"tarnwick.exe\" is in the distribution folder but not listed"}}},
      // After the count a lone LF hides the next line in the count line; "doc" is still made by its file.
      {"3\n" + clean.substr(3), {{1, E, "reads line 2 as part of the count line"}}},
      {"3\nD x\nD y\r\n1 tarnwick.exe\r\n1 doc\\index.htm\r\n0 conf\\hosts.txt\r\n",
       {{1, E, "reads lines 2 to 3 as part of the count line and skips them"}}},
      // Lone LFs that merge nothing: one warning at the first.
      {clean + "\n", {{7, W, "LF only (1 line in all)"}}},
      {"3\r\n\n" + clean.substr(3) + "\n\r\n", {{2, W, "LF only (2 lines in all)"}}},
      // A lone CR is a line end to the installer and to editors alike.
      {"3\rD doc\rD conf\r1 tarnwick.exe\r1 doc\\index.htm\r0 conf\\hosts.txt\r", {}},
      {clean + "\x1A", {}},
      {clean + "\x1A\r\n \r\n", {}},
      {Manifest("3", {"D doc", "D conf", "1 tarnwick.exe", "1 doc\\index.htm"}) + "\x1A"
                                                                                  "0 conf\\hosts.txt\r\n",
       {{1, E, "count is 3 but there are 2 file items"},
        {6, E, "Ctrl+Z (code 26) ends the manifest for the installer: it ignores the 1 line of text"},
        {0, W, "\"conf\\hosts.txt\" is in the distribution folder but not listed"}}},
  };
  for (const auto& c : cases) ExpectDiagnostics(c.manifest, c.want);
}

TEST(ManifestCheck, Count) {
  const struct {
    std::string manifest;
    std::vector<Expect> want;
  } cases[] = {
      {Manifest("2", kItems), {{1, W, "count is 2 but there are 3 file items: the progress bar is full before"}}},
      {Manifest("5", kItems),
       {{1, E, "count is 5 but there are 3 file items: the installer takes the manifest for incomplete, logs"}}},
      {Manifest("-3", kItems), {{1, W, "count is -3"}}},
      {Manifest("$3 files", kItems), {}},
      {"\r\n  \r\n" + Manifest("7", kItems), {{3, E, "count is 7"}}},
      {Manifest("three", kItems), {{1, E, "count \"three\" is not a number: the installer stops"}}},
      // A comment before the count is read as the count.
      {"; files\r\n" + Manifest("3", kItems),
       {{1, E, "the first word of the file must be the count"}, {2, N, "ignores this line"}}},
      {"", {{0, W, "lists no items"}, {0, W, "conf\\hosts.txt"}, {0, W, "doc\\index.htm"}, {0, W, "tarnwick.exe"}}},
  };
  for (const auto& c : cases) ExpectDiagnostics(c.manifest, c.want);

  // With a count that cannot be read the run installs nothing, so the summary says so and leaves
  // out the numbers of directories, files and bytes.
  const auto stopped = CheckManifest(Manifest("x3", kItems), kFolder, {});
  EXPECT_FALSE(stopped.summary.countRead);
  EXPECT_EQ(core::FormatSummary("setup.ini", stopped.summary),
            "setup.ini: the installer stops at the count and installs nothing; 1 error, 0 warnings");
}

TEST(ManifestCheck, KindsAndCommentLines) {
  const struct {
    // None of these lines is a file item for the installer, so the count of 3 stays right and no
    // message about it is expected, not even for "l tarnwick.exe" or "2 readme.txt".
    std::string line;
    std::vector<Expect> want;  // the added line is line 7
  } cases[] = {
      {"; a comment", {}},
      {"# a comment", {}},
      {"// a comment", {}},
      {"REM a comment", {}},
      {"rem", {}},
      {"   ;indented", {}},
      {"d doc", {{7, W, "'d' is not a kind, so the installer ignores this line; write 'D'"}}},
      {"o conf\\hosts.txt", {{7, W, "write '0'"}}},
      {"l tarnwick.exe", {{7, W, "write '1'"}}},
      {"x doc\\index.htm", {{7, W, "unknown kind 'x'"}}},
      {"2 readme.txt", {{7, W, "unknown kind '2'"}}},
      {"q tarnwick.exe", {{7, W, "unknown kind 'q'"}}},
      // Prose, not a mistyped item: noted only.
      {"Version 2.0 of the suite", {{7, N, "ignores this line; mark comment lines with ';'"}}},
      {"- see the notes", {{7, N, "ignores this line"}}},
      {"d", {{7, N, "ignores this line"}}},
  };
  for (const auto& c : cases) ExpectDiagnostics(Manifest("3", ItemsPlus(c.line)), c.want);
}

TEST(ManifestCheck, ItemPaths) {
  const std::string longPath = std::string(250, 'a') + "\\b.txt";  // 256 characters
  const struct {
    std::vector<std::string> items;
    std::vector<Expect> want;
    std::string count = "3";
  } cases[] = {
      {ItemsPlus("D ..\\outside"), {{7, E, "\"..\" in \"..\\outside\": the installer refuses the item"}}},
      {Items(2, "1 ..\\tarnwick.exe"),
       {{4, E, "\"..\" in"}, {0, W, "\"tarnwick.exe\" is in the distribution folder but not listed"}}},
      {ItemsPlus("1 " + longPath),
       {{1, W, "count is 3 but there are 4"}, {7, E, "longer than 255 characters (it goes on after"}},
       "3"},
      {ItemsPlus("1 C:\\boot.ini"), {{7, E, "':' in"}}, "4"},
      {Items(2, "1 \\tarnwick.exe"),
       {{4, W, "starts with a backslash: the destination already ends with one; Windows"}}},
      {Items(0, "D \\doc"), {{2, E, "cannot create a folder named with a doubled backslash"}}},
      // The installer refuses these by the same rule, so they are errors, and the file they meant is not
      // installed.
      {Items(3, "1 doc/index.htm"),
       {{5, E, "'/' in \"doc/index.htm\": the installer makes folders only at backslashes, so it refuses"},
        {0, W, "\"doc\\index.htm\" is in the distribution folder but not listed"}}},
      {Items(2, "1-tarnwick.exe"), {{4, W, "the second character, '-', is the separator"}}},
      {Items(2, "1tarnwick.exe"),
       {{4, W, "reads the path \"arnwick.exe\""},
        {4, E, "\"arnwick.exe\" is not in the distribution folder"},
        {0, W, "\"tarnwick.exe\" is in the distribution folder but not listed"}}},
      {ItemsPlus("1 missing.dat"),
       {{7, E, "\"missing.dat\" is not in the distribution folder: the installer logs"}},
       "4"},
      {ItemsPlus("1 doc"), {{7, E, "\"doc\" is a folder, not a file"}}, "4"},
      {ItemsPlus("1"), {{7, E, "file item without a path"}}, "4"},
      {ItemsPlus("D"), {}},
      {Items(3, "1 doc\\.\\index.htm"),
       {{5, E, "\"doc\\.\\index.htm\": \".\" in the path: the installer refuses the item"},
        {0, W, "\"doc\\index.htm\" is in the distribution folder but not listed"}}},
      {Items(3, "1 doc\\nul.txt"), {{5, E, "\"nul.txt\" is a device name on Windows"},
                                   {0, W, "\"doc\\index.htm\" is in the distribution folder but not listed"}}},
      {Items(3, "1 doc\\index.htm."), {{5, E, "Windows drops the blank or dot at the end of \"index.htm.\""},
                                      {0, W, "\"doc\\index.htm\" is in the distribution folder but not listed"}}},
  };
  for (const auto& c : cases) ExpectDiagnostics(Manifest(c.count, c.items), c.want);

  // Exactly 255 characters with blanks after them: nothing is cut.
  const std::string at255 = std::string(251, 'a') + ".txt";
  std::vector<DistributionEntry> folder = kFolder;
  folder.push_back(File(at255, 1));
  ExpectDiagnostics(Manifest("4", ItemsPlus("1 " + at255 + "  \t")), {}, {}, folder);
}

TEST(ManifestCheck, OrderDuplicatesAndUnlistedFiles) {
  const struct {
    std::vector<std::string> items;
    std::vector<Expect> want;
    std::string count = "3";
    // An empty list excludes nothing, so rows without patterns expect each unlisted file to be
    // named. "conf" takes in the file below that folder, and "*.txt" finds the same file by its
    // name.
    std::vector<std::string> exclude = {};
  } cases[] = {
      // A top-level file's folder is the destination, which the installer makes like any other.
      {{"1 tarnwick.exe", "1 doc\\index.htm", "0 conf\\hosts.txt"}, {}},
      {{"D", "1 tarnwick.exe", "1 doc\\index.htm", "0 conf\\hosts.txt"}, {}},
      {{"1 doc\\index.htm", "1 tarnwick.exe", "0 conf\\hosts.txt"}, {}},
      {{"D ..\\x", "1 tarnwick.exe", "1 doc\\index.htm", "0 conf\\hosts.txt"},
       {{2, E, "\"..\" in"}}},
      // Folder items after files that made them already.
      {{"D conf", "1 tarnwick.exe", "1 doc\\index.htm", "D doc", "0 conf\\hosts.txt"},
       {{5, N, "folder \"doc\" comes after \"doc\\index.htm\" (line 4), whose copy already created it; harmless"}}},
      {{"D conf", "1 tarnwick.exe", "1 doc\\index.htm", "D DOC\\", "0 conf\\hosts.txt"}, {{5, N, "comes after"}}},
      // Duplicates: Windows sees one name whatever the case.
      {ItemsPlus("D Doc"), {{7, W, "folder \"Doc\" is listed again (first on line 2)"}}},
      {ItemsPlus("1 TARNWICK.EXE"),
       {{1, W, "count is 3 but there are 4"}, {7, W, "listed again (first on line 4): the installer copies it twice"}}},
      {ItemsPlus("1 conf\\hosts.txt"), {{7, W, "copies it twice, the first time as kind '0', then as '1'"}}, "4"},
      // Files the manifest leaves out; the installer and its manifest never count, excluded ones neither.
      {{"D doc", "1 tarnwick.exe", "1 doc\\index.htm"},
       {{0, W, "\"conf\\hosts.txt\" is in the distribution folder but not listed"}},
       "2"},
      {{"D doc", "1 tarnwick.exe", "1 doc\\index.htm"}, {}, "2", {"conf"}},
      {{"D doc", "1 tarnwick.exe", "1 doc\\index.htm"}, {}, "2", {"*.txt"}},
  };
  // The second option is off, so names that differ in case only are taken as equal without a
  // warning, as in the rows with "D Doc" and "1 TARNWICK.EXE".
  for (const auto& c : cases) ExpectDiagnostics(Manifest(c.count, c.items), c.want, CheckOptions{c.exclude, false});
}

TEST(ManifestCheck, CaseOfNamesFollowsWindowsAndWarnsWhereTheFileSystemDiffers) {
  const std::string manifest = Manifest("3", Items(3, "1 DOC\\Index.htm"));
  ExpectDiagnostics(manifest, {}, CheckOptions{{}, false});
  ExpectDiagnostics(manifest, {{5, W, "matches \"doc\\index.htm\" only without regard to case"}},
                    CheckOptions{{}, true});
  // Two files that differ in case only: the exact one is meant, the other is not listed.
  std::vector<DistributionEntry> folder = kFolder;
  // Now both spellings exist. The manifest names the new one exactly, so the warning about case
  // must go away and the old one must be reported as left out.
  folder.push_back(File("DOC\\Index.htm", 1));
  ExpectDiagnostics(manifest, {{0, W, "\"doc\\index.htm\" is in the distribution folder but not listed"}},
                    CheckOptions{{}, true}, folder);
}

TEST(ManifestCheck, LineNumbersFollowTheEditorWhateverTheBreaks) {
  // Each case ends with a missing file; the error must name the line an editor shows it on.
  std::string many = "1\r\n";
  for (int i = 0; i < 998; ++i) many += "; line\r\n";
  const struct {
    std::string manifest;
    int line;
  } cases[] = {
      {"1\r\n1 missing.dat\r\n", 2},
      {"1\r1 missing.dat\r", 2},
      {"\r\n\r\n1\r\n\r\n\r\n1 missing.dat", 6},
      {"1\r\n; a\r\r\n;b\r\n\n1 missing.dat\r\n", 6},  // a CR, then CR LF, then a lone LF before the item
      {many + "1 missing.dat\r\n", 1000},
  };
  for (const auto& c : cases) {
    // No diagnostic has the line -1, so the check below also fails if the error is missing
    // altogether. The error is searched for by its text because these manifests bring other
    // messages too, such as those for unlisted files.
    int line = -1;
    for (const auto& d : CheckManifest(c.manifest, kFolder, {}).diagnostics) {
      if (d.message.find("\"missing.dat\" is not in") != std::string::npos) line = d.line;
    }
    EXPECT_EQ(line, c.line) << "case: " << Visible(c.manifest);
  }
}

// Random manifests: the checker's view of what the installer does must agree with the reader used the way
// the install run uses it, and every line number must exist in the file.
TEST(ManifestCheck, AgreesWithTheInstallersReadingOnRandomManifests) {
  const std::string alphabet = "\r\r\n\n\x1A  D01d;\\.a$-9";
  std::mt19937 random(20240611);
  for (int round = 0; round < 3000; ++round) {
    std::string manifest;
    const int length = static_cast<int>(random() % 60);
    for (int i = 0; i < length; ++i) manifest += alphabet[random() % alphabet.size()];

    const core::Manifest parsed = core::Manifest::Parse(manifest);
    const bool countRead = parsed.CountRead();
    std::size_t directories = 0, files = 0;
    for (const auto& line : parsed.Lines()) {
      if (const auto item = core::ParseItemLine(parsed.LineText(line))) {
        const auto kind = core::KindOf(item->kind);
        directories += kind == core::ItemKind::Directory;
        files += kind == core::ItemKind::KeepFile || kind == core::ItemKind::ReplaceFile;
      }
    }
    const auto result = CheckManifest(manifest, kFolder, {});
    EXPECT_EQ(result.summary.countRead, countRead) << "case: " << Visible(manifest);
    EXPECT_EQ(result.summary.directories, directories) << "case: " << Visible(manifest);
    EXPECT_EQ(result.summary.files, files) << "case: " << Visible(manifest);
    int editorLines = 1;
    for (std::size_t i = 0; i < manifest.size(); ++i) {
      if (manifest[i] == '\n' || (manifest[i] == '\r' && (i + 1 == manifest.size() || manifest[i + 1] != '\n'))) {
        ++editorLines;
      }
    }
    for (const auto& d : result.diagnostics) {
      EXPECT_TRUE(d.line >= 0 && d.line <= editorLines)
          << "line " << d.line << " of " << editorLines << ", case: " << Visible(manifest);
    }
  }
}

TEST(ManifestCheck, FormatsAndExitStatus) {
  EXPECT_EQ(core::FormatDiagnostic("dist/setup.ini", {12, W, "text"}), "dist/setup.ini:12: warning: text");
  EXPECT_EQ(core::FormatDiagnostic("setup.ini", {0, E, "text"}), "setup.ini: error: text");
  EXPECT_EQ(core::FormatDiagnostic("setup.ini", {3, N, "text"}), "setup.ini:3: note: text");

  core::CheckSummary one;
  // Without this flag the summary would take the form for a run that stops at the count.
  one.countRead = true;
  // notes is left as it is, and the expected text has no part for notes. Errors and warnings are
  // different: they are shown even when there are none, as the "0 errors" of the next summary
  // proves.
  one.directories = one.files = one.bytes = one.errors = one.warnings = 1;
  EXPECT_EQ(core::FormatSummary("setup.ini", one), "setup.ini: 1 directory, 1 file, 1 byte; 1 error, 1 warning");
  core::CheckSummary many;
  many.countRead = true;
  many.directories = 3;
  many.files = 12;
  // Large enough for two separators, and the plural forms are checked in the same text.
  many.bytes = 1234567;
  many.warnings = 2;
  many.notes = 1;
  EXPECT_EQ(core::FormatSummary("setup.ini", many),
            "setup.ini: 3 directories, 12 files, 1,234,567 bytes; 0 errors, 2 warnings, 1 note");

  // Errors decide first and give 2, with or without strict mode. Warnings alone give 1 in strict
  // mode and 0 otherwise. Notes do not change the status, even five of them in strict mode.
  const struct {
    std::size_t errors, warnings, notes;
    bool strict;
    int status;
  } cases[] = {
      {0, 0, 0, false, 0}, {0, 0, 5, true, 0},  {0, 2, 0, false, 0},
      {0, 2, 0, true, 1},  {1, 0, 0, false, 2}, {1, 2, 0, true, 2},
  };
  for (const auto& c : cases) {
    // Only the three numbers are set, so the status must follow from them and not from whether the
    // count was read.
    core::CheckSummary s;
    s.errors = c.errors;
    s.warnings = c.warnings;
    s.notes = c.notes;
    EXPECT_EQ(core::ExitStatus(s, c.strict), c.status) << "case: " << c.errors << " errors, " << c.warnings
                                                       << " warnings, " << c.notes << " notes, strict " << c.strict;
  }
}

}  // namespace
