#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace tarvelo {
namespace {

TEST(CodePage437, GlyphsOfTheCodesThatMatter) {
  const std::pair<std::uint8_t, char32_t> glyphs[] = {
      {0x01, U'☺'}, {0x02, U'☻'}, {0x7F, U'⌂'}, {0xB0, U'░'}, {0xDB, U'█'},
      {0xE1, U'ß'}, {0xFE, U'■'}, {0x82, U'é'}, {0xAB, U'½'}, {0x1B, U'←'},
      {0x0D, U'♪'}, {0xC4, U'─'}, {0xFB, U'√'}, {'A', U'A'},  {' ', U' '},
  };
  for (const auto& [code, glyph] : glyphs) {
    EXPECT_EQ(cp437ToUnicode(code), glyph) << "code " << int{code};
  }
}

// The code page as its charts show it, 16 codes a row; code 0 is shown as a blank, 255 is the
// no-break space.
TEST(CodePage437, EveryCodeShowsTheGlyphOfTheCodePageChart) {
  const std::u32string chart[16] = {
      U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼", U" !\"#$%&'()*+,-./", U"0123456789:;<=>?",
      U"@ABCDEFGHIJKLMNO", U"PQRSTUVWXYZ[\\]^_", U"`abcdefghijklmno", U"pqrstuvwxyz{|}~⌂",
      U"ÇüéâäàåçêëèïîìÄÅ", U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", U"áíóúñÑªº¿⌐¬½¼¡«»", U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
      U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧", U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", U"αßΓπΣσµτΦΘΩδ∞φε∩", U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
  };
  for (unsigned code = 0; code < 256; ++code) {
    const char32_t glyph = chart[code / 16].at(code % 16);
    EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(code)), glyph) << "code " << code;
  }
}

TEST(CodePage437, EveryCodeHasItsOwnPrintableGlyph) {
  std::set<char32_t> seen;
  for (unsigned code = 1; code < 256; ++code) {
    const char32_t glyph = cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << "code " << code;
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
    EXPECT_EQ(cp437FromUnicode(glyph), static_cast<std::uint8_t>(code));
  }
  EXPECT_EQ(cp437FromUnicode(U'€'), std::nullopt);
  // Code 0 shows as a blank but no character stands for it: U+0000 and U+0001 are in no cell.
  EXPECT_EQ(cp437FromUnicode(U'\0'), std::nullopt);
  EXPECT_EQ(cp437FromUnicode(U'\x01'), std::nullopt);
  EXPECT_EQ(cp437FromUnicode(U' '), std::uint8_t{' '});
}

TEST(CodePage437, Utf8Encoding) {
  std::string out;
  for (char32_t c : {U'A', U'é', U'☺', U'\U0001F600'}) appendUtf8(out, c);
  EXPECT_EQ(out, "A\xC3\xA9\xE2\x98\xBA\xF0\x9F\x98\x80");
  // The first and last character of each length.
  const std::pair<char32_t, const char*> edges[] = {
      {U'\u007F', "\x7F"},
      {U'\u0080', "\xC2\x80"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [character, bytes] : edges) {
    std::string encoded;
    appendUtf8(encoded, character);
    EXPECT_EQ(encoded, bytes) << "U+" << std::hex << static_cast<std::uint32_t>(character);
  }
}

}  // namespace
}  // namespace tarvelo
