// The single-byte ANSI code pages a manifest can be written in, for the tools that make one on a system
// whose names are UTF-8: setup.ini holds names in the code page the installer reads it in.
#pragma once

#include <optional>
#include <string>

namespace core {

// The code pages the tools can write: 1250 (Central European), 1251 (Cyrillic), 1252 (Western).
inline constexpr unsigned kDefaultCodePage = 1252;
bool IsKnownCodePage(unsigned codePage);

// The UTF-8 text in the code page; nullopt when it is not UTF-8 or the code page has no byte for one of
// its characters. ASCII stays as it is.
std::optional<std::string> FromUtf8(const std::string& utf8, unsigned codePage);

// The code page's bytes as UTF-8; a byte the code page leaves undefined becomes U+FFFD.
std::string ToUtf8(const std::string& bytes, unsigned codePage);

}  // namespace core
