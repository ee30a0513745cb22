// The running program file, as the system names it.
#pragma once

#include <string>

namespace platform {

// The running program file's full path, however long it is; empty when the system does not tell.
std::string ModuleFileName();

}  // namespace platform
