// The BI_RLE8 decoder: each kind of code alone and mixed, rows laid out as a bitmap's (bottom up, padded to
// four bytes), data that would write outside the picture or ends without its end mark refused, and the
// committed pictures decoded whole.
#include "core/Rle8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
  bool ok;
  Bytes pixels;
};

Decoded Decode(const Bytes& data, int width, int height) {
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) / 4 * 4;
  Bytes pixels(stride * height, 0xEE);  // what the decoder does not write shows
  const bool ok = core::DecodeRle8(data.data(), data.size(), width, height, pixels.data());
  return {ok, pixels};
}

std::string Hex(const Bytes& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    const char* digits = "0123456789abcdef";
    if (!text.empty()) text += ' ';
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

TEST(Rle8, DecodesEachKindOfCode) {
  const struct {
    const char* name;
    Bytes data;
    int width, height;
    Bytes pixels;  // rows from the bottom, each padded to four bytes
  } cases[] = {
      {"a run", {3, 7, 0, 1}, 3, 1, {7, 7, 7, 0}},
      {"runs side by side", {1, 1, 2, 2, 1, 3, 0, 1}, 4, 1, {1, 2, 2, 3}},
      {"pixels as they are, odd count padded", {0, 3, 4, 5, 6, 0, 1, 9, 0, 1}, 4, 1, {4, 5, 6, 9}},
      {"pixels as they are, even count", {0, 4, 4, 5, 6, 8, 0, 1}, 4, 1, {4, 5, 6, 8}},
      {"end of line: the next row, the first from the bottom first", {2, 1, 0, 0, 2, 2, 0, 1}, 2, 2,
       {1, 1, 0, 0, 2, 2, 0, 0}},
      {"an early end of line leaves the rest 0", {1, 5, 0, 0, 1, 6, 0, 1}, 3, 2, {5, 0, 0, 0, 6, 0, 0, 0}},
      {"a move right and up", {1, 1, 0, 2, 1, 1, 1, 2, 0, 1}, 3, 2, {1, 0, 0, 0, 0, 0, 2, 0}},
      {"the end mark before the last row leaves it 0", {2, 3, 0, 1}, 2, 2, {3, 3, 0, 0, 0, 0, 0, 0}},
      {"a row five wide is padded to eight", {5, 4, 0, 0, 5, 8, 0, 1}, 5, 2, {4, 4, 4, 4, 4, 0, 0, 0, 8, 8, 8, 8, 8, 0, 0, 0}},
      {"what follows the end mark is not read", {1, 9, 0, 1, 200, 200}, 1, 1, {9, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.data, c.width, c.height);
    EXPECT_TRUE(d.ok) << c.name;
    EXPECT_EQ(Hex(d.pixels), Hex(c.pixels)) << c.name;
  }
}

TEST(Rle8, RefusesDataThatWritesOutsideOrHasNoEnd) {
  const struct {
    const char* name;
    Bytes data;
    int width, height;
  } cases[] = {
      {"a run past the row's end", {4, 1, 0, 1}, 3, 1},
      {"runs past the row's end together", {2, 1, 2, 1, 0, 1}, 3, 1},
      {"pixels as they are past the row's end", {0, 4, 1, 2, 3, 4, 0, 1}, 3, 1},
      {"a row above the top", {1, 1, 0, 0, 1, 1, 0, 1}, 1, 1},
      {"a move past the right edge", {0, 2, 4, 0, 0, 1}, 3, 1},
      {"a move above the top", {0, 2, 0, 2, 0, 1}, 1, 1},
      {"a move cut short", {0, 2, 1}, 3, 1},
      {"pixels as they are cut short", {0, 3, 1, 2}, 3, 1},
      {"the padding cut short", {0, 3, 1, 2, 3}, 3, 1},
      {"no end mark", {3, 1}, 3, 1},
      {"nothing", {}, 3, 1},
      {"an odd byte at the end", {3, 1, 0}, 3, 1},
      {"no picture", {0, 1}, 0, 0},
  };
  for (const auto& c : cases) {
    Bytes pixels(16, 0xEE);
    const bool ok = core::DecodeRle8(c.data.data(), c.data.size(), c.width, c.height, pixels.data());
    EXPECT_FALSE(ok) << c.name;
    for (std::size_t i = (static_cast<std::size_t>(c.width) + 3) / 4 * 4 * c.height; i < pixels.size(); ++i)
      ASSERT_EQ(pixels[i], 0xEE) << c.name << ": wrote outside the picture at " << i;
  }
}

#ifdef TARNWICK_RESOURCES_DIR
// The pictures setup.exe shows: a run-length coded bitmap file each, decoded whole, every row coded to its
// end (makeart.py codes every row in full).
TEST(Rle8, TheCommittedPicturesDecodeWhole) {
  for (const char* name : {"main.bmp", "dialog.bmp"}) {
    std::ifstream in(std::string(TARNWICK_RESOURCES_DIR) + "/" + name, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), 54u) << name;
    const auto u32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
    };
    const std::uint32_t offset = u32(10), width = u32(18), height = u32(22), compression = u32(30);
    EXPECT_EQ(compression, 1u) << name << " is not BI_RLE8";
    ASSERT_LT(offset, file.size()) << name;
    const Bytes data(file.begin() + offset, file.end());
    const std::size_t stride = (width + 3) / 4 * 4;
    Bytes pixels(stride * height);
    ASSERT_TRUE(core::DecodeRle8(data.data(), data.size(), static_cast<int>(width), static_cast<int>(height),
                                 pixels.data()))
        << name;
    // Each row is coded to its end and then ended: as many ends of line as rows but one, then the end mark.
    int lineEnds = 0, shortRows = 0;
    std::uint32_t x = 0;
    for (std::size_t at = 0; at + 1 < data.size();) {
      const std::uint8_t first = data[at], second = data[at + 1];
      if (first != 0) {
        x += first;
        at += 2;
      } else if (second == 0 || second == 1) {
        if (x != width) ++shortRows;
        x = 0;
        if (second == 1) {
          EXPECT_EQ(at + 2, data.size()) << name << ": bytes after the end mark";
          break;
        }
        ++lineEnds;
        at += 2;
      } else {
        ASSERT_NE(second, 2) << name << ": makeart.py writes no moves";
        x += second;
        at += 2 + second + (second & 1);
      }
    }
    EXPECT_EQ(shortRows, 0) << name;
    EXPECT_EQ(lineEnds, static_cast<int>(height) - 1) << name;
  }
}
#endif

}  // namespace
