// The setupini program as users run it: arguments, exit status and output on folders the test makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Result {
  // The exit status, or -1 when the shell could not be started or did not end by exiting.
  int status;
  std::string output;  // standard output and standard error together, in order
};

// Runs a shell command, in workingDir when one is given.
Result Shell(std::string command, const fs::path& workingDir = {}) {
  // Joined with && so that the command does not run in some other folder when cd fails. The quotes
  // keep blanks in the path together; the path must not hold a single quote itself.
  if (!workingDir.empty()) command = "cd '" + workingDir.string() + "' && " + command;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string output;
  char buffer[4096];
  // The output is read to its end before pclose, which waits for the command: a command blocked on
  // a full pipe would never finish. Bytes are appended by count, so zero bytes are kept.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int raw = pclose(pipe);
  // pclose gives a wait status, not an exit code; WEXITSTATUS means something only when WIFEXITED
  // holds.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

// Runs "setupini ARGUMENTS" through the shell (so arguments are written as a user types them).
Result Setupini(const std::string& arguments, const fs::path& workingDir = {}) {
  // Standard error joins the output first, so a redirection among the arguments overrides it.
  return Shell(std::string("'") + SETUPINI_PROGRAM + "' 2>&1 " + arguments, workingDir);
}

// A line end at the very end adds no empty line, so "a\nb\n" and "a\nb" both give two lines, and
// empty text gives none. A CR before the LF would stay in the line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Upper(std::string text) {
  // The cast keeps negative char values away from toupper, for which they are undefined.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison in the test and not as an exception.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A distribution folder under the temporary folder, removed afterwards.
class Folder {
 public:
  Folder() {
    // mkdtemp replaces the six X in place, so it needs a writable buffer of our own; afterwards
    // pattern holds the name of the new folder.
    std::string pattern = (fs::temp_directory_path() / "setupini-test-XXXXXX").string();
    if (!mkdtemp(&pattern[0])) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
  }
  ~Folder() {
    // With an error_code, remove_all reports a failure there instead of throwing, which in a
    // destructor would end the test program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  // A copy would own the same tree, and the first of the two to go would remove it under the
  // other.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  const fs::path& Path() const { return root_; }
  // Quoted for the shell command line. Expected output is built from Path() instead, since the
  // program prints the name without quotes.
  std::string Arg() const { return "'" + root_.string() + "'"; }
  // Makes the folders in between and replaces a file that is already there, which tests use to put
  // their own manifest over a generated one.
  void Add(const std::string& relative, const std::string& bytes) const {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before a program is started on the folder.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void AddDir(const std::string& relative) const { fs::create_directories(root_ / relative); }

 private:
  fs::path root_;
};

// The shipped suite in small: the installer, a program, help pages, a user-editable file, an empty folder.
void AddSuite(const Folder& f) {
  // Present in the folder but expected in no manifest, checksum list or total.
  f.Add("setup.exe", "MZ installer");
  f.Add("tarnwick.exe", "MZ program");
  f.Add("doc/English/index.htm", "<html>en</html>");
  f.Add("doc/Russian/index.htm", "<html>ru</html>");
  f.Add("conf/user.ini", "[user]\n");
  f.AddDir("logs");
}

TEST(SetupiniCli, GenerateThenCheckIsCleanAndListsEverything) {
  Folder f;
  AddSuite(f);
  const Result generated = Setupini("generate " + f.Arg() + " --keep '*.ini'");
  const std::string ini = (f.Path() / "setup.ini").string();
  EXPECT_EQ(generated.status, 0) << generated.output;
  // The four files are tarnwick.exe (10 bytes), the two pages (15 each) and user.ini (7), 47 in
  // all, without setup.exe. The five directories are conf, doc, its two subfolders and logs.
  EXPECT_EQ(generated.output, ini + ": 5 directories, 4 files, 47 bytes; 0 errors, 0 warnings (1 kept on Update)\n");

  const std::string text = ReadAll(ini);
  EXPECT_EQ(text.substr(0, 4), "4\r\n;") << "count first, then the comment header";
  // A leading 0 marks a file kept on Update, here by '*.ini', and a 1 the others. Each sample ends
  // in CR LF, so a longer name that merely starts alike doesn't match.
  for (const char* line : {"D conf\r\n", "D doc\\English\r\n", "D logs\r\n", "0 conf\\user.ini\r\n",
                           "1 doc\\Russian\\index.htm\r\n", "1 tarnwick.exe\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << "missing line " << line << "in:\n" << text;
  }
  EXPECT_EQ(text.find("setup.exe"), std::string::npos) << text;
  std::size_t lf = 0, crlf = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // lf counts every LF and crlf those right after a CR: "a\r\nb\n" gives 2 and 1. Equal counts
    // mean there is no bare LF.
    lf += text[i] == '\n';
    crlf += text[i] == '\n' && i > 0 && text[i - 1] == '\r';
  }
  EXPECT_EQ(lf, crlf) << "every line ends with CR LF";

  // With --strict a single warning would change the status, so this also shows that setup.exe and
  // the generated files may lie in the folder unlisted.
  const Result checked = Setupini("check " + f.Arg() + " --strict");
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output, ini + ": 5 directories, 4 files, 47 bytes; 0 errors, 0 warnings\n");
}

// The cases share one folder whose payload is tarnwick.exe (10 bytes) and doc\a.htm (3), hence the
// 13 bytes. The status is 0 when there are at most warnings, 1 for warnings under --strict and 2
// for errors. A listed file that is missing still counts as a file but adds no bytes.
TEST(SetupiniCli, CheckReportsLikeACompilerAndExitsByWhatItFound) {
  const struct {
    const char* name;
    std::string manifest;
    std::string arguments;  // after "check DIR"
    int status;
    std::vector<std::string> lines;  // each a prefix of the output line; $ stands for DIR/setup.ini
  } cases[] = {
      {"clean",
       "2\r\nD doc\r\n1 tarnwick.exe\r\n1 doc\\a.htm\r\n",
       "--strict",
       0,
       {"$: 1 directory, 2 files, 13 bytes; 0 errors, 0 warnings"}},
      {"warnings pass without --strict",
       "1\r\nD doc\r\n1 tarnwick.exe\r\n1 doc\\a.htm\r\n",
       "",
       0,
       {"$:1: warning: the count is 1 but there are 2 file items",
        "$: 1 directory, 2 files, 13 bytes; 0 errors, 1 warning"}},
      {"warnings fail with --strict",
       "1\r\nD doc\r\n1 tarnwick.exe\r\n1 doc\\a.htm\r\n",
       "--strict",
       1,
       {"$:1: warning: the count is 1", "$: 1 directory"}},
      {"errors",
       "3\r\n1 tarnwick.exe\r\nd doc\r\n1 doc\\a.htm\r\n1 missing.dat\r\n",
       "",
       2,
       {"$:3: warning: 'd' is not a kind", "$:5: error: \"missing.dat\" is not in the distribution folder",
        "$: 0 directories, 3 files, 13 bytes; 1 error, 1 warning"}},
      {"LF-only",
       "2\nD doc\n1 tarnwick.exe\n1 doc\\a.htm\n",
       "",
       2,
       {"$:1: error: the file has LF-only line ends", "$: note: the folder's files are compared",
        "$: 0 directories, 0 files, 0 bytes; 1 error, 0 warnings, 1 note"}},
      {"case differs on this file system",
       "2\r\nD doc\r\n1 Tarnwick.exe\r\n1 doc\\a.htm\r\n",
       "",
       0,
       {"$:3: warning: \"Tarnwick.exe\" matches \"tarnwick.exe\" only without regard to case", "$: 1 directory"}},
      {"unlisted file",
       "1\r\nD doc\r\n1 tarnwick.exe\r\n",
       "",
       0,
       {"$: warning: \"doc\\a.htm\" is in the distribution folder but not listed", "$: 1 directory, 1 file"}},
      {"unlisted file excluded", "1\r\nD doc\r\n1 tarnwick.exe\r\n", "--exclude doc", 0, {"$: 1 directory, 1 file"}},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so that no manifest or output of one case reaches the next.
    Folder f;
    f.Add("setup.exe", "MZ");
    f.Add("tarnwick.exe", "MZ program");
    f.Add("doc/a.htm", "<p>");
    f.Add("setup.ini", c.manifest);
    const Result r = Setupini("check " + f.Arg() + " " + c.arguments);
    EXPECT_EQ(r.status, c.status) << "case: " << c.name << "\n" << r.output;
    const auto got = Lines(r.output);
    const std::string ini = (f.Path() / "setup.ini").string();
    // The number of lines must agree first. That catches additional output, and it keeps the index
    // within both lists in the loop.
    bool same = got.size() == c.lines.size();
    for (std::size_t i = 0; same && i < got.size(); ++i) {
      std::string want = c.lines[i];
      // Replaces exactly the first character, so every expected line has to start with $.
      want.replace(0, 1, ini);
      // Compares just as many characters as the table gives: "$: 1 directory" accepts any summary
      // that goes on from there.
      same = got[i].compare(0, want.size(), want) == 0;
    }
    EXPECT_TRUE(same) << "case: " << c.name << "\n" << r.output;
  }
}

TEST(SetupiniCli, CheckWithoutDirReadsTheCurrentFolder) {
  Folder f;
  f.Add("a.txt", "abc");
  // A D line without a path is accepted and counted as a directory.
  f.Add("setup.ini", "1\r\nD\r\n1 a.txt\r\n");
  const Result r = Setupini("check", f.Path());
  EXPECT_EQ(r.status, 0) << r.output;
  // Without DIR the manifest is named as plain setup.ini, with no folder before it.
  EXPECT_EQ(r.output, "setup.ini: 1 directory, 1 file, 3 bytes; 0 errors, 0 warnings\n");

  // A folder without a manifest is an error of the program itself, so the message starts with
  // "setupini:" and not with a file name.
  Folder empty;
  const Result missing = Setupini("check", empty.Path());
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.output, "setupini: error: cannot read setup.ini: no such file\n");
}

TEST(SetupiniCli, GenerateOptionsKeepExcludeAndOutput) {
  Folder f;
  AddSuite(f);
  f.Add("conf/hosts.txt", "127.0.0.1");
  f.Add("obj/a.o", "x");
  f.Add("old.bak", "x");
  // Both ways of giving options are used: --keep takes several patterns up to the next option, and
  // --exclude comes once with a blank and once with "=".
  const Result r = Setupini("generate " + f.Arg() + " --keep '*.ini' 'conf/hosts.*' --exclude obj --exclude='*.bak'");
  EXPECT_EQ(r.status, 0) << r.output;
  const std::string text = ReadAll(f.Path() / "setup.ini");
  // Searched as one string, so the two lines must also stand next to each other in this order.
  EXPECT_NE(text.find("0 conf\\hosts.txt\r\n0 conf\\user.ini\r\n"), std::string::npos) << text;
  // This covers the header comment too: the kept patterns are named there, the excluded ones must
  // not be.
  EXPECT_EQ(text.find("obj"), std::string::npos) << text;
  EXPECT_EQ(text.find(".bak"), std::string::npos) << text;
  EXPECT_NE(text.find("; Kept on Update: *.ini conf/hosts.*\r\n"), std::string::npos) << text;

  // "-o -": the same bytes on standard output, the summary on standard error.
  const Result piped =
      Setupini("generate " + f.Arg() + " --keep '*.ini' 'conf/hosts.*' --exclude obj '*.bak' -o - 2>/dev/null");
  EXPECT_EQ(piped.status, 0);
  // The 2>/dev/null among the arguments drops the summary, so output is the manifest alone. It
  // must equal the first run's file byte for byte, although setup.ini and setup.sha256 now lie in
  // the folder.
  EXPECT_EQ(piped.output, text);
  const Result elsewhere = Setupini("generate " + f.Arg() + " -o '" + (f.Path() / "other.ini").string() + "'");
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
  // Seven files: the four of the suite, conf/hosts.txt, obj/a.o and old.bak. The setup.ini and
  // setup.sha256 of the first run are not counted.
  EXPECT_EQ(ReadAll(f.Path() / "other.ini").substr(0, 3), "7\r\n")
      << "without --exclude, obj\\a.o and old.bak are listed too";
}

// setup.sha256 as sha256sum itself reads it: the test runs sha256sum -c in the distribution folder.
TEST(SetupiniCli, GenerateWritesChecksumsThatSha256sumVerifies) {
  Folder f;
  AddSuite(f);
  // An earlier checksum file must be replaced and must not be listed in the new one.
  f.Add("setup.sha256", "stale");
  f.Add("obj/a.o", "x");
  // An ASSERT, because what follows would only examine the stale file if this run had failed.
  ASSERT_EQ(Setupini("generate " + f.Arg() + " --keep '*.ini' --exclude obj").status, 0);
  const std::string sums = ReadAll(f.Path() / "setup.sha256");
  // sha256sum's own digests of the test's bytes, so the file is compared with an outside reference.
  EXPECT_EQ(sums,
            "37411c06650b34746ff1b60a9bb4148608d868972b658eb56bbacea8f504f7b2  conf/user.ini\n"
            "13c2a09ebd6fbeff44e856ffc0a4e3567ff8d8fd3ab8443dad0177f75f3c3594  doc/English/index.htm\n"
            "dc4109ce3e69f388c88b6482ed1d84cae31fba86b2272b1604d9b65241a0db7e  doc/Russian/index.htm\n"
            "8b06c5fc916e99e35b74afa2bf2fdcd079cc33d0f7e8e84859c69c529e4748d1  tarnwick.exe\n")
      << sums;
  // Run inside the folder because the listed names are relative to it. --strict makes sha256sum
  // fail on a badly formed line, which it would otherwise just warn about.
  const Result verified = Shell("sha256sum -c --strict setup.sha256 2>&1", f.Path());
  EXPECT_EQ(verified.status, 0) << verified.output;
  EXPECT_EQ(Lines(verified.output).size(), 4u) << "one line per payload file:\n" << verified.output;

  // Beside the manifest when it goes elsewhere; not at all when it goes to standard output.
  Folder other;
  // No --exclude this time, so obj/a.o must now be in the list that lands in the other folder.
  ASSERT_EQ(Setupini("generate " + f.Arg() + " -o '" + (other.Path() / "setup.ini").string() + "'").status, 0);
  EXPECT_NE(ReadAll(other.Path() / "setup.sha256").find("  obj/a.o\n"), std::string::npos);
  // Removed first, so that a file found below could only come from the run that writes to standard
  // output.
  fs::remove(f.Path() / "setup.sha256");
  ASSERT_EQ(Setupini("generate " + f.Arg() + " -o - >/dev/null").status, 0);
  EXPECT_FALSE(fs::exists(f.Path() / "setup.sha256"));
}

// a.txt and doc/b.txt both hold "abc", so good is the right digest for either and other makes a
// changed file. The lists are accepted with CR LF or LF, with either slash, with upper-case digits
// and with the "*" that sha256sum puts before names read in binary mode.
TEST(SetupiniCli, CheckVerifiesFilesAgainstSetupSha256) {
  const std::string good = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";   // "abc"
  const std::string other = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";  // ""
  const struct {
    const char* name;
    std::string sums;
    int status;
    // The summary line is left out of these lists and tested separately.
    std::vector<std::string> lines;  // each a prefix of an output line; $ stands for DIR/setup.sha256
  } cases[] = {
      {"all listed, CR LF, backslash, upper case", good + "  a.txt\r\n" + Upper(good) + " *doc\\b.txt\r\n", 0, {}},
      {"changed file",
       good + "  a.txt\n" + other + "  doc/b.txt\n",
       2,
       {"$:2: error: \"doc\\b.txt\" has changed: its SHA-256 is " + good}},
      {"listed file missing",
       good + "  a.txt\n" + good + "  doc/b.txt\n" + good + "  gone.txt\n",
       2,
       {"$:3: error: \"gone.txt\" is not in the distribution folder"}},
      {"file not listed", good + "  a.txt\n", 2, {"$: error: \"doc\\b.txt\" is not listed"}},
      {"malformed lines among good ones, each reported in line order",
       good + "  a.txt\nxyz  doc/b.txt\n" + other + "  doc/b.txt\nbad\n",
       2,
       {"$:2: error: a line must start with 64 hex digits", "$:3: error: \"doc\\b.txt\" has changed",
        "$:4: error: a line must start with 64 hex digits"}},
  };
  for (const auto& c : cases) {
    Folder f;
    // Named neither in the manifest nor in any list of sums, yet the first case must pass with
    // --strict.
    f.Add("setup.exe", "MZ");
    f.Add("a.txt", "abc");
    f.Add("doc/b.txt", "abc");
    f.Add("setup.ini", "2\r\nD doc\r\n1 a.txt\r\n1 doc\\b.txt\r\n");
    f.Add("setup.sha256", c.sums);
    const Result r = Setupini("check " + f.Arg() + " --strict");
    EXPECT_EQ(r.status, c.status) << "case: " << c.name << "\n" << r.output;
    const auto got = Lines(r.output);
    const std::string sums = (f.Path() / "setup.sha256").string();
    // One more than the expected lines, for the summary that ends the output.
    bool same = got.size() == c.lines.size() + 1;
    for (std::size_t i = 0; same && i < c.lines.size(); ++i) {
      std::string want = c.lines[i];
      want.replace(0, 1, sums);
      same = got[i].compare(0, want.size(), want) == 0;
    }
    EXPECT_TRUE(same) << "case: " << c.name << "\n" << r.output;
    // The count and its plural follow from the table: no lines give "; 0 errors,", one gives "; 1
    // error,". The "; " before it keeps a longer number from matching by its last digit.
    const std::string summary = "; " + std::to_string(c.lines.size()) + (c.lines.size() == 1 ? " error," : " errors,");
    EXPECT_NE(r.output.find(summary), std::string::npos) << "the summary counts them: " << c.name << "\n" << r.output;
  }
}

// These names are legal on the file system the test runs on but not on Windows. "back\\slash" is a
// single file name here, since only "/" separates folders.
TEST(SetupiniCli, GenerateRefusesNamesItCannotListAndWritesNothing) {
  const struct {
    const char* file;
    const char* message;  // the output's first line after DIR/
  } cases[] = {
      {"what?.txt", "what?.txt: error: '?' is not allowed in Windows file names"},
      {"trailing.", "trailing.: error: Windows drops the blank or dot at the end"},
      {"back\\slash", "back\\slash: error: backslash in a name"},
      {"doc/nul.txt", "doc/nul.txt: error: \"nul.txt\" is a device name on Windows"},
  };
  for (const auto& c : cases) {
    Folder f;
    f.Add("a.txt", "a");
    f.Add(c.file, "x");
    // An existing manifest with known bytes: if it still reads "old" afterwards, the refusal came
    // before the file was opened for writing.
    f.Add("setup.ini", "old");
    const Result r = Setupini("generate " + f.Arg());
    EXPECT_EQ(r.status, 2) << "case: " << c.file << "\n" << r.output;
    const std::string prefix = f.Path().string() + "/" + c.message;
    // Compared from position 0, so the complaint about the name must be the first thing printed.
    EXPECT_EQ(r.output.compare(0, prefix.size(), prefix), 0) << "case: " << c.file << "\n" << r.output;
    EXPECT_NE(r.output.find("setupini: error: nothing written"), std::string::npos) << r.output;
    EXPECT_EQ(ReadAll(f.Path() / "setup.ini"), "old") << "case: " << c.file;
  }
}

// Names outside ASCII: setup.ini holds them in the code page the installer reads it in, and check reads
// them so; a name the code page cannot hold is refused, and a manifest written as UTF-8 is not clean.
TEST(SetupiniCli, NamesOutsideAsciiAreWrittenAndReadInTheManifestsCodePage) {
  Folder f;
  f.Add("caf\xC3\xA9.txt", "latin");  // "café.txt", UTF-8 on this system
  Result r = Setupini("generate " + f.Arg());
  ASSERT_EQ(r.status, 0) << r.output;
  // The two UTF-8 bytes C3 A9 become the single byte E9. The line ends on both sides make sure the
  // whole line is compared.
  EXPECT_NE(ReadAll(f.Path() / "setup.ini").find("\r\n1 caf\xE9.txt\r\n"), std::string::npos)
      << "written in code page 1252";
  r = Setupini("check " + f.Arg() + " --strict");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("0 errors, 0 warnings"), std::string::npos) << r.output;

  // The same name in UTF-8 bytes is another name for the installer: an error, and the file is unlisted.
  f.Add("setup.ini", "1\r\n1 caf\xC3\xA9.txt\r\n");
  std::error_code ignored;
  // Leaves check with the manifest alone, without the checksums that generate wrote for the real
  // name.
  fs::remove(f.Path() / "setup.sha256", ignored);
  r = Setupini("check " + f.Arg());
  EXPECT_EQ(r.status, 2) << r.output;
  // In code page 1252 the bytes C3 and A9 are two characters; written as UTF-8 each takes two
  // bytes again, C3 83 and C2 A9.
  EXPECT_NE(r.output.find("caf\xC3\x83\xC2\xA9.txt\" is not in the distribution folder"), std::string::npos)
      << "the manifest's bytes read in code page 1252 and shown as this system's text\n" << r.output;

  // Cyrillic in code page 1251; code page 1252 has no character for it.
  Folder cyrillic;
  cyrillic.Add("\xD0\xBF\xD0\xBE\xD0\xBC\xD0\xBE\xD1\x89\xD1\x8C.htm", "help");  // "помощь.htm"
  r = Setupini("generate " + cyrillic.Arg());
  EXPECT_EQ(r.status, 2) << r.output;
  EXPECT_NE(r.output.find("code page 1252 has no character for part of this name"), std::string::npos) << r.output;
  // The folder had no manifest before, so here the refusal must leave none behind.
  EXPECT_FALSE(fs::exists(cyrillic.Path() / "setup.ini")) << "nothing is written";
  r = Setupini("generate " + cyrillic.Arg() + " --code-page 1251");
  ASSERT_EQ(r.status, 0) << r.output;
  // Six letters, one byte each in code page 1251, where the name on disk uses two bytes for each
  // letter.
  EXPECT_NE(ReadAll(cyrillic.Path() / "setup.ini").find("\r\n1 \xEF\xEE\xEC\xEE\xF9\xFC.htm\r\n"), std::string::npos);
  // check must be given the same code page as generate; the next line shows that it does not find
  // it out from the manifest.
  EXPECT_EQ(Setupini("check " + cyrillic.Arg() + " --strict --code-page=1251").status, 0);
  EXPECT_EQ(Setupini("check " + cyrillic.Arg()).status, 2) << "read in 1252 the names are others";
  EXPECT_EQ(Setupini("check " + cyrillic.Arg() + " --code-page 437").status, 2) << "an unknown code page";
}

// A link is never followed (one to a file outside the folder would list that file's bytes as the
// distribution's), and a pipe, a socket or a device is nothing the installer could copy (a pipe would hang
// whoever reads it).
TEST(SetupiniCli, GenerateRefusesLinksAndSpecialFilesAndWritesNothing) {
  // Declared before the cases because their functions hold a reference to it and use its path when
  // they run.
  Folder outside;
  outside.Add("secret.cfg", "another program's settings");
  outside.AddDir("elsewhere");
  const struct {
    const char* name;
    // Creates the entry at the given path and returns false when the system refuses.
    std::function<bool(const fs::path&)> make;
    const char* message;  // the output's first line after DIR/
  } cases[] = {
      {"link to a file",
       [&](const fs::path& at) { return symlink((outside.Path() / "secret.cfg").c_str(), at.c_str()) == 0; },
       "entry: error: link to a file, not followed"},
      {"link to a folder",
       [&](const fs::path& at) { return symlink((outside.Path() / "elsewhere").c_str(), at.c_str()) == 0; },
       "entry: error: link to a folder, not followed"},
      {"dangling link", [](const fs::path& at) { return symlink("/nonexistent/tarnwick", at.c_str()) == 0; },
       "entry: error: link to nothing, not followed"},
      {"pipe", [](const fs::path& at) { return mkfifo(at.c_str(), 0600) == 0; },
       "entry: error: not a file or a folder (a pipe, a socket or a device)"},
  };
  for (const auto& c : cases) {
    Folder f;
    f.Add("a.txt", "a");
    f.Add("setup.ini", "old");
    // Without the entry, generate would meet an ordinary folder and the case would prove nothing,
    // so the test stops here.
    ASSERT_TRUE(c.make(f.Path() / "entry")) << c.name;
    const Result r = Setupini("generate " + f.Arg());
    EXPECT_EQ(r.status, 2) << "case: " << c.name << "\n" << r.output;
    const std::string prefix = f.Path().string() + "/" + c.message;
    EXPECT_EQ(r.output.compare(0, prefix.size(), prefix), 0) << "case: " << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find("setupini: error: nothing written"), std::string::npos) << r.output;
    // Neither output may be touched: the old manifest keeps its bytes, and no checksum file
    // appears beside it.
    EXPECT_EQ(ReadAll(f.Path() / "setup.ini"), "old") << "case: " << c.name;
    EXPECT_FALSE(fs::exists(f.Path() / "setup.sha256")) << "case: " << c.name;
  }
}

// No working folder is given, so "." is the folder the tests run in. The cases that name it must
// be refused while the arguments are read, before anything is written there.
TEST(SetupiniCli, UsageErrorsAndHelp) {
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"", "setupini: error: no command (see setupini --help)"},
      {"install", "setupini: error: unknown command 'install' (see setupini --help)"},
      {"generate", "setupini: error: generate needs the distribution folder DIR (see setupini --help)"},
      {"check --keep '*.ini'", "setupini: error: unknown option '--keep' for check (see setupini --help)"},
      {"generate . --strict", "setupini: error: unknown option '--strict' for generate (see setupini --help)"},
      {"check a b", "setupini: error: unexpected argument 'b' (see setupini --help)"},
      {"generate . -o", "setupini: error: -o needs a file name (see setupini --help)"},
      {"check /no/such/folder", "setupini: error: cannot read /no/such/folder/setup.ini: no such file"},
  };
  for (const auto& c : cases) {
    const Result r = Setupini(c.arguments);
    EXPECT_EQ(r.status, 2) << "case: " << c.arguments;
    // The whole output is compared, so a usage error prints its one line and not the help text
    // after it.
    EXPECT_EQ(r.output, c.message + "\n") << "case: " << c.arguments;
  }

  // The README's usage section is the --help text, word for word.
  const Result help = Setupini("--help");
  EXPECT_EQ(help.status, 0);
  // --help after a command prints the same general text as --help alone.
  EXPECT_EQ(Setupini("check --help").output, help.output);
  const std::string readme = ReadAll(SETUPINI_README);
  const std::string fence = "```text\n";
  // The search for the fence starts at the "## Usage" heading, so a text block further up is
  // passed over. If the heading is missing, the inner find gives npos, the outer one too, and the
  // ASSERT reports it.
  const auto begin = readme.find(fence, readme.find("## Usage"));
  ASSERT_NE(begin, std::string::npos) << "README has no usage block";
  const auto end = readme.find("```", begin + fence.size());
  // The fence is 8 characters long: with begin at 100 and end at 508, the 400 characters from 108
  // are compared. They include the line end before the closing fence, which the help text must
  // have as well.
  EXPECT_EQ(readme.substr(begin + fence.size(), end - begin - fence.size()), help.output);
}

}  // namespace
