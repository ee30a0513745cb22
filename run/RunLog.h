// The log file of a start (/LOG=file): header lines, every log line of the runs, messages, the exit code.
#pragma once

#include <windows.h>

#include <string>

#include "platform/Handles.h"
#include "run/PathGuards.h"
#include "run/RunSink.h"
#include "utils/Result.h"

namespace run {

// Writes each line to the file as soon as it is complete (an item's action even before its outcome), with
// no buffering of its own: a run that is killed still leaves everything up to the item it was at. Lines
// end in CR LF. Without an open file every call does nothing, so a client need not ask.
class RunLog : public LineSink {
 public:
  // Opens the file as run::OpenLogFile does (never through a link, never a file with another name or one
  // of the installer's own), made when missing and emptied when accepted. The result holds the system's
  // code when it cannot be opened; *problem (when given) why it is refused, the file then left as it was.
  utils::SysResult Open(const std::string& path, const LogFileRules& rules = LogFileRules(),
                        std::string* problem = nullptr);
  bool IsOpen() const { return file_.Valid(); }

  // The header: "Date:" (when the file was opened), "Setup:", "Destination:", "Mode:" and "Command line:"
  // lines, written in front of the first line that reaches the file. SetRun gives the destination and the
  // mode ("Install", "Update", "Uninstall") of the run about to start: in the header while it is not yet
  // written, else as two lines of their own (a second run of the same window).
  void SetHeader(const std::string& setupPath, const std::string& commandLine);
  void SetRun(const std::string& destination, const std::string& mode);

  // A line of its own, or a message that would have been a box. A text of several
  // lines (a box's text breaks at CR or LF) becomes several lines; empty ones are left out.
  void Line(const std::string& text);
  // The last line, "Exit code: N"; the file is closed.
  void Close(int exitCode);

  // The run's lines as the window's log shows them (LineSink makes them).
  void ProgressMax(int) override {}
  void Progress(int) override {}
  void LetMessagesThrough() override {}

 private:
  void LineBegins(const std::string& text) override;
  void LineGoesOn(const std::string& text) override;
  void LineEnds() override;
  void Write(const std::string& bytes);
  void WriteHeaderOnce();

  platform::FileHandle file_;
  bool headerDue_ = false;
  std::string date_, setup_, destination_, mode_, commandLine_;
};

// "2026-12-15 15:57:01", the local time now: the log's first header line.
std::string LocalTimeText();

}  // namespace run
