// Hexadecimal digits, written in one place: numbers in upper case (error codes, a log's escapes, temporary
// names) and bytes in lower case (digests, as sha256sum writes them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

// The number in upper-case hexadecimal, with at least minDigits digits (leading zeros).
std::string HexNumber(std::uint64_t value, std::size_t minDigits = 1);

// Two lower-case digits per byte, in order.
std::string HexBytes(const std::uint8_t* bytes, std::size_t size);

}  // namespace core
