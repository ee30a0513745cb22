// How the standard library raises its own errors in setup.exe: as the program's own error type.
//
// The library throws through these helpers (a string asked to grow past its limit, a failed allocation,
// an empty std::function called). Its own versions build std::length_error and its kin, which keep their
// text in the library's older copy-on-write string: that brings a whole second string implementation, the
// library's printf and std::random_device with it, about 50 KB of a program meant to stay under 400 KB.
// These give the same errors as core::Error (or the library's small classes without text), which the
// top-level handler shows like any other. None of them happens in a run that works as intended.
#include <functional>
#include <new>

#include "core/Error.h"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char* what) { throw core::Error(what); }
void __throw_logic_error(const char* what) { throw core::Error(what); }
// The message without the values its format would put in: none of them means anything to a person.
void __throw_out_of_range_fmt(const char* format, ...) { throw core::Error(format); }

}  // namespace std
