// The installer's command-line switches (/SILENT, /DIR=..., /TASKS=...), parsed without <windows.h>.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/SetupCodes.h"

namespace core {

enum class Presence { Interactive, Silent, VerySilent };

struct SetupSwitches {
  Presence presence = Presence::Interactive;  // /VERYSILENT wins over /SILENT whatever their order
  bool update = false;                        // /UPDATE
  bool uninstall = false;                     // /UNINSTALL
  bool allUsers = false;                      // /ALLUSERS
  bool help = false;                          // /? or /HELP
  std::optional<std::string> dir;             // /DIR=, blanks around it trimmed, otherwise as given
  std::optional<std::string> log;             // /LOG=, likewise
  std::optional<unsigned> tasks;              // /TASKS=; nullopt: the mode's default

  // The tasks to carry out in a run of this mode: the /TASKS list, or by default the desktop icon and
  // the program group on Install and nothing on Update. The mode is a parameter because an interactive
  // user picks Install or Update by button, whatever /UPDATE said.
  unsigned TasksFor(RunMode mode) const;
  bool Unattended() const { return presence != Presence::Interactive; }
};

struct SwitchParse {
  SetupSwitches switches;
  std::string error;  // empty when every argument was understood; else the first fault, naming its argument
};

// The arguments after the program name, split as the classic Windows installers split them: blanks and
// tabs separate arguments outside quotes, a '"' opens or closes a quoted stretch and is dropped, and a
// backslash is an ordinary character. The C runtime's rule would make the '\"' of /DIR="C:\a b\" a quote
// inside the value and swallow every switch after it.
std::vector<std::string> SplitCommandLine(const std::string& line);

// Parses the arguments after the program name (quotes already removed, see SplitCommandLine).
// Switch names are case-insensitive; a value follows the first '='. A switch given twice must carry the
// same value (paths compared without regard to case, task lists as sets); /UPDATE or /TASKS with
// /UNINSTALL is a fault too. Faults name their argument with control characters shown as '?'.
// Every argument is read even after a fault, and whatever was understood is filled in, since only an
// unattended start refuses a bad command line (kExitBadCommandLine); a flag given a value
// ("/VERYSILENT=1") still takes effect, so a mistyped unattended start never stops at a window.
// A bad value changes nothing ("/DIR=" keeps an earlier /DIR, a second /DIR with another path keeps the
// first); from a /TASKS list with an unknown name the known names are kept. "/TASKS=" means no tasks;
// empty items in a list are skipped.
// "/t" (exactly) is the test switch, judged by IsTestSwitch: here it is accepted anywhere and sets nothing.
SwitchParse ParseSwitches(const std::vector<std::string>& args);

// The text of the help box: every switch with one line of meaning, then the exit codes. Each line is
// "switches<TAB>meaning".
std::string SwitchHelpText();

}  // namespace core
