// Run-length coded 8-bit pictures (the bitmap format's BI_RLE8), as setup.exe's pictures are stored.
#pragma once

#include <cstddef>
#include <cstdint>

namespace core {

// Decodes BI_RLE8 data into an 8-bit picture of width x height pixels laid out as a bitmap's are: rows
// from the bottom up, each (width + 3) / 4 * 4 bytes long. Pixels the data skips (an early end of line,
// a move) are 0. False when the data would write outside the picture or ends without its end mark; the
// pixels then hold what was decoded until there.
bool DecodeRle8(const std::uint8_t* data, std::size_t size, int width, int height, std::uint8_t* pixels);

}  // namespace core
