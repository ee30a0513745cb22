// How the installed program is started after a run: by the installer itself, or by the desktop shell.
#include "core/ProgramStart.h"

namespace core {

StartRoute ChooseStartRoute(Elevation elevation, bool shellDesktopRunning) {
  return elevation == Elevation::Full && shellDesktopRunning ? StartRoute::DesktopShell : StartRoute::Direct;
}

}  // namespace core
