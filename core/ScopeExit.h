// Runs a piece of clean-up when the scope that declared it is left, however it is left.
#pragma once

#include <utility>

namespace core {

// Declared where the state it restores is changed, so that an exception cannot skip the restore:
//   applying_ = true;
//   const ScopeExit reset([this] { applying_ = false; });
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F onExit) : onExit_(std::move(onExit)) {}
  ~ScopeExit() { onExit_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F onExit_;
};

}  // namespace core
