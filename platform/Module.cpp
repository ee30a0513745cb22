// The running program file, as the system names it.
#include "platform/Module.h"

#include <windows.h>

namespace platform {

std::string ModuleFileName() {
  // A path may be longer than MAX_PATH: grow until the name fits.
  std::string name(MAX_PATH, '\0');
  for (;;) {
    const DWORD got = ::GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (got == 0) return {};
    if (got < name.size()) {
      name.resize(got);
      return name;
    }
    if (name.size() >= 32768) return {};
    name.resize(name.size() * 2);
  }
}

}  // namespace platform
