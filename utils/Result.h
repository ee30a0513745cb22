// How the operating-system utilities report an operation's failure: by the system's error code, one way.
#pragma once

#include <windows.h>

#include <utility>

namespace utils {

// The outcome of an operation: ERROR_SUCCESS when it succeeded, else the system's error code of the
// failure (a code for SysErrorText). True when it succeeded.
struct [[nodiscard]] SysResult {
  DWORD code = ERROR_SUCCESS;

  bool Ok() const { return code == ERROR_SUCCESS; }
  explicit operator bool() const { return Ok(); }
};

// An operation that gives a value (a text, an outcome) with its code. Each function says what value
// holds when the code tells of a failure.
template <typename T>
struct [[nodiscard]] SysValue : SysResult {
  T value{};
};

// The result of a failure with the system's code. A failure must never read as success: should the system
// have left no code (it promises one), "Unspecified error" stands in for it.
inline SysResult SysFailure(DWORD code) {
  return SysResult{code != ERROR_SUCCESS ? code : static_cast<DWORD>(E_FAIL)};
}

// The same carrying the value a failed operation leaves.
template <typename T>
SysValue<T> SysFailure(DWORD code, T value) {
  SysValue<T> result;
  result.code = SysFailure(code).code;
  result.value = std::move(value);
  return result;
}

// A success carrying its value.
template <typename T>
SysValue<T> SysSuccess(T value) {
  SysValue<T> result;
  result.value = std::move(value);
  return result;
}

}  // namespace utils
