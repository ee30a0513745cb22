// The command-line switches: valid command lines, faults and what survives them, task defaults, help text.
#include "core/SetupSwitches.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Feeds argument lists to the switch parser and compares a compact text of the outcome, so that
// one table row states a whole result. Joined renders the arguments and Describe the parsed
// switches. A parse yields an error text and the switches understood side by side, and both are
// checked for valid and faulty lines alike. Splitting a raw command line into arguments is tested
// apart from parsing them. The last tests cover what is derived from the switches and the help
// text.
std::string Joined(const Args& args) {
  std::string joined;
  // An empty argument shows as "[]" and no arguments as "". The splitting test compares these
  // texts, so without the brackets it could not tell the two apart.
  for (const auto& a : args) joined += "[" + a + "]";
  return joined;
}

// Only what differs from a plain interactive start, so a table row reads as its expected meaning.
std::string Describe(const core::SetupSwitches& s) {
  // Parts are added in this fixed order, whatever the order of the arguments: "/Uninstall",
  // "/VERYSILENT" reads "verysilent uninstall". Expected texts in the tables must follow it.
  std::vector<std::string> parts;
  if (s.presence == core::Presence::Silent) parts.push_back("silent");
  if (s.presence == core::Presence::VerySilent) parts.push_back("verysilent");
  if (s.update) parts.push_back("update");
  if (s.uninstall) parts.push_back("uninstall");
  if (s.allUsers) parts.push_back("allusers");
  if (s.help) parts.push_back("help");
  // The angle brackets make blanks left at either end of the value show up in the comparison.
  if (s.dir) parts.push_back("dir=<" + *s.dir + ">");
  if (s.log) parts.push_back("log=<" + *s.log + ">");
  // An absent task list prints nothing, while a list that is present but empty prints
  // "tasks=none". The two differ in meaning, since only the absent one lets the defaults apply.
  if (s.tasks) {
    std::string names;
    if (*s.tasks & core::kTaskDesktopIcon) names += ",desktopicon";
    if (*s.tasks & core::kTaskProgramGroup) names += ",programgroup";
    if (*s.tasks & core::kTaskRunProgram) names += ",runprogram";
    // A bit outside the lowest three shows as "?", so an unexpected task fails its row instead of
    // going unseen. A new task needs its own name above and a wider mask here.
    if (*s.tasks & ~7u) names += ",?";
    // Every name was added with a comma in front, so ",desktopicon,runprogram" loses its first
    // character. The empty case must be decided first, as substr(1) on empty text throws.
    parts.push_back("tasks=" + (names.empty() ? std::string("none") : names.substr(1)));
  }
  std::string text;
  for (const auto& p : parts) text += (text.empty() ? "" : " ") + p;
  return text;
}

TEST(SetupSwitches, ValidCommandLines) {
  // Switch and task names match in any case. A repeated value is no fault when it is the same path
  // in another case, and the later spelling is kept, or when it lists the same tasks in another
  // order. Blanks around a value or task are dropped, as are empty entries between commas.
  const struct { Args args; const char* meaning; } cases[] = {
      {{}, ""},
      {{"/t"}, ""},
      {{"/SILENT"}, "silent"},
      {{"/silent", "/VERYSILENT"}, "verysilent"},
      {{"/VerySilent", "/Silent"}, "verysilent"},  // order does not matter
      {{"/UPDATE", "/allusers", "/Help"}, "update allusers help"},
      {{"/Uninstall", "/VERYSILENT"}, "verysilent uninstall"},
      {{"/?"}, "help"},
      {{"/DIR=C:\\Program Files\\Tarnwick"}, "dir=<C:\\Program Files\\Tarnwick>"},
      {{"/dir=  D:\\Tarnwick \t"}, "dir=<D:\\Tarnwick>"},
      {{"/DIR=C:\\a=b"}, "dir=<C:\\a=b>"},  // the value starts after the first '='
      {{"/DIR=relative"}, "dir=<relative>"},  // whether it is absolute is judged elsewhere
      {{"/DIR=C:\\a", "/dir=c:\\A"}, "dir=<c:\\A>"},  // the same path twice
      {{"/LOG=C:\\setup log.txt"}, "log=<C:\\setup log.txt>"},
      {{"/TASKS="}, "tasks=none"},
      {{"/TASKS= , ,"}, "tasks=none"},
      {{"/tasks=RunProgram , DESKTOPICON"}, "tasks=desktopicon,runprogram"},
      {{"/TASKS=,programgroup,,desktopicon,"}, "tasks=desktopicon,programgroup"},
      {{"/TASKS=desktopicon,runprogram", "/TASKS=RunProgram,desktopicon"}, "tasks=desktopicon,runprogram"},
      {{"/UNINSTALL", "/ALLUSERS", "/DIR=C:\\x"}, "uninstall allusers dir=<C:\\x>"},
      {{"/VERYSILENT", "/t", "/DIR=C:\\x"}, "verysilent dir=<C:\\x>"},  // the test switch is ignored
  };
  for (const auto& c : cases) {
    const auto parse = core::ParseSwitches(c.args);
    EXPECT_EQ(parse.error, "") << "args: " << Joined(c.args);
    EXPECT_EQ(Describe(parse.switches), c.meaning) << "args: " << Joined(c.args);
  }
}

TEST(SetupSwitches, FaultsNameTheArgumentAndKeepWhatWasUnderstood) {
  // The error quotes the whole argument as it was given, except that control characters become
  // "?". A plain switch with an unwanted value still takes effect, so "/SILENT=1" stays silent. A
  // missing value leaves the setting as it was, and of two different values the first stays.
  const struct { Args args; const char* error; const char* meaning; } cases[] = {
      {{"setup.exe"}, "Not a switch: setup.exe", ""},
      {{"-SILENT"}, "Not a switch: -SILENT", ""},
      {{""}, "Empty argument", ""},
      {{"/FOO", "/SILENT"}, "Unknown switch: /FOO", "silent"},
      {{"/"}, "Unknown switch: /", ""},
      {{"/T"}, "Unknown switch: /T", ""},  // the test switch is spelt exactly
      {{"/t=1"}, "Unknown switch: /t=1", ""},
      {{"/SILENTLY"}, "Unknown switch: /SILENTLY", ""},
      {{"/VERYSILENT", "/DIR"}, "Switch needs a value: /DIR", "verysilent"},
      {{"/DIR=C:\\a", "/DIR="}, "Switch needs a value: /DIR=", "dir=<C:\\a>"},
      {{"/DIR=   "}, "Switch needs a value: /DIR=   ", ""},
      {{"/LOG"}, "Switch needs a value: /LOG", ""},
      {{"/LOG=", "/UPDATE"}, "Switch needs a value: /LOG=", "update"},
      {{"/TASKS"}, "Switch needs a value: /TASKS", ""},
      {{"/SILENT=1"}, "Switch takes no value: /SILENT=1", "silent"},
      {{"/VERYSILENT="}, "Switch takes no value: /VERYSILENT=", "verysilent"},
      {{"/?=x"}, "Switch takes no value: /?=x", "help"},
      {{"/TASKS=desktopicon, Shortcut ,runprogram"},
       "Unknown task \"Shortcut\": /TASKS=desktopicon, Shortcut ,runprogram", "tasks=desktopicon,runprogram"},
      {{"x", "/FOO", "/ALLUSERS"}, "Not a switch: x", "allusers"},  // the first fault is reported
      // Conflicts: which of two values was meant cannot be guessed; an uninstall neither updates nor has tasks.
      {{"/DIR=C:\\a", "/DIR=D:\\b"}, "Switch given twice with different values: /DIR=D:\\b", "dir=<C:\\a>"},
      {{"/LOG=C:\\a.log", "/LOG=C:\\b.log"}, "Switch given twice with different values: /LOG=C:\\b.log",
       "log=<C:\\a.log>"},
      {{"/TASKS=desktopicon", "/TASKS=runprogram"}, "Switch given twice with different values: /TASKS=runprogram",
       "tasks=desktopicon"},
      {{"/TASKS=runprogram", "/TASKS="}, "Switch given twice with different values: /TASKS=", "tasks=runprogram"},
      {{"/VERYSILENT", "/UPDATE", "/UNINSTALL"}, "/UPDATE and /UNINSTALL cannot be given together",
       "verysilent update uninstall"},
      {{"/UNINSTALL", "/TASKS="}, "/TASKS and /UNINSTALL cannot be given together", "uninstall tasks=none"},
      // A line break in an argument would start a line of its own in the log.
      {{"/FOO\r\nExit code: 0"}, "Unknown switch: /FOO??Exit code: 0", ""},
  };
  for (const auto& c : cases) {
    const auto parse = core::ParseSwitches(c.args);
    EXPECT_EQ(parse.error, c.error) << "args: " << Joined(c.args);
    EXPECT_EQ(Describe(parse.switches), c.meaning) << "args: " << Joined(c.args);
  }
}

TEST(SetupSwitches, CommandLineSplitsAtBlanksOutsideQuotesAndKeepsBackslashes) {
  // The first word is the program and is dropped. Quotes only switch the splitting at blanks off
  // and on and are removed themselves; an unclosed one reaches to the end of the line. The C
  // runtime's rules differ: there a backslash before a quote makes the quote literal, and the /DIR
  // value ending in a backslash would swallow the /LOG argument.
  const struct { const char* line; Args args; } cases[] = {
      {"setup.exe", {}},
      {"\"C:\\dist\\setup.exe\" /t", {"/t"}},
      {"setup.exe   /SILENT\t/UPDATE  ", {"/SILENT", "/UPDATE"}},
      // A backslash before the closing quote stays in the value and the quote ends it.
      {"setup.exe /DIR=\"C:\\a b\\\" /LOG=C:\\l.txt", {"/DIR=C:\\a b\\", "/LOG=C:\\l.txt"}},
      {"setup.exe \"/DIR=C:\\Program Files\\Tarnwick\"", {"/DIR=C:\\Program Files\\Tarnwick"}},
      {"setup.exe /DIR=C:\\\"a b\"\\c", {"/DIR=C:\\a b\\c"}},  // quotes anywhere in an argument
      {"setup.exe /DIR=\"\"", {"/DIR="}},
      {"setup.exe \"\"", {""}},
      {"\"C:\\my dist\\setup.exe\" \"/t\"", {"/t"}},
      {"setup.exe /DIR=\"C:\\unclosed /LOG=x", {"/DIR=C:\\unclosed /LOG=x"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Joined(core::SplitCommandLine(c.line)), Joined(c.args)) << c.line;
}

TEST(SetupSwitches, TasksDefaultPerModeUnlessListed) {
  const unsigned installDefault = core::kTaskDesktopIcon | core::kTaskProgramGroup;
  // Without /TASKS an install gets two tasks and an update none. A given list replaces both
  // defaults, even when it is empty.
  const struct { Args args; unsigned install, update; } cases[] = {
      {{}, installDefault, 0},
      {{"/UPDATE"}, installDefault, 0},  // the mode of the run decides, not the switch
      {{"/TASKS="}, 0, 0},
      {{"/TASKS=runprogram"}, core::kTaskRunProgram, core::kTaskRunProgram},
  };
  for (const auto& c : cases) {
    const auto s = core::ParseSwitches(c.args).switches;
    EXPECT_EQ(s.TasksFor(core::RunMode::Install), c.install) << "args: " << Joined(c.args);
    EXPECT_EQ(s.TasksFor(core::RunMode::Update), c.update) << "args: " << Joined(c.args);
  }
}

TEST(SetupSwitches, UnattendedWhenSilentOrVerySilent) {
  // /UPDATE alone still expects a person to be present.
  EXPECT_FALSE(core::ParseSwitches({"/UPDATE"}).switches.Unattended());
  EXPECT_TRUE(core::ParseSwitches({"/SILENT"}).switches.Unattended());
  EXPECT_TRUE(core::ParseSwitches({"/VERYSILENT"}).switches.Unattended());
}

TEST(SetupSwitches, HelpListsEverySwitchTaskAndExitCode) {
  // The first column of each "names<TAB>meaning" line, split at ", " and cut at '='.
  std::set<std::string> listed;
  std::istringstream lines(core::SwitchHelpText());
  // Lines without a tab are headings or prose to this test and are skipped. In the others std::ws
  // drops the blank after each comma, and a name is cut at "=", so "/DIR=path" would be stored as
  // "/DIR". A name without "=" is kept whole, because find then returns npos.
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    std::istringstream names(line.substr(0, tab));
    for (std::string name; std::getline(names >> std::ws, name, ',');) listed.insert(name.substr(0, name.find('=')));
  }
  // Comparing whole sets fails both for an entry missing from the help and for one added there but
  // not here. The "/t" switch is not expected, so the help must not list it in this column.
  const std::set<std::string> expected = {
      "/SILENT", "/VERYSILENT", "/DIR", "/UPDATE", "/UNINSTALL", "/TASKS", "/ALLUSERS", "/LOG", "/?", "/HELP",
      std::to_string(core::kExitOk), std::to_string(core::kExitFailure),
      std::to_string(core::kExitBadCommandLine), std::to_string(core::kExitAlreadyRunning),
      std::to_string(core::kExitCancelled),
  };
  EXPECT_EQ(listed, expected);
  // Task names are not in the first column, so the whole text is searched for them.
  for (const char* task : {"desktopicon", "programgroup", "runprogram"})
    EXPECT_NE(core::SwitchHelpText().find(task), std::string::npos) << task;
}

}  // namespace
