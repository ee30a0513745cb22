// The installer's command-line switches: parsing, task defaults and the help text.
#include "core/SetupSwitches.h"

#include <cctype>

#include "core/PathText.h"

namespace core {

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::optional<Task> TaskNamed(const std::string& name) {
  const std::string upper = Upper(name);
  if (upper == "DESKTOPICON") return kTaskDesktopIcon;
  if (upper == "PROGRAMGROUP") return kTaskProgramGroup;
  if (upper == "RUNPROGRAM") return kTaskRunProgram;
  return std::nullopt;
}

// The known tasks of a comma-separated list; the first unknown name, if any, in *unknown.
unsigned TaskList(const std::string& list, std::string* unknown) {
  unsigned tasks = 0;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string name = TrimBlanks(list.substr(start, end - start));
    if (const auto task = TaskNamed(name)) {
      tasks |= *task;
    } else if (!name.empty() && unknown->empty()) {
      *unknown = name;
    }
    start = end + 1;
  }
  return tasks;
}

}  // namespace

unsigned SetupSwitches::TasksFor(bool updating) const {
  if (tasks) return *tasks;
  return updating ? 0u : unsigned{kTaskDesktopIcon | kTaskProgramGroup};
}

SwitchParse ParseSwitches(const std::vector<std::string>& args) {
  SwitchParse parse;
  SetupSwitches& s = parse.switches;
  auto fault = [&parse](const std::string& text) {
    if (parse.error.empty()) parse.error = text;
  };

  for (const std::string& arg : args) {
    if (arg == "/t") continue;  // the test switch; IsTestSwitch decides whether it counts
    if (arg.empty()) {
      fault("Empty argument");
      continue;
    }
    if (arg[0] != '/') {
      fault("Not a switch: " + arg);
      continue;
    }
    const auto equals = arg.find('=');
    const bool hasValue = equals != std::string::npos;
    const std::string name = Upper(arg.substr(1, hasValue ? equals - 1 : std::string::npos));
    const std::string value = hasValue ? TrimBlanks(arg.substr(equals + 1)) : std::string();

    if (name == "SILENT" || name == "VERYSILENT" || name == "UPDATE" || name == "UNINSTALL" || name == "ALLUSERS" ||
        name == "?" || name == "HELP") {
      if (hasValue) fault("Switch takes no value: " + arg);
      if (name == "VERYSILENT") s.presence = Presence::VerySilent;
      if (name == "SILENT" && s.presence == Presence::Interactive) s.presence = Presence::Silent;
      if (name == "UPDATE") s.update = true;
      if (name == "UNINSTALL") s.uninstall = true;
      if (name == "ALLUSERS") s.allUsers = true;
      if (name == "?" || name == "HELP") s.help = true;
    } else if (name == "DIR" || name == "LOG") {
      if (value.empty()) {
        fault("Switch needs a value: " + arg);
      } else {
        (name == "DIR" ? s.dir : s.log) = value;
      }
    } else if (name == "TASKS") {
      // "/TASKS=" is a list of no tasks; a bare "/TASKS" more likely lost its list than meant that.
      if (!hasValue) {
        fault("Switch needs a value: " + arg);
        continue;
      }
      std::string unknown;
      s.tasks = TaskList(value, &unknown);
      if (!unknown.empty()) fault("Unknown task \"" + unknown + "\": " + arg);
    } else {
      fault("Unknown switch: " + arg);
    }
  }
  return parse;
}

std::string SwitchHelpText() {
  return "Tarnwick Setup [switches]\n"
         "\n"
         "/SILENT\tInstall without questions; the window shows the run and closes by itself.\n"
         "/VERYSILENT\tInstall without any window (wins over /SILENT).\n"
         "/DIR=path\tThe destination folder.\n"
         "/UPDATE\tUpdate an installed copy instead of installing.\n"
         "/UNINSTALL\tRemove what setup.ini installed (asks first unless /SILENT or /VERYSILENT).\n"
         "/TASKS=list\tAfter the run, comma-separated: desktopicon, programgroup, runprogram. Without it:"
         " desktopicon,programgroup on Install, none on Update.\n"
         "/ALLUSERS\tShortcuts for all users (made, or removed on uninstall).\n"
         "/LOG=file\tWrite the log to this file.\n"
         "/?, /HELP\tShow this help.\n"
         "\n"
         "Exit codes:\n"
         "0\tDone.\n"
         "1603\tThe run failed.\n"
         "87\tBad command line in a silent start.\n"
         "1618\tAnother setup is already running.\n"
         "1602\tThe user chose not to uninstall.\n";
}

}  // namespace core
