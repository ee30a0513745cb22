// libFuzzer target for the destination text (core::Destination::FromText): Invariants.h's promises on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/Invariants.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Require(fuzz::DestinationBreaks(std::string(reinterpret_cast<const char*>(data), size)), "destination_fuzz");
  return 0;
}
