// The real setup.exe given hostile paths, as a deployment tool running it as the system account may be:
// links planted below the destination, drive and share roots, destinations that name another folder, log
// files that would overwrite the distribution or the installation, help and forged lines in an
// unattended start. Nothing outside the destination and the log file may be written or deleted.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/Driver.h"
#include "tests/e2e/Session.h"

namespace {

using e2e::LogBody;
using e2e::Names;
using e2e::Replaced;
using e2e::RunUnattended;
using e2e::StartsWith;
using e2e::Visible;
using e2e::operator+;

// Runs the installer against folders prepared beforehand and judges it by its exit code, the lines
// of its log and the state of the folders around it. A test builds a distribution and a temporary
// folder, plants its links or files, takes a Snapshot where contents matter, starts the run and
// compares afterwards. In these runs 87 stands for a refused command line with nothing installed,
// and 1603 for a run that could not do what was asked. One test drives the window instead and
// reads its message boxes. Links have to go before the temporary folders that hold them.
constexpr DWORD kExitOk = 0, kExitFailure = 1603, kExitBadCommandLine = 87;

// Every file below a folder with its bytes (a large one by its size), to show that nothing in it changed.
std::vector<std::string> Snapshot(const std::string& folder, const std::string& prefix = "") {
  // Paths are relative to the first folder, since the prefix grows with the depth: a folder
  // holding doc\a.txt gives "doc\" and then "doc\a.txt=payload a". Two snapshots of one folder can
  // therefore be compared entry by entry.
  std::vector<std::string> entries;
  for (const std::string& name : e2e::ListFolder(folder)) {
    const std::string path = folder + "\\" + name;
    if (e2e::DirExists(path)) {
      // A folder gets an entry of its own, ending in a backslash, so that an empty folder made or
      // removed shows up as a difference too.
      entries.push_back(prefix + name + "\\");
      for (const std::string& inner : Snapshot(path, prefix + name + "\\")) entries.push_back(inner);
    } else {
      // A file that cannot be read still gets an entry, so it is not mistaken for a deleted one.
      const std::string bytes = e2e::ReadFile(path).value_or("<unreadable>");
      // 200 bytes are still listed as they are; from 201 on the entry holds the size, which keeps
      // a program file out of the failure messages.
      entries.push_back(prefix + name + "=" + (bytes.size() > 200 ? std::to_string(bytes.size()) + " bytes" : bytes));
    }
  }
  return entries;
}

// ---- Links below the destination ----------------------------------------------------------------------

// A destination whose "doc" folder an ordinary user has turned into a link to a folder of another's
// ("victim"), and whose "empty" folder links to an empty folder of another's. The distribution installs
// into both.
class LinkedDestination : public ::testing::Test {
 protected:
  // The order matters: the destination must exist before links can be put into it, and the
  // victims' folders before links lead to them. The victim's file is called a.txt like the
  // payload's doc\a.txt, so a copy that followed the link would overwrite it and change the
  // snapshot.
  void SetUp() override {
    ASSERT_TRUE(e2e::CreateDirectories(dest));
    ASSERT_TRUE(e2e::WriteFile(temp.Join("victim\\a.txt"), "the victim's own"));
    ASSERT_TRUE(e2e::CreateDirectories(temp.Join("victim2")));
    // UnixLink reports failure by throwing, which ASSERT_NO_THROW turns into a failed set-up. The
    // optional lets the link be made at this point, after its folders, and not when the fixture is
    // constructed.
    ASSERT_NO_THROW(doc.emplace(temp.Join("victim"), dest + "\\doc"));
    ASSERT_NO_THROW(empty.emplace(temp.Join("victim2"), dest + "\\empty"));
    dist.AddFile("doc\\a.txt", "payload a");
    dist.AddFile("empty\\b.txt", "payload b");
    dist.AddFile("top.txt", "payload top");
  }
  // Google Test calls this after a failed SetUp as well; resetting an optional that was never
  // filled does nothing.
  void TearDown() override {
    // The links go before the folders that hold them: nothing is ever removed through them.
    doc.reset();
    empty.reset();
  }

  // The two lists are joined in a fixed order, so a result from before a run can be compared
  // directly with one from after it.
  std::vector<std::string> Victims() const { return Snapshot(temp.Join("victim")) + Snapshot(temp.Join("victim2")); }

  // The first line counts the files, not the "D" lines: three files and two folders give 3.
  // "doc\sub" lies below the linked "doc", so making that folder would already write into the
  // victim's; "empty" is itself the link.
  e2e::Distribution dist{std::string("3\r\nD doc\\sub\r\nD empty\r\n1 doc\\a.txt\r\n1 empty\\b.txt\r\n1 top.txt\r\n")};
  // Has to stay declared before dest and log: members are initialised in the order of their
  // declaration, and both call temp.Join.
  e2e::TempDir temp;
  const std::string dest = temp.Join("Tarnwick");
  const std::string log = temp.Join("setup.log");
  // Declared after temp, so they are destroyed before it even where TearDown has not emptied them.
  std::optional<e2e::UnixLink> doc, empty;
};

// The first item of the manifest, "doc\sub", is the one that has to go through a link, so the
// expected log holds a single failed item followed by the undo.
TEST_F(LinkedDestination, AnInstallWritesAndMakesNothingThroughTheLinks) {
  const std::vector<std::string> before = Victims();
  EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /DIR=" + dest + " /TASKS= /LOG=" + log), kExitFailure);
  EXPECT_EQ(Names(Victims()), Names(before)) << "written through a link";
  const std::string d = dest + "\\";
  // All or nothing: the run stops at the first link and has nothing to undo.
  EXPECT_EQ(Names(LogBody(log)),
            Names({"Create sub-dir \"" + d + "doc\\sub\" .. Error", "Undo this setup in \"" + dest + "\" .. Ok", "Done",
                   "Warning : during setup was some errors !", "See log", "Exit code: 1603"}));
  // top.txt is an ordinary file next to the links and the last item of the manifest; had the run
  // carried on after the error, it would be there.
  EXPECT_FALSE(e2e::FileExists(d + "top.txt")) << "the failed run left a file of its own";
}

TEST_F(LinkedDestination, AnUninstallDeletesNothingThroughTheLinks) {
  // The victim's files are byte for byte those of the distribution: only the links can tell them apart.
  ASSERT_TRUE(e2e::WriteFile(temp.Join("victim\\a.txt"), "payload a"));
  // An ordinary file beside the links, which the uninstall does remove. Its "Ok" below shows that
  // the run went on past the kept items and did not simply give up.
  ASSERT_TRUE(e2e::WriteFile(dest + "\\top.txt", "payload top"));
  const std::vector<std::string> before = Victims();
  // Items were kept that the uninstall was asked to remove, so the run counts as failed although
  // top.txt went.
  EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /UNINSTALL /DIR=" + dest + " /LOG=" + log), kExitFailure);
  EXPECT_EQ(Names(Victims()), Names(before)) << "deleted through a link";
  const std::string d = dest + "\\";
  const std::vector<std::string> body = LogBody(log);
  // Each line is searched for on its own, so neither the order nor further lines matter.
  // empty\b.txt was never put into the victim's folder, yet it has to be reported as kept: the
  // link on its way decides, not whether the file is there.
  for (const std::string& line : std::vector<std::string>{
           "Remove file doc\\a.txt .. Kept", "Remove file empty\\b.txt .. Kept", "Remove file top.txt .. Ok",
           "Remove sub-dir \"" + d + "doc\\sub\" .. Kept", "Remove sub-dir \"" + d + "empty\" .. Kept",
           "Remove sub-dir \"" + d + "doc\" .. Kept", "Exit code: 1603"}) {
    EXPECT_NE(std::find(body.begin(), body.end(), line), body.end()) << line << "\nin " << Names(body);
  }
  // An empty folder adds no entry to Victims(), so its existence needs a check of its own. It is
  // empty on purpose: Windows removes a folder only when nothing is in it, so this is the one such
  // a call could take away.
  EXPECT_TRUE(e2e::DirExists(temp.Join("victim2"))) << "the empty folder a link points to was removed";
}

TEST_F(LinkedDestination, AFileLinkToAnothersFileIsNotDeleted) {
  // Under Wine a link to a file looks like the file by its attributes; opened by its folder's handle, it
  // resolves elsewhere, and is kept as a link is on Windows: what was asked for is not done (1603).
  ASSERT_TRUE(e2e::WriteFile(temp.Join("secret\\secret.cfg"), "someone's secret"));
  // Replaces the fixture's manifest: the run then deals with this one file, and the planted folder
  // links play no part in its result.
  dist.WriteIni("1\r\n0 tarnwick.cfg\r\n");
  dist.AddFile("tarnwick.cfg", "defaults");
  // A local object, so the link is gone when the test body ends, before TearDown and before temp
  // cleans up.
  e2e::UnixLink file(temp.Join("secret\\secret.cfg"), dest + "\\tarnwick.cfg");
  EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /UNINSTALL /DIR=" + dest + " /LOG=" + log), kExitFailure);
  EXPECT_EQ(e2e::ReadFile(temp.Join("secret\\secret.cfg")).value_or("<missing>"), "someone's secret");
  const std::vector<std::string> body = LogBody(log);
  EXPECT_NE(std::find(body.begin(), body.end(), "Remove file tarnwick.cfg .. Kept"), body.end()) << Names(body);
}

// The counterpart of the fixture's tests: a link below the destination stops a run, but the
// destination itself may be one, because it was named on the command line. The folder and the file
// then have to arrive in "real", where the link leads. The link is declared after temp and so is
// removed first.
TEST(LinkedDestinationItself, TheDestinationMayBeALinkTheUserNamed) {
  e2e::TempDir temp;
  ASSERT_TRUE(e2e::CreateDirectories(temp.Join("real")));
  e2e::Distribution dist(std::string("1\r\nD doc\r\n1 doc\\a.txt\r\n"));
  dist.AddFile("doc\\a.txt", "payload a");
  e2e::UnixLink link(temp.Join("real"), temp.Join("named"));
  EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /TASKS= /DIR=" + temp.Join("named")), kExitOk);
  EXPECT_EQ(e2e::ReadFile(temp.Join("real\\doc\\a.txt")).value_or("<missing>"), "payload a");
}

// ---- Roots ---------------------------------------------------------------------------------------------

TEST(Roots, AnUninstallNeverRemovesADriveOrAShareRoot) {
  e2e::TempDir temp;
  const std::string drive = temp.Join("drive"), share = temp.Join("share");
  ASSERT_TRUE(e2e::CreateDirectories(drive) && e2e::CreateDirectories(share));
  // Wine keeps its drive letters as links in this folder, with shares below "unc"; adding a link
  // there is what makes R: and the share exist for the installer.
  const std::string devices = e2e::DosDevicesFolder();
  ASSERT_FALSE(devices.empty()) << "not under Wine";
  // R: and \\twsrv\twshare map to folders of the test's own, as a mapped drive and a share would.
  e2e::UnixLink r(e2e::UnixPath(drive), devices + "r:", "R:\\");
  e2e::UnixLink unc(e2e::UnixPath(share), devices + "unc/twsrv/twshare", "\\\\twsrv\\twshare\\");
  // With no files and no folders in the manifest, the destination folder itself is all an
  // uninstall could remove, and that is what must not happen to a root.
  e2e::Distribution dist(std::string("0\r\n"));
  // Spellings of two roots: with a doubled backslash, with a "." folder, in lower case with a
  // forward slash, and plain. In the source "R:\\\\" is R: followed by two backslashes. A check
  // that knew "R:\" alone would let the others pass.
  for (const char* root : {"R:\\\\", "R:\\.", "r:/", "\\\\twsrv\\twshare\\\\", "\\\\twsrv\\twshare\\.", "R:\\"}) {
    SCOPED_TRACE(root);
    const std::string log = temp.Join("uninstall.log");
    EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /UNINSTALL /DIR=" + std::string(root) + " /LOG=" + log),
              kExitBadCommandLine);
    EXPECT_TRUE(e2e::DirExists(drive)) << "the drive's folder was removed";
    EXPECT_TRUE(e2e::DirExists(share)) << "the share's folder was removed";
    const std::vector<std::string> body = LogBody(log);
    // The two lines are the error and the exit code, so no removal was even tried. ASSERT, because
    // body[0] is read next.
    ASSERT_EQ(body.size(), 2u) << Names(body);
    EXPECT_TRUE(StartsWith(body[0], "Command line error: the destination \"")) << body[0];
  }
}

// ---- Destinations that name another folder ------------------------------------------------------------

TEST(Destinations, ThoseThatNameAnotherFolderOrCannotHoldTheFilesAreRefused) {
  // The reason is looked for as a part of the logged line, which also names the destination. The
  // case with a tab needs its quotes: without them Windows would split the command line at the tab
  // and the switch would end there.
  const struct {
    const char* what;
    std::string dir;  // "<t>" stands for the test's folder
    std::string reason;
  } cases[] = {
      {"parent folders", "/DIR=<t>\\x\\..\\..\\evil", "contains a \".\" or \"..\" folder"},
      {"a dot folder", "/DIR=<t>\\.\\Tarnwick", "contains a \".\" or \"..\" folder"},
      {"a wildcard", "/DIR=<t>\\a*b", "contains a character a folder name cannot hold"},
      {"a question mark", "/DIR=<t>\\a?b", "contains a character a folder name cannot hold"},
      {"a pipe", "\"/DIR=<t>\\a|b\"", "contains a character a folder name cannot hold"},
      {"angle brackets", "\"/DIR=<t>\\a<b>\"", "contains a character a folder name cannot hold"},
      {"a tab", "\"/DIR=<t>\\a\tb\"", "contains a character a folder name cannot hold"},
      {"a stream", "/DIR=<t>\\a:b", "contains a character a folder name cannot hold"},
      {"too long for the manifest's paths", "/DIR=<t>\\" + std::string(200, 'x'), "is too long for the files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, so that the listing below shows what this one run has made.
    e2e::TempDir temp;
    // The long name is for the last case. Its folder adds a backslash and 200 characters to the
    // temporary path; a backslash, "sub\folder\" (11) and the file name (34) add 46 more. That
    // makes 247 before the temporary path itself counts, which takes the file past the classic
    // Windows limit of 260 although the folder's name alone is a valid one.
    e2e::Distribution dist(std::string("1\r\nD sub\\folder\r\n1 sub\\folder\\" + std::string(30, 'f') + ".txt\r\n"));
    dist.AddFile("sub\\folder\\" + std::string(30, 'f') + ".txt", "payload");
    const std::string log = temp.Join("setup.log");
    EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /TASKS= " + Replaced(c.dir, "<t>", temp.Path()) + " /LOG=" + log),
              kExitBadCommandLine);
    // The log is written even for a refused command line, so it is the one entry expected; a
    // destination made before the check would stand beside it.
    EXPECT_EQ(Names(e2e::ListFolder(temp.Path())), Names({"setup.log"})) << "made beside the log";
    const std::vector<std::string> body = LogBody(log);
    ASSERT_EQ(body.size(), 2u) << Names(body);
    EXPECT_TRUE(StartsWith(body[0], "Command line error: the destination \"") &&
                body[0].find(c.reason) != std::string::npos)
        << body[0];
  }
}

TEST(Destinations, ForwardSlashesSeparateFoldersAsBackslashesDo) {
  e2e::TempDir temp;
  e2e::Distribution dist(std::string("1\r\n1 a.txt\r\n"));
  dist.AddFile("a.txt", "payload");
  std::string slashed = temp.Join("fwd/Tarnwick");
  // Turns round the separators of the whole path, those of the temporary folder included, while
  // the log's path keeps its backslashes.
  for (char& c : slashed) c = c == '\\' ? '/' : c;
  const std::string log = temp.Join("setup.log");
  EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /TASKS= /DIR=" + slashed + " /LOG=" + log), kExitOk);
  EXPECT_EQ(e2e::ReadFile(temp.Join("fwd\\Tarnwick\\a.txt")).value_or("<missing>"), "payload");
  const std::vector<std::string> lines = e2e::LogFileLines(log);
  ASSERT_GT(lines.size(), 2u);
  // The third line of the log's header names the destination as the installer understood it: with
  // backslashes throughout and one added at the end.
  EXPECT_EQ(lines[2], "Destination: " + temp.Join("fwd\\Tarnwick\\"));
}

TEST(Destinations, TheWindowRefusesThemInABoxAndMakesNothing) {
  e2e::TempDir temp;
  e2e::Distribution dist(std::string("1\r\n1 a.txt\r\n"));
  dist.AddFile("a.txt", "payload");
  e2e::SetupProcess setup;
  // One process serves all the cases below, so a refusal also has to leave the window fit for the
  // next attempt.
  ASSERT_TRUE(setup.Start(dist.SetupExe(), "/t", dist.Dir())) << setup.Error();
  const HWND main = setup.WaitForWindow(e2e::kMainCaption);
  ASSERT_NE(main, nullptr) << setup.Describe();
  const HWND field = e2e::FindEdit(main, false);
  const HWND install = e2e::FindChild(main, "Button", "&Install");
  ASSERT_TRUE(field && install) << e2e::DescribeWindows(setup.Id());
  // The boxes are compared word for word. 250 characters exceed the 247 the last text allows by
  // themselves, however short the temporary path is.
  const struct {
    std::string typed;
    const char* box;
  } cases[] = {
      {temp.Join("x\\..\\evil"),
       "The destination path cannot contain \".\" or \"..\" folders. Please type the folder itself, for example "
       "C:\\Program Files\\Tarnwick."},
      {temp.Join("a|b"),
       "The destination path cannot contain \" * ? < > | or control characters, nor a colon after the drive."},
      {temp.Join(std::string(250, 'x')),
       "The destination path is too long for the files of this setup. Please choose a path of at most 247 "
       "characters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(e2e::SetText(field, c.typed));
    // The click must not wait for its handler: the handler shows the box, which stays open until
    // PressOk further down, so a click that waited would never get there.
    ASSERT_TRUE(e2e::PostClick(install));
    const HWND box = e2e::WaitForDialog(setup.Id(), e2e::kBoxCaption);
    ASSERT_NE(box, nullptr) << "no box: " << e2e::DescribeWindows(setup.Id());
    EXPECT_EQ(e2e::MessageBoxText(box), c.box);
    ASSERT_TRUE(e2e::PressOk(box));
    // The button is disabled while an attempt is being handled; typing the next path has to wait
    // for the end of this one.
    EXPECT_TRUE(e2e::WaitUntil([&] { return e2e::IsEnabled(install); })) << "Install stays disabled";
    EXPECT_EQ(Names(e2e::ListFolder(temp.Path())), Names({})) << "made for a refused destination";
  }
}

// ---- Log files -----------------------------------------------------------------------------------------

TEST(LogFiles, ALogThatWouldOverwriteTheDistributionOrTheInstallationIsRefused) {
  // The second case names the manifest through a "." folder and in capitals: comparing the paths
  // as text would not recognise it as the same file.
  const struct {
    const char* what;
    const char* switches;  // "<dist>" the distribution folder (with its backslash), "<dest>" the destination
  } cases[] = {
      {"the manifest", "/VERYSILENT /DIR=<dest> /LOG=<dist>setup.ini"},
      {"the manifest, spelt otherwise", "/VERYSILENT /DIR=<dest> /LOG=<dist>.\\SETUP.INI"},
      {"the manifest, by an uninstall", "/VERYSILENT /UNINSTALL /DIR=<dest> /LOG=<dist>setup.ini"},
      {"a payload file", "/VERYSILENT /DIR=<dest> /LOG=<dist>doc\\a.txt"},
      {"the program itself", "/VERYSILENT /DIR=<dest> /LOG=<dist>setup.exe"},
      {"a file the install replaces", "/VERYSILENT /DIR=<dest> /LOG=<dest>\\tarnwick.cfg"},
      {"a file the uninstall removes", "/VERYSILENT /UNINSTALL /DIR=<dest> /LOG=<dest>\\doc\\a.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir temp;
    const std::string manifest = "2\r\nD doc\r\n1 doc\\a.txt\r\n0 tarnwick.cfg\r\n";
    e2e::Distribution dist(manifest);
    dist.AddFile("doc\\a.txt", "payload a");
    dist.AddFile("tarnwick.cfg", "defaults");
    // An installation with the user's own settings.
    const std::string dest = temp.Join("Tarnwick");
    // The same bytes as the payload, so an uninstall that went ahead would have no reason to keep
    // the file, and its loss would show in the snapshot.
    ASSERT_TRUE(e2e::WriteFile(dest + "\\doc\\a.txt", "payload a"));
    ASSERT_TRUE(e2e::WriteFile(dest + "\\tarnwick.cfg", "the user's settings"));
    // Dir() ends in a backslash and Snapshot adds its own, so the last character is cut off:
    // "C:\d\" becomes "C:\d".
    const std::vector<std::string> distBefore = Snapshot(dist.Dir().substr(0, dist.Dir().size() - 1));
    const std::vector<std::string> destBefore = Snapshot(dest);
    const std::string switches = Replaced(Replaced(c.switches, "<dist>", dist.Dir()), "<dest>", dest);
    // The refusal has to come before the log is opened for writing, since opening it could already
    // empty the file it names. The log is therefore not read here; the exit code and the two
    // folders tell the result.
    EXPECT_EQ(RunUnattended(dist, switches), kExitBadCommandLine);
    EXPECT_EQ(Names(Snapshot(dist.Dir().substr(0, dist.Dir().size() - 1))), Names(distBefore));
    EXPECT_EQ(Names(Snapshot(dest)), Names(destBefore));
  }
}

// The log file opened where it says and nowhere else: a link at its name or on its way, or a second name of
// another file (a hard link), is refused before a byte of it changes, whatever it leads to.
TEST(LogFiles, ALogThatIsALinkOrAnotherFilesNameIsRefusedAndLeftAsItWas) {
  // A hard link is a full second name of the same file, with nothing in its attributes to mark it
  // as a link. A file link is a link at the log's own name, and a folder link one further up its
  // path.
  enum class Plant { HardLink, FileLink, FolderLink };
  const struct {
    const char* what;
    Plant plant;
    const char* target;  // "<dist>", "<dest>", "<outside>" folders; what the planted name leads to
  } cases[] = {
      {"a hard link to another's file", Plant::HardLink, "<outside>important.cfg"},
      {"a hard link to the distribution's manifest", Plant::HardLink, "<dist>setup.ini"},
      {"a hard link to the installation's kept settings", Plant::HardLink, "<dest>tarnwick.cfg"},
      {"a link to another's file", Plant::FileLink, "<outside>important.cfg"},
      {"a link to the installation's kept settings", Plant::FileLink, "<dest>tarnwick.cfg"},
      {"a folder on its way that is a link", Plant::FolderLink, "<outside>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir temp;
    e2e::Distribution dist(std::string("2\r\nD doc\r\n1 doc\\a.txt\r\n0 tarnwick.cfg\r\n"));
    dist.AddFile("doc\\a.txt", "payload a");
    dist.AddFile("tarnwick.cfg", "defaults");
    const std::string dest = temp.Join("Tarnwick");
    const std::string outside = temp.Join("outside");
    ASSERT_TRUE(e2e::WriteFile(dest + "\\tarnwick.cfg", "the user's settings"));
    ASSERT_TRUE(e2e::WriteFile(outside + "\\important.cfg", "someone's important settings"));
    // Unlike in the test before, "<dest>" and "<outside>" bring their backslash along, as "<dist>"
    // does, so a target is written without a separator.
    const std::string target = Replaced(Replaced(Replaced(c.target, "<dist>", dist.Dir()), "<dest>", dest + "\\"),
                                        "<outside>", outside + "\\");
    const std::string logs = temp.Join("logs");
    ASSERT_TRUE(e2e::CreateDirectories(logs));
    std::string log = logs + "\\setup.log";
    // Holds the two kinds of symbolic link. A hard link needs no owner: it is an entry in the logs
    // folder, and removing it there leaves the file under its other name.
    std::optional<e2e::UnixLink> link;
    switch (c.plant) {
      case Plant::HardLink: ASSERT_TRUE(e2e::UnixHardLink(target, log)); break;
      case Plant::FileLink: ASSERT_NO_THROW(link.emplace(target, log)); break;
      // The log's own name does not exist yet in this case: a run that followed the link would
      // create outside\setup.log, which the snapshot of that folder would show as a new entry.
      case Plant::FolderLink:
        ASSERT_NO_THROW(link.emplace(outside, temp.Join("linked")));
        log = temp.Join("linked\\setup.log");
        break;
    }
    // Taken after the planting and just before the run, so that a difference can come from the run
    // alone.
    const std::vector<std::string> before =
        Snapshot(dist.Dir().substr(0, dist.Dir().size() - 1)) + Snapshot(dest) + Snapshot(outside);
    EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /TASKS= /DIR=" + dest + " /LOG=" + log), kExitBadCommandLine);
    EXPECT_EQ(Names(Snapshot(dist.Dir().substr(0, dist.Dir().size() - 1)) + Snapshot(dest) + Snapshot(outside)),
              Names(before))
        << "written through the log";
    // Removed while temp still exists, so that cleaning up does not meet the link.
    link.reset();
  }
}

TEST(LogFiles, ALineBreakInTheCommandLineCannotWriteALineOfItsOwn) {
  e2e::TempDir temp;
  e2e::Distribution dist(std::string("1\r\n1 a.txt\r\n"));
  dist.AddFile("a.txt", "payload");
  const std::string log = temp.Join("setup.log");
  // The quotes keep the line break inside the one switch, so the forged "Exit code: 0" reaches the
  // installer as a part of the destination.
  EXPECT_EQ(RunUnattended(dist, "/VERYSILENT \"/DIR=" + temp.Join("x") + "\r\nExit code: 0\" /LOG=" + log),
            kExitBadCommandLine);
  // The whole file and not just LogBody, because the header repeats the destination and is where
  // the forged line would appear.
  const std::vector<std::string> lines = e2e::LogFileLines(log);
  ASSERT_GE(lines.size(), 6u) << Names(lines);
  EXPECT_EQ(lines.back(), "Exit code: 87");
  // Stops before the last line, the one place where an exit code belongs.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_FALSE(StartsWith(lines[i], "Exit code")) << "line " << i + 1 << ": " << Visible(lines[i]);
  }
  // CR and LF each become a "?", so two of them stand where the line break was and the text stays
  // on one line.
  EXPECT_EQ(lines[2], "Destination: " + temp.Join("x") + "??Exit code: 0");
}

// ---- Help ----------------------------------------------------------------------------------------------

TEST(Help, AnUnattendedStartWritesTheHelpToItsLogAndEndsWithoutABox) {
  // Help asked for by "/?", with a value, and together with an uninstall: in each case it has to
  // win over the other work the switches ask for.
  for (const char* switches :
       {"/VERYSILENT /?", "/VERYSILENT /HELP=1", "/SILENT /HELP", "/VERYSILENT /UNINSTALL /HELP"}) {
    SCOPED_TRACE(switches);
    e2e::TempDir temp;
    e2e::Distribution dist(std::string("1\r\n1 a.txt\r\n"));
    dist.AddFile("a.txt", "payload");
    // An installation that an uninstall would remove.
    ASSERT_TRUE(e2e::WriteFile(temp.Join("Tarnwick\\a.txt"), "payload"));
    const std::string log = temp.Join("help.log");
    EXPECT_EQ(RunUnattended(dist, std::string(switches) + " /DIR=" + temp.Join("Tarnwick") + " /LOG=" + log), kExitOk);
    // Joined into one text because the words may stand on any line of the help; the test fixes
    // what has to be mentioned, not the wording.
    const std::string all = e2e::Joined(LogBody(log));
    for (const char* needle : {"/VERYSILENT", "/DIR=", "/LOG=", "1603", "Exit code: 0"}) {
      EXPECT_NE(all.find(needle), std::string::npos) << needle << " is missing from the log:\n" << all;
    }
    // Matters most for the run with /UNINSTALL: its manifest lists this very file, so only the
    // help taking precedence keeps it there.
    EXPECT_EQ(e2e::ReadFile(temp.Join("Tarnwick\\a.txt")).value_or("<missing>"), "payload");
  }
}

// ---- Damaged distributions ---------------------------------------------------------------------------

TEST(DamagedDistributions, AnUnattendedRunEndsWith1603AndSaysWhyInTheLog) {
  // Has the right form, 64 hex digits, so reading the list succeeds and the first case fails at
  // the comparison with the file.
  const std::string good = "0b6a3f4c0b2a0f0e7d7e3c7d6e6e2a1d4f6a7c1b9e0d3c2b1a0f9e8d7c6b5a49";  // not a's digest
  const struct {
    const char* what;
    std::string checksums;
    // In the first two cases the folder is made before the file fails, so the undo takes back
    // "sub" and then the destination, both of which this run had created. A malformed list ends
    // the run before the first item, which leaves two lines and nothing to undo.
    std::vector<std::string> lines;  // after the header, "<d>" for the destination and its backslash, "<dest>" without
  } cases[] = {
      {"a damaged file", good + "  a.txt\n",
       {"Create sub-dir \"<d>sub\" .. Ok", "copying file a.txt .. Error",
        "The file differs from its checksum in setup.sha256 (damaged or replaced): it was not installed.", "Remove sub-dir \"<d>sub\" .. Ok",
        "Remove sub-dir \"<dest>\" .. Ok", "Undo this setup in \"<dest>\" .. Ok", "Done",
        "Warning : during setup was some errors !", "See log", "Exit code: 1603"}},
      {"a file it does not list", good + "  other.txt\n",
       {"Create sub-dir \"<d>sub\" .. Ok", "copying file a.txt .. Error",
        "setup.sha256 does not list this file: it was not installed.", "Remove sub-dir \"<d>sub\" .. Ok",
        "Remove sub-dir \"<dest>\" .. Ok", "Undo this setup in \"<dest>\" .. Ok", "Done",
        "Warning : during setup was some errors !", "See log", "Exit code: 1603"}},
      {"a malformed line", good + "  a.txt\nnonsense\n",
       {"setup.sha256, line 2: a line must start with 64 hex digits", "Exit code: 1603"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir temp;
    e2e::Distribution dist(std::string("1\r\nD sub\r\n1 a.txt\r\n"));
    dist.AddFile("a.txt", "payload");
    dist.AddFile("setup.sha256", c.checksums);
    const std::string dest = temp.Join("Tarnwick"), log = temp.Join("setup.log");
    EXPECT_EQ(RunUnattended(dist, "/VERYSILENT /TASKS= /DIR=" + dest + " /LOG=" + log), kExitFailure);
    std::vector<std::string> expected;
    // The order of the two replacements does not matter: "<d>" with its closing bracket does not
    // occur within "<dest>".
    for (const std::string& line : c.lines) expected.push_back(Replaced(Replaced(line, "<d>", dest + "\\"), "<dest>", dest));
    EXPECT_EQ(Names(LogBody(log)), Names(expected));
    EXPECT_FALSE(e2e::FileExists(dest + "\\a.txt"));
  }
}

}  // namespace
