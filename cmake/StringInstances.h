// Included ahead of every C++ file of the Windows builds: std::string's code where it is used.
//
// libstdc++ declares its instantiations of std::string and std::wstring extern, so that a program links
// the library's own copies: each is one object file, and using any member takes all of it (33 KB for
// std::string and 35 KB for std::wstring in setup.exe). With _GLIBCXX_EXTERN_TEMPLATE at -1 (the value the
// library's own debug mode uses, without its checks) the members are instantiated where they are used, and
// the linker keeps only those. The other templates stay declared extern as before. The compiler and its
// library are fixed by the toolchain files (GCC 12); the setting is looked at again with another.
#pragma once

#include <bits/c++config.h>
#undef _GLIBCXX_EXTERN_TEMPLATE
#define _GLIBCXX_EXTERN_TEMPLATE -1
