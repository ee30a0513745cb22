// Read-only access to registry keys; the installer never writes the registry.
#pragma once

#include <windows.h>

#include <string>

#include "platform/Handles.h"

namespace platform {

class RegistryReader {
 public:
  // Opens root\path for reading, never creating it. A leading backslash means "from the root of the hive",
  // which is what the path already means here, so it is dropped. Returns false when the key cannot be
  // opened; the reader then holds no key.
  // view: 0 for the key as this program is shown it; KEY_WOW64_64KEY for the machine's own key also where
  // 64-bit Windows shows a 32-bit program (this one, as it ships) a copy of it (WoW64's Wow6432Node below
  // HKEY_LOCAL_MACHINE\Software). Keys that WoW64 shares, and 32-bit Windows, ignore the view.
  bool OpenKeyReadOnly(HKEY root, const std::string& path, REGSAM view = 0);

  // The string value `name` of the open key, as stored: an expandable value (REG_EXPAND_SZ) keeps its
  // %variables%. A missing value, a value that is not a string, or no open key reads as empty text.
  std::string ReadString(const std::string& name) const;

  // ReadString with an expandable value's environment strings expanded, as the system's RegGetValue gives
  // it (the shell's folder values are stored so, "%USERPROFILE%\Desktop").
  std::string ReadExpandedString(const std::string& name) const;

  void CloseKey() { key_.Reset(); }

 private:
  std::string ReadValue(const std::string& name, bool expand) const;

  RegKeyHandle key_;
};

}  // namespace platform
