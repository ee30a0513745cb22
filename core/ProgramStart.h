// How the installed program is started after a run: by the installer itself, or by the desktop shell.
#pragma once

namespace core {

// The kind of the installer's access token, as the system reports it; Unknown when it cannot be read.
// Full is the elevated half of an administrator's split token, Limited the other half; Default is a token
// that was never split (no UAC, a standard user, the system account).
enum class Elevation { Unknown, Default, Full, Limited };

enum class StartRoute { Direct, DesktopShell };

// A program started by an elevated installer would run elevated too: no drag and drop from Explorer, no
// mapped drives, settings in the wrong profile. Only the elevated half of a split token has a signed-in
// user's normal token to go back to, and only a running shell desktop can start a program with it.
StartRoute ChooseStartRoute(Elevation elevation, bool shellDesktopRunning);

}  // namespace core
