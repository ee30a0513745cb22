// The log file of a start (/LOG=file): header lines, every log line of the runs, messages, the exit code.
#include "run/RunLog.h"

#include "core/PathText.h"

namespace run {

utils::SysResult RunLog::Open(const std::string& path, const LogFileRules& rules, std::string* problem) {
  OpenedLog opened = OpenLogFile(path, rules);
  if (problem) *problem = opened.problem;
  file_ = std::move(opened.file);
  date_ = LocalTimeText();
  return opened.result;
}

// The header's values come from outside (the command line, the program's own path): a line break in
// one would write a line of its own, such as a false "Exit code: 0", so control characters show as '?'.
void RunLog::SetHeader(const std::string& setupPath, const std::string& commandLine) {
  setup_ = core::PrintableText(setupPath);
  commandLine_ = core::PrintableText(commandLine);
  headerDue_ = true;
}

void RunLog::SetRun(const std::string& destination, const std::string& mode) {
  if (headerDue_) {
    destination_ = core::PrintableText(destination);
    mode_ = core::PrintableText(mode);
    return;
  }
  Line("Destination: " + core::PrintableText(destination));
  Line("Mode: " + core::PrintableText(mode));
}

void RunLog::WriteHeaderOnce() {
  if (!headerDue_) return;
  headerDue_ = false;
  for (const std::string& line : {"Date: " + date_, "Setup: " + setup_, "Destination: " + destination_,
                                  "Mode: " + mode_, "Command line: " + commandLine_}) {
    Write(line + "\r\n");
  }
}

void RunLog::Write(const std::string& bytes) {
  if (!file_ || bytes.empty()) return;
  // Straight to the system, which keeps it when this process is killed. A failed write (disk full) is
  // not worth stopping an installation for: the window and the exit code still tell.
  DWORD written = 0;
  ::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void RunLog::Line(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) FreeLine(text.substr(start, end - start));
    start = end + 1;
  }
}

// An item's action reaches the file at once, before its outcome: a run that is killed still shows where.
void RunLog::LineBegins(const std::string& text) {
  WriteHeaderOnce();
  Write(text);
}

void RunLog::LineGoesOn(const std::string& text) { Write(text); }

void RunLog::LineEnds() { Write("\r\n"); }

void RunLog::Close(int exitCode) {
  Line("Exit code: " + std::to_string(exitCode));
  file_.Reset();
}

std::string LocalTimeText() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  // Spelt out rather than formatted: the runtime's printf would bring its whole float formatting along.
  const auto digits = [](unsigned value, std::size_t width) {
    std::string text(width, '0');
    for (std::size_t i = width; i-- > 0; value /= 10) text[i] = static_cast<char>('0' + value % 10);
    return text;
  };
  return digits(now.wYear, 4) + "-" + digits(now.wMonth, 2) + "-" + digits(now.wDay, 2) + " " + digits(now.wHour, 2) +
         ":" + digits(now.wMinute, 2) + ":" + digits(now.wSecond, 2);
}

}  // namespace run
