// The destination's text rules: what becomes a full path with its backslash, and what is refused and why.
#include "core/Destination.h"

#include <gtest/gtest.h>

#include <string>

#include "core/PathText.h"

namespace {

using core::CheckDestination;
using core::DestinationFault;
using core::RunMode;

const char* Name(DestinationFault fault) {
  switch (fault) {
    case DestinationFault::None: return "ok";
    case DestinationFault::Empty: return "empty";
    case DestinationFault::NotFull: return "not full";
    case DestinationFault::BadCharacter: return "bad character";
    case DestinationFault::DotFolder: return "dot folder";
    case DestinationFault::TooLong: return "too long";
    case DestinationFault::Root: return "root";
  }
  return "?";
}

TEST(Destination, TextsBecomeOneFullPathWithItsBackslash) {
  const struct {
    const char* typed;
    const char* path;
    bool root;
  } cases[] = {
      {"C:\\Program Files\\Tarnwick", "C:\\Program Files\\Tarnwick\\", false},
      {"  C:\\Tarnwick\\ \t", "C:\\Tarnwick\\", false},
      {"C:/Program Files/Tarnwick", "C:\\Program Files\\Tarnwick\\", false},  // '/' separates as '\' does
      {"C:\\a\\\\b\\\\", "C:\\a\\b\\", false},                                // empty names dropped
      {"\\\\srv\\share\\Tarnwick", "\\\\srv\\share\\Tarnwick\\", false},
      {"//srv/share/Tarnwick", "\\\\srv\\share\\Tarnwick\\", false},
      {"C:\\.hidden\\a..b", "C:\\.hidden\\a..b\\", false},  // dots inside a name are ordinary
      {"C:\\", "C:\\", true},
      {"R:\\\\", "R:\\", true},
      {"\\\\srv\\share", "\\\\srv\\share\\", true},
      {"\\\\srv\\share\\\\", "\\\\srv\\share\\", true},
  };
  for (const auto& c : cases) {
    const core::DestinationCheck d = CheckDestination(c.typed, core::kMaxFilePath, RunMode::Install);
    // One side is a std::string so that the characters are compared; two const char* values would
    // be compared by address.
    EXPECT_EQ(Name(d.Fault()), std::string("ok")) << c.typed;
    ASSERT_TRUE(d.Ok()) << c.typed;
    EXPECT_EQ(d.Value().Path(), c.path) << c.typed;
    EXPECT_EQ(d.Value().IsRoot(), c.root) << c.typed;
    // The same text checked for removal: a drive or share root, which an install accepts, is
    // refused there, and every other row still passes.
    EXPECT_EQ(Name(CheckDestination(c.typed, core::kMaxFilePath, RunMode::Uninstall).Fault()),
              std::string(c.root ? "root" : "ok"))
        << c.typed;
  }
}

TEST(Destination, RefusedTextsSayWhy) {
  const struct {
    // A std::string because one row holds a NUL. That row gives its length, 6, since a plain
    // literal would end at the NUL and leave the valid text "C:\a".
    std::string typed;
    DestinationFault fault;
  } cases[] = {
      {"", DestinationFault::Empty},
      {" \t ", DestinationFault::Empty},
      {"Tarnwick", DestinationFault::NotFull},
      {"C:Tarnwick", DestinationFault::NotFull},
      {"\\Tarnwick", DestinationFault::NotFull},
      {"\\\\server", DestinationFault::NotFull},
      {"\\\\.\\C:\\x", DestinationFault::BadCharacter},  // a device path: its colon
      {"\\\\?\\C:\\x", DestinationFault::BadCharacter},
      {"C:\\x\\..\\..\\windows", DestinationFault::DotFolder},
      {"C:\\x\\.\\y", DestinationFault::DotFolder},
      {"C:\\x\\.", DestinationFault::DotFolder},
      {"R:\\.", DestinationFault::DotFolder},
      {"\\\\srv\\share\\.", DestinationFault::DotFolder},
      {"C:\\x\\...", DestinationFault::DotFolder},
      {"C:\\x\\.. \\y", DestinationFault::DotFolder},
      {"C:/x/../y", DestinationFault::DotFolder},
      // The server and the share are names too (found by the fuzz target).
      {"\\\\srv\\..\\x", DestinationFault::DotFolder},
      {"\\\\srv\\...", DestinationFault::DotFolder},
      {"\\\\..\\share\\x", DestinationFault::DotFolder},
      {"\\\\. \\share", DestinationFault::DotFolder},
      {"C:\\a\"b", DestinationFault::BadCharacter},
      {"C:\\a*", DestinationFault::BadCharacter},
      {"C:\\a?", DestinationFault::BadCharacter},
      {"C:\\a<b", DestinationFault::BadCharacter},
      {"C:\\a>b", DestinationFault::BadCharacter},
      {"C:\\a|b", DestinationFault::BadCharacter},
      {"C:\\a:stream", DestinationFault::BadCharacter},
      {"C:\\a\r\nExit code: 0", DestinationFault::BadCharacter},
      {std::string("C:\\a\0b", 6), DestinationFault::BadCharacter},
  };
  for (const auto& c : cases) {
    // None of these refusals depends on the mode; the fault must be the same for both.
    for (const RunMode mode : {RunMode::Install, RunMode::Uninstall}) {
      const core::DestinationCheck d = CheckDestination(c.typed, core::kMaxFilePath, mode);
      EXPECT_EQ(Name(d.Fault()), std::string(Name(c.fault))) << "\"" << c.typed << "\"";
      EXPECT_FALSE(d.Ok());
      // Typed() is the text without its outer blanks but otherwise as entered: "C:/x/../y" keeps
      // its slashes.
      EXPECT_EQ(d.Typed(), core::TrimBlanks(c.typed)) << "the text a message names";
    }
  }
}

TEST(Destination, LengthLimitsLeaveRoomForTheManifestsPaths) {
  // "C:\Tarnwick\": 12 characters
  EXPECT_TRUE(CheckDestination("C:\\Tarnwick", 12, RunMode::Install).Ok());
  // The limit counts the backslash that is added: the typed text has 11 characters and the path
  // 12, so a limit of 11 is one too few.
  const core::DestinationCheck tooLong = CheckDestination("C:\\Tarnwick", 11, RunMode::Update);
  EXPECT_EQ(Name(tooLong.Fault()), std::string("too long"));
  EXPECT_EQ(tooLong.MaxLength(), 11u) << "the limit a message names";
  // A refused destination keeps its first reason.
  EXPECT_EQ(Name(CheckDestination("x", 0, RunMode::Install).Fault()), std::string("not full"));
  // "C:\" has 3 characters and is a root as well, which an uninstall refuses; the length is
  // reported, so it is checked before the root.
  EXPECT_EQ(Name(CheckDestination("C:\\", 2, RunMode::Uninstall).Fault()), std::string("too long"));

  // A folder of 240 characters fits under a destination of 7 ("C:\abc\") and no longer one.
  EXPECT_EQ(core::MaxDestinationForFolder(240), 7u);
  // A file's path may be longer than a folder's: 240 + 19 = 259 characters against 240 + 7 = 247.
  // Windows wants room for an 8.3 name left in a new folder's path.
  EXPECT_EQ(core::MaxDestinationForFile(240), 19u);
  EXPECT_EQ(core::MaxDestinationForFolder(core::kMaxFolderPath), 0u);
  // A path longer than the limit leaves 0. A bare unsigned subtraction would wrap round to a huge
  // limit and let every destination pass.
  EXPECT_EQ(core::MaxDestinationForFile(core::kMaxFilePath + 5), 0u);
}

// The system's reading of the path is taken and checked by the same rules: a name's trailing dot that it
// drops, or a reading that names a dot folder, is what the run gets.
TEST(Destination, TheSystemsReadingIsCheckedAgain) {
  // Takes away each dot that stands right before a backslash. Every pass makes the text one
  // character shorter, so the loop ends, and searching from the start again also clears "..\".
  const auto dropDots = [](const std::string& path) {
    std::string read = path;
    for (std::size_t at; (at = read.find(".\\")) != std::string::npos;) read.erase(at, 1);
    return read;
  };
  // The reading function gets the path with its backslash already added, which is why the dot at
  // the end of "C:\Tarnwick." is found before a backslash and dropped.
  const core::DestinationCheck d = CheckDestination("C:\\Tarnwick.", core::kMaxFilePath, RunMode::Install, dropDots);
  ASSERT_TRUE(d.Ok());
  EXPECT_EQ(d.Value().Path(), "C:\\Tarnwick\\");
  // Ignores what it is given. The typed "C:\x" passes by itself, so the fault can only come from
  // checking the answer.
  const auto hostile = [](const std::string&) { return std::string("C:\\x\\..\\windows\\"); };
  EXPECT_EQ(Name(CheckDestination("C:\\x", core::kMaxFilePath, RunMode::Install, hostile).Fault()),
            std::string("dot folder"));
}

}  // namespace
