// Hexadecimal digits for numbers and bytes.
#include "core/Hex.h"

#include <gtest/gtest.h>

namespace {

// HexNumber writes upper-case digits and fills with zeros up to a least width, so 7 with width 2
// gives "07"; HexBytes writes two lower-case digits a byte.
TEST(Hex, NumbersAndBytes) {
  EXPECT_EQ(core::HexNumber(0), "0");
  EXPECT_EQ(core::HexNumber(0x1F, 2), "1F");
  EXPECT_EQ(core::HexNumber(7, 2), "07");
  EXPECT_EQ(core::HexNumber(0xABCD), "ABCD");
  EXPECT_EQ(core::HexNumber(2, 8), "00000002");
  EXPECT_EQ(core::HexNumber(0xFFFFFFFFFFFFFFFFull), "FFFFFFFFFFFFFFFF");
  const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
  EXPECT_EQ(core::HexBytes(bytes, sizeof bytes), "000fa5ff");
  EXPECT_EQ(core::HexBytes(bytes, 0), "");
}

}  // namespace
