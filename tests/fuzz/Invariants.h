// The promises each parser of outside input keeps on any input, checked by its fuzz target and by the unit
// tests that feed the same checks hand-made inputs.
#pragma once

#include <string>

namespace fuzz {

// Each returns "" when the parser kept every promise on this input, else the first promise it broke.

// setup.sha256 (core::ChecksumFile::Parse): every line is an entry or a problem; an entry's digest is 64
// lower-case hex digits and its path a relative path that stays inside the folder; what it accepts,
// written out again, reads back the same; each entry is found under either separator and in any case.
std::string ChecksumFileBreaks(const std::string& text);

// The command line (core::SplitCommandLine, then core::ParseSwitches): arguments hold no quote and come
// back the same from a line that quotes each; a fault is printable; switches parsed without a fault come
// back the same from a command line written from them, and in any order.
std::string CommandLineBreaks(const std::string& line);

// The destination text (core::CheckDestination): an accepted path is a full path that holds no "."
// or ".." folder (nor a server or share of dots), no character a folder name cannot hold and no empty
// name, ends with one backslash and reads back the same (with or without its backslash, with blanks
// around it); its root and length checks agree with it; a refused text keeps its trimmed text.
std::string DestinationBreaks(const std::string& typed);

// The rules above for one value the parser accepted, so that a test can show each sees what it looks for.
std::string AcceptedChecksumPathFault(const std::string& path);  // an entry's path
std::string AcceptedDestinationFault(const std::string& path);   // the Path() of an accepted destination

// For the fuzz targets: prints what broke, naming the target, and aborts (libFuzzer keeps the input).
void Require(const std::string& broken, const char* target);

}  // namespace fuzz
