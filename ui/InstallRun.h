// The install run: carries out setup.ini against the destination, one logged item at a time.
#pragma once

#include <string>

enum class SetupMode { Install = 0, Update = 1 };

// What the run does to its window. The main window implements it; tests drive the run with a fake.
class InstallView {
 public:
  virtual ~InstallView() = default;
  virtual void BeginRun() = 0;  // disable the destination and the buttons, show and clear the log
  virtual void EndRun() = 0;    // enable them again
  virtual std::string Destination() = 0;
  virtual void SetDestination(const std::string& text) = 0;
  virtual void AddLogLine(const std::string& line) = 0;
  virtual void AppendToLastLogLine(const std::string& text) = 0;
  virtual void SetProgressMax(int max) = 0;
  virtual void SetProgressPosition(int position) = 0;
  virtual void ProcessMessages() = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual void FocusLog() = 0;
};

// The warning after a run with copy errors; \r puts "See log" on a line of its own.
inline constexpr const char* kSetupErrorsWarning = "Warning : during setup was some errors !\rSee log";
inline constexpr const char* kEmptyDestinationMessage =
    "Please enter the destination path, for example C:\\Program Files\\Tarnwick.";
inline constexpr const char* kRelativeDestinationMessage =
    "The destination path must start with a drive (C:\\) or a network share (\\\\server\\share\\), for example "
    "C:\\Program Files\\Tarnwick.";

// Runs sourceDir + "setup.ini" against the view's destination (blanks around it ignored); returns true
// when every item succeeded and the manifest held as many file items as its count says. With an empty or
// relative destination nothing is touched and the result is false. A manifest that cannot be opened
// or read, or whose count is not a number, ends the run with InOutError / core::ManifestError after the
// controls are enabled again.
bool RunInstall(InstallView& view, const std::string& sourceDir, SetupMode mode);
