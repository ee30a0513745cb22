// The errors the program raises: a text, kept in the program's own string.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace core {

// The base of every error the program throws (and catches as std::exception). The standard library's
// error classes (std::runtime_error and its kin) keep their text in the library's older copy-on-write
// string, and using them links that whole second string implementation into the program (about a tenth
// of setup.exe); this one holds a std::string.
class Error : public std::exception {
 public:
  explicit Error(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace core
