// What a start of setup.exe is to do, from its command line.
#include "core/StartPlan.h"

#include "core/PathText.h"

namespace core {

StartPlan PlanStart(const std::vector<std::string>& args) {
  const SwitchParse parse = ParseSwitches(args);
  StartPlan plan;
  plan.switches = parse.switches;
  plan.commandLineError = parse.error;
  plan.keepOpen = IsTestSwitch(args);
  // No box in an unattended start, from the first moment: nobody would close it.
  plan.quiet = parse.switches.Unattended();
  if (parse.switches.uninstall) {
    plan.mode = RunMode::Uninstall;
  } else if (parse.switches.update) {
    plan.mode = RunMode::Update;
  }
  // A help box waits for a person: an unattended start has none to close it (its help goes to the log).
  if (parse.switches.help && !parse.switches.Unattended()) {
    plan.kind = StartKind::HelpBox;
  } else if (parse.switches.Unattended() || parse.switches.uninstall) {
    plan.kind = StartKind::CommandLine;
  } else {
    plan.kind = StartKind::Window;
    plan.mode = RunMode::Install;
  }
  return plan;
}

}  // namespace core
