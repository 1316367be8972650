// A cell's attribute byte: blink in bit 7, the background in bits 6 to 4, the foreground in bits
// 3 to 0; a foreground from 16 on blinks, and a background keeps its low three bits.
#include "screen/text_attribute.h"

#include <gtest/gtest.h>

namespace tarvelo {
namespace {

TEST(TextAttribute, PacksBlinkBackgroundAndForeground) {
  const struct {
    int foreground, background;
    TextAttribute attribute;
  } cases[] = {
      {0, 0, 0x00},  {15, 7, 0x7F}, {14, 1, 0x1E}, {16, 1, 0x90},
      {31, 7, 0xFF}, {7, 9, 0x17},  {23, 0, 0x87}, {15, 8, 0x0F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(attributeFor(c.foreground, c.background), c.attribute)
        << c.foreground << " on " << c.background;
  }
  for (int attribute = 0; attribute < 256; ++attribute) {
    const auto packed = static_cast<TextAttribute>(attribute);
    EXPECT_EQ(foregroundOf(packed), attribute % 16);
    EXPECT_EQ(backgroundOf(packed), (attribute / 16) % 8);
    EXPECT_EQ(blinks(packed), attribute >= 128);
    EXPECT_EQ(attributeFor(foregroundOf(packed) + (blinks(packed) ? 16 : 0), backgroundOf(packed)),
              packed);
  }
}

}  // namespace
}  // namespace tarvelo
