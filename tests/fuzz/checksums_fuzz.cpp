// libFuzzer target for setup.sha256 (core::ChecksumFile::Parse): the promises of Invariants.h on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/Invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Require(fuzz::ChecksumFileBreaks(std::string(reinterpret_cast<const char*>(data), size)), "checksums_fuzz");
  return 0;
}
