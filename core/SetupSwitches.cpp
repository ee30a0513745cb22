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

unsigned SetupSwitches::TasksFor(RunMode mode) const {
  if (tasks) return *tasks;
  return mode == RunMode::Update ? 0u : unsigned{kTaskDesktopIcon | kTaskProgramGroup};
}

std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> args;
  std::size_t at = 0;
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (true) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at >= line.size()) break;
    std::string arg;
    bool quoted = false;
    for (; at < line.size() && (quoted || !isBlank(line[at])); ++at) {
      if (line[at] == '"') {
        quoted = !quoted;
      } else {
        arg += line[at];
      }
    }
    args.push_back(std::move(arg));
  }
  if (!args.empty()) args.erase(args.begin());  // the program's own name
  return args;
}

SwitchParse ParseSwitches(const std::vector<std::string>& args) {
  SwitchParse parse;
  SetupSwitches& s = parse.switches;
  // A fault names its argument as the log shows text: a line break in it would start a line of its own.
  auto fault = [&parse](const std::string& text) {
    if (parse.error.empty()) parse.error = PrintableText(text);
  };
  // A switch given twice must say the same both times: which of two destinations or logs was meant
  // cannot be guessed.
  const auto same = [](const std::string& a, const std::string& b) { return Upper(a) == Upper(b); };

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
      std::optional<std::string>& slot = name == "DIR" ? s.dir : s.log;
      if (value.empty()) {
        fault("Switch needs a value: " + arg);
      } else if (slot && !same(*slot, value)) {
        fault("Switch given twice with different values: " + arg);
      } else {
        slot = value;
      }
    } else if (name == "TASKS") {
      // "/TASKS=" is a list of no tasks; a bare "/TASKS" more likely lost its list than meant that.
      if (!hasValue) {
        fault("Switch needs a value: " + arg);
        continue;
      }
      std::string unknown;
      const unsigned tasks = TaskList(value, &unknown);
      if (!unknown.empty()) fault("Unknown task \"" + unknown + "\": " + arg);
      if (s.tasks && *s.tasks != tasks) {
        fault("Switch given twice with different values: " + arg);
      } else {
        s.tasks = tasks;
      }
    } else {
      fault("Unknown switch: " + arg);
    }
  }
  // An uninstall neither updates nor carries out tasks: such a command line was meant otherwise.
  if (s.uninstall && s.update) fault("/UPDATE and /UNINSTALL cannot be given together");
  if (s.uninstall && s.tasks) fault("/TASKS and /UNINSTALL cannot be given together");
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
         "/?, /HELP\tShow this help; with /SILENT or /VERYSILENT no box: the help goes to the /LOG file.\n"
         "\n"
         "Exit codes:\n"
         "0\tDone.\n"
         "1603\tThe run failed.\n"
         "87\tBad command line in a silent start.\n"
         "1618\tAnother setup is already running.\n"
         "1602\tThe user chose not to uninstall.\n";
}

}  // namespace core
