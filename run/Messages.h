// What a run says to the person at the machine: what would be a message box, and its questions.
#pragma once

#include <string>

namespace run {

// The program's start hands one out: it records every text in the log file, and shows it in a box only
// while someone is at the machine to close it. The window, the dialog and a run session speak through it.
class Messages {
 public:
  virtual ~Messages() = default;
  // An error, a warning or a notice, in the words a message box shows.
  virtual void Show(const std::string& text) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool Ask(const std::string& question) = 0;
};

}  // namespace run
