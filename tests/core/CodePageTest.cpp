// The code pages a manifest is written in, to and from the UTF-8 names of the system that makes it.
#include "core/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, NamesGoBothWaysAndWhatACodePageCannotHoldIsRefused) {
  const struct {
    const char* utf8;
    unsigned codePage;
    const char* bytes;  // nullptr: refused
  } cases[] = {
      {"plain.txt", 1252, "plain.txt"},
      {"caf\xC3\xA9.txt", 1252, "caf\xE9.txt"},
      {"\xE2\x82\xAC", 1252, "\x80"},                                  // the euro sign
      {"caf\xC3\xA9.txt", 1250, "caf\xE9.txt"},
      {"\xC5\x81\xC3\xB3\x64\xC5\xBA", 1250, "\xA3\xF3\x64\x9F"},     // "Łódź"
      {"\xD0\xBF\xD0\xBE\xD0\xBC\xD0\xBE\xD1\x89\xD1\x8C", 1251, "\xEF\xEE\xEC\xEE\xF9\xFC"},  // "помощь"
      {"\xD0\x81", 1251, "\xA8"},                                      // "Ё"
      {"\xD0\xBF", 1252, nullptr},                                     // Cyrillic in Western
      {"caf\xC3\xA9", 1251, nullptr},
      {"\xE6\x97\xA5", 1252, nullptr},                                 // a CJK character
      {"bad\xC3", 1252, nullptr},                                      // cut UTF-8
      {"\xC0\xAF", 1252, nullptr},                                     // an overlong '/'
      {"\xED\xA0\x80", 1252, nullptr},                                 // a surrogate
  };
  for (const auto& c : cases) {
    const auto bytes = core::FromUtf8(c.utf8, c.codePage);
    if (!c.bytes) {
      EXPECT_FALSE(bytes.has_value()) << c.utf8 << " in " << c.codePage;
      continue;
    }
    ASSERT_TRUE(bytes.has_value()) << c.utf8 << " in " << c.codePage;
    EXPECT_EQ(*bytes, c.bytes) << c.utf8;
    EXPECT_EQ(core::ToUtf8(*bytes, c.codePage), c.utf8) << "back again";
  }
  EXPECT_EQ(core::ToUtf8("caf\xC3\xA9", 1252), "caf\xC3\x83\xC2\xA9") << "UTF-8 bytes read as code page 1252";
  EXPECT_EQ(core::ToUtf8("\x81", 1252), "\xEF\xBF\xBD") << "an undefined byte";
  EXPECT_TRUE(core::IsKnownCodePage(1251));
  EXPECT_FALSE(core::IsKnownCodePage(437));
  EXPECT_FALSE(core::FromUtf8("x", 437).has_value());
}

}  // namespace
