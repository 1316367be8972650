// Colours by what the terminal has: the palette entry nearest a colour, and the SGR parameters
// each path writes for a change of attribute.
#include "terminal_codec/colour_rendition.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "unit/colour_path_name.h"

namespace tarvelo {
namespace {

TEST(ColourPath, NearestPaletteEntryBySquaredDistance) {
  struct Case {
    Rgb colour;
    int entry;
  };
  // For brown, #AF5F00 is 5, 10 and 0 away, a squared distance of 125. For 0xAA grey, the ramp's
  // 0xA8 gives 3 * 4 = 12 and the cube's 0xAF gives 3 * 25 = 75, so the ramp wins. White is 231,
  // not 15: no expected entry is below 16, where terminals often let users redefine the colours.
  const Case cases[] = {
      {{0xAA, 0x55, 0x00}, 130},  // CGA brown: #AF5F00
      {{0xAF, 0x5F, 0x00}, 130},  // an entry is its own nearest
      {{0x00, 0x00, 0x00}, 16},   // black from the cube, not entry 0
      {{0xFF, 0xFF, 0xFF}, 231},
      {{0xAA, 0xAA, 0xAA}, 248},  // a grey nearer the grey ramp (#A8A8A8) than the cube (#AFAFAF)
      {{0x55, 0x55, 0x55}, 240},  // #585858
      {{0x08, 0x08, 0x08}, 232},
      {{0xEE, 0xEE, 0xEE}, 255},
      {{0x00, 0x00, 0xAA}, 19},   // #0000AF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestXtermPaletteEntry(c.colour), c.entry)
        << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
  }
  // Cube entries are 16 + 36 * red + 6 * green + blue, each level 0 to 5. This one is 130: red
  // level 3 is 0xAF, green level 1 is 0x5F, blue level 0 is 0.
  EXPECT_EQ(xtermPaletteRgb(16 + 36 * 3 + 6 * 1), (Rgb{0xAF, 0x5F, 0x00}));
  EXPECT_EQ(xtermPaletteRgb(232), (Rgb{8, 8, 8}));
  // The grey ramp climbs by 10 from 8 at entry 232, so its last entry is 8 + 10 * 23 = 238.
  EXPECT_EQ(xtermPaletteRgb(255), (Rgb{238, 238, 238}));
}

// The page's sixteen-colour palette puts each CGA colour in the slot of the ANSI colour of the
// same name: CGA counts blue, green, red in its low bits, ANSI red, green, blue.
TEST(ColourPath, EachCgaColourHasTheAnsiNumberOfItsName) {
  // black, blue, green, cyan, red, magenta, brown (ANSI yellow), light grey; then the bright ones
  const int ansiByCga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(ansiColourOf(colour), ansiByCga[colour]) << "CGA colour " << colour;
  }
}

TEST(ColourPath, EachPathWritesOnlyWhatChanges) {
  struct Case {
    ColourPath path;
    // Empty when the pen's state is unknown. The expected parameters then start with 0, a reset,
    // and state what differs from plain.
    std::optional<TextAttribute> from;
    TextAttribute to;
    std::string parameters;
  };
  const auto unknown = std::nullopt;
  // The low four bits of an attribute are the foreground, the next three the background and the
  // top bit blink. From 0x17 to 0x92 the background stays 1, so only green (32) and blink (5) are
  // written. CGA and SGR number colours differently: CGA brown, 6, is SGR 43 as a background.
  const Case cases[] = {
      {ColourPath::Sixteen, unknown, 0x67, "0;37;43"},
      {ColourPath::Sixteen, 0x17, 0x1E, "93"},
      {ColourPath::Sixteen, 0x17, 0x92, "32;5"},
      {ColourPath::Palette256, unknown, 0x67, "0;38;5;248;48;5;130"},
      {ColourPath::Palette256, 0x17, 0x14, "38;5;124"},
      {ColourPath::Palette256, 0x92, 0x17, "38;5;248;25"},
      {ColourPath::TrueColour, 0x17, 0x57, "48;2;170;0;170"},
      {ColourPath::TrueColour, unknown, 0x17, "0;38;2;170;170;170;48;2;0;0;170"},
      // No colour: the bars reversed, coloured text bold, blink kept, the rest plain.
      {ColourPath::Monochrome, unknown, 0x17, "0"},
      {ColourPath::Monochrome, unknown, 0x67, "0;7"},
      {ColourPath::Monochrome, unknown, 0x92, "0;1;5"},
      {ColourPath::Monochrome, 0x17, 0x57, "7"},
      {ColourPath::Monochrome, 0x57, 0x17, "27"},
      {ColourPath::Monochrome, 0x17, 0x14, "1"},
      {ColourPath::Monochrome, 0x1E, 0x17, "22"},
      {ColourPath::Monochrome, 0x17, 0x07, ""},  // blue and black look alike
      {ColourPath::Monochrome, 0x57, 0x67, ""},  // magenta and brown bars too
  };
  for (const Case& c : cases) {
    // The whole string is compared, so a redundant parameter or a changed order fails too. An
    // empty string means nothing needs writing.
    EXPECT_EQ(penChange(c.from, c.to, c.path), c.parameters)
        << nameOf(c.path) << " from " << (c.from ? std::to_string(*c.from) : "unknown") << " to "
        << int{c.to};
  }
}

// Erasing fills cells with a background colour but carries neither reverse video nor blink. Brown
// 0x67 is therefore erasable with 256 colours but not without colour, where the bar is drawn
// reversed; 0x97 has the blink bit set.
TEST(ColourPath, BlanksInReverseVideoOrBlinkingAreNotErased) {
  EXPECT_TRUE(erasableBlank(0x17, ColourPath::Monochrome));
  EXPECT_TRUE(erasableBlank(0x67, ColourPath::Palette256));
  EXPECT_FALSE(erasableBlank(0x67, ColourPath::Monochrome));
  EXPECT_FALSE(erasableBlank(0x97, ColourPath::Sixteen));
}

}  // namespace
}  // namespace tarvelo
