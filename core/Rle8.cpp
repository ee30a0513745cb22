// The decoder of run-length coded 8-bit pictures (BI_RLE8): runs, pixels given as they are, ends of line, moves.
#include "core/Rle8.h"

#include <cstring>

namespace core {

bool DecodeRle8(const std::uint8_t* data, std::size_t size, int width, int height, std::uint8_t* pixels) {
  if (width <= 0 || height <= 0) return false;
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  std::memset(pixels, 0, stride * static_cast<std::size_t>(height));
  int x = 0, y = 0;  // y counts rows from the bottom, as they are stored
  std::size_t at = 0;
  // Room for n more pixels on the current row.
  const auto fits = [&](int n) { return y < height && n <= width - x; };
  while (size - at >= 2) {
    const int first = data[at], second = data[at + 1];
    at += 2;
    if (first != 0) {  // a run: first pixels of the colour second
      if (!fits(first)) return false;
      std::memset(pixels + static_cast<std::size_t>(y) * stride + x, second, first);
      x += first;
    } else if (second == 0) {  // end of line
      x = 0;
      ++y;
    } else if (second == 1) {  // end of the picture
      return true;
    } else if (second == 2) {  // a move right and up
      if (size - at < 2) return false;
      x += data[at];
      y += data[at + 1];
      at += 2;
      if (x > width || y > height) return false;
    } else {  // second pixels as they are, padded to an even count of bytes
      if (!fits(second) || size - at < static_cast<std::size_t>(second)) return false;
      std::memcpy(pixels + static_cast<std::size_t>(y) * stride + x, data + at, second);
      x += second;
      at += static_cast<std::size_t>(second) + (second & 1);
      if (at > size) return false;
    }
  }
  return false;
}

}  // namespace core
