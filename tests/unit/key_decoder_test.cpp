#include "terminal_codec/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelo {
namespace {

using E = ExtendedKey;

Key ch(std::uint8_t code) { return Key::character(code); }
Key named(E key) { return Key::named(key); }
Key fn(std::uint8_t number) { return Key::named(E::FunctionKey, number); }
Key modifiedFn(std::uint8_t number) { return Key::named(E::ModifiedFunctionKey, number); }
Key altLetter(char letter) { return Key::alt(E::AltLetter, static_cast<std::uint8_t>(letter)); }
Key altTopRow(char key) { return Key::alt(E::AltTopRow, static_cast<std::uint8_t>(key)); }

std::string describe(const Key& key) {
  switch (key.kind) {
    case KeyKind::Character: return "char " + std::to_string(key.code);
    case KeyKind::EndOfInput: return "end of input";
    case KeyKind::Extended: break;
  }
  return "extended " + std::to_string(static_cast<int>(key.extended)) + " f" +
         std::to_string(key.functionNumber) + " c" + std::to_string(key.code);
}

// Everything the decoder gives for the bytes, with a held partial expired at the end, as the
// terminal does after its short wait.
std::vector<Key> decodeAll(KeyDecoder& decoder, const std::vector<std::string>& reads) {
  std::vector<Key> keys;
  for (const auto& bytes : reads) {
    decoder.feed(bytes);
    while (auto key = decoder.nextKey()) keys.push_back(*key);
  }
  if (decoder.hasPartial()) decoder.expirePartial();
  while (auto key = decoder.nextKey()) keys.push_back(*key);
  return keys;
}

struct DecodeCase {
  std::string bytes;
  std::vector<Key> keys;
};

void expectDecodes(const std::vector<DecodeCase>& cases, std::uint8_t erase = 127) {
  for (const auto& c : cases) {
    KeyDecoder decoder(erase);
    const auto keys = decodeAll(decoder, {c.bytes});
    std::string bytes;
    for (char b : c.bytes)
      bytes += std::to_string(static_cast<unsigned char>(b)) + " ";
    ASSERT_EQ(keys.size(), c.keys.size()) << bytes;
    for (std::size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(keys[i], c.keys[i]) << bytes << ": got " << describe(keys[i]) << ", want "
                                    << describe(c.keys[i]);
    EXPECT_FALSE(decoder.hasPartial());
  }
}

TEST(KeyDecoder, XtermCursorAndEditingKeysWithModifiers) {
  expectDecodes({
      {"\x1B[A", {named(E::Up)}},
      {"\x1B[B", {named(E::Down)}},
      {"\x1B[C", {named(E::Right)}},
      {"\x1B[D", {named(E::Left)}},
      {"\x1B[H", {named(E::Home)}},
      {"\x1B[F", {named(E::End)}},
      {"\x1BOA", {named(E::Up)}},  // application cursor mode
      {"\x1BOH", {named(E::Home)}},
      {"\x1B[1;5C", {named(E::CtrlRight)}},
      {"\x1B[1;5D", {named(E::CtrlLeft)}},
      {"\x1B[1;5H", {named(E::CtrlHome)}},
      {"\x1B[1;5F", {named(E::CtrlEnd)}},
      {"\x1B[1;6D", {named(E::CtrlLeft)}},  // Ctrl+Shift
      {"\x1B[1;2C", {named(E::Right)}},     // Shift changes nothing on the cursor pad
      {"\x1B[1;3C", {named(E::Other)}},     // Alt
      {"\x1B[1;9C", {named(E::Other)}},     // Meta, as Alt
      {"\x1B[1;13D", {named(E::Other)}},    // Meta+Ctrl
      {"\x1B[1;5A", {named(E::Other)}},     // Ctrl+Up has no use
      {"\x1B[2~", {named(E::Insert)}},
      {"\x1B[3~", {named(E::Delete)}},
      {"\x1B[3;5~", {named(E::Other)}},
      {"\x1B[5~", {named(E::PageUp)}},
      {"\x1B[6~", {named(E::PageDown)}},
      {"\x1B[5;5~", {named(E::CtrlPageUp)}},
      {"\x1B[6;5~", {named(E::CtrlPageDown)}},
      {"\x1B[1~", {named(E::Home)}},  // VT220 Find / Select
      {"\x1B[4~", {named(E::End)}},
      {"\x1B[Z", {named(E::ShiftTab)}},
  });
}

TEST(KeyDecoder, FunctionKeysOfEachFamily) {
  expectDecodes({
      {"\x1BOP", {fn(1)}},
      {"\x1BOS", {fn(4)}},
      {"\x1B[1;2P", {modifiedFn(1)}},
      {"\x1B[1;5S", {modifiedFn(4)}},
      {"\x1B[11~", {fn(1)}},
      {"\x1B[14~", {fn(4)}},
      {"\x1B[15~", {fn(5)}},
      {"\x1B[17~", {fn(6)}},
      {"\x1B[18~", {fn(7)}},
      {"\x1B[19~", {fn(8)}},
      {"\x1B[20~", {fn(9)}},
      {"\x1B[21~", {fn(10)}},
      {"\x1B[23~", {fn(11)}},
      {"\x1B[24~", {fn(12)}},
      {"\x1B[15;2~", {modifiedFn(5)}},
      {"\x1B[24;3~", {modifiedFn(12)}},
      {"\x1B[[A", {fn(1)}},  // Linux console
      {"\x1B[[E", {fn(5)}},
      {"\x1B[25~", {modifiedFn(3)}},  // Shift+F3 on rxvt and the Linux console
      {"\x1B[26~", {modifiedFn(4)}},
      {"\x1B[28~", {modifiedFn(5)}},
      {"\x1B[29~", {modifiedFn(6)}},
      {"\x1B[31~", {modifiedFn(7)}},
      {"\x1B[34~", {modifiedFn(10)}},
      {"\x1BO2P", {modifiedFn(1)}},  // old xterm: modifier inside SS3
  });
}

// The numeric keypad in application mode types what its keys show, from its first key (*) to its
// last (9), Enter included.
TEST(KeyDecoder, ApplicationKeypadTypesItsCharacters) {
  expectDecodes({
      {"\x1BOj", {ch('*')}},
      {"\x1BOk", {ch('+')}},
      {"\x1BOm", {ch('-')}},
      {"\x1BOn", {ch('.')}},
      {"\x1BOo", {ch('/')}},
      {"\x1BOp", {ch('0')}},
      {"\x1BOy", {ch('9')}},
      {"\x1BOM", {ch(13)}},  // keypad Enter
      {"\x1BOX", {ch('=')}},
      {"\x1BOi", {named(E::Other)}},  // just before the keypad
      {"\x1BO5y", {ch('9')}},         // a modifier does not change what the keypad types
  });
}

TEST(KeyDecoder, RxvtModifierSuffixes) {
  expectDecodes({
      {"\x1B[7~", {named(E::Home)}},
      {"\x1B[8~", {named(E::End)}},
      {"\x1B[5^", {named(E::CtrlPageUp)}},
      {"\x1B[6^", {named(E::CtrlPageDown)}},
      {"\x1B[7^", {named(E::CtrlHome)}},
      {"\x1B[8^", {named(E::CtrlEnd)}},
      {"\x1B[7$x", {named(E::Home), ch('x')}},
      {"\x1B[8@", {named(E::CtrlEnd)}},
      {"\x1B[11^", {modifiedFn(1)}},
      {"\x1B[23$", {modifiedFn(11)}},
      {"\x1BOd", {named(E::CtrlLeft)}},
      {"\x1BOc", {named(E::CtrlRight)}},
      {"\x1BOa", {named(E::Other)}},
      {"\x1B[d", {named(E::Left)}},  // Shift+Left
      {"\x1B\x1B[D", {named(E::Other)}},     // Alt+Left, with Meta sending Escape
      {"\x1B\x1B[11~", {modifiedFn(1)}},    // Alt+F1
  });
}

// st with its keypad in normal mode sends editing functions for three keys. A bare CSI P is
// Delete; with a parameter it stays xterm's modified F1.
TEST(KeyDecoder, StEditingFunctions) {
  expectDecodes({
      {"\x1B[4h", {named(E::Insert)}},
      {"\x1B[P", {named(E::Delete)}},
      {"\x1B[J", {named(E::CtrlEnd)}},
      {"\x1B[1;2P", {modifiedFn(1)}},
      {"\x1B[2P", {modifiedFn(1)}},  // the older form with the modifier alone
      {"\x1B[4l", {named(E::Other)}},
      {"\x1B[?4h", {named(E::Other)}},
      {"\x1B[2J", {named(E::Other)}},
      {"\x1B[4h\x1B[P\x1B[J", {named(E::Insert), named(E::Delete), named(E::CtrlEnd)}},
  });
}

TEST(KeyDecoder, EscapeWithACharacterIsAltNeverText) {
  expectDecodes({
      {"\x1B" "a", {altLetter('A')}},
      {"\x1B" "Z", {altLetter('Z')}},
      {"\x1B" "1", {altTopRow('1')}},
      {"\x1B" "0", {altTopRow('0')}},
      {"\x1B-", {altTopRow('-')}},
      {"\x1B=", {altTopRow('=')}},
      {"\x1B,", {named(E::Other)}},
      {"\x1B\r", {named(E::Other)}},
      {"\x1B\x7F", {named(E::Other)}},
      {"\x1B\xC3\xA9", {named(E::Other)}},  // Alt+é
      {"\x1B\x1B", {named(E::Other)}},
      {"\x1B", {ch(27)}},      // alone, after the wait
      {"\x1BO", {altLetter('O')}},  // Alt+O: no sequence followed in time
      {"\x1B[", {named(E::Other)}},
  });
}

TEST(KeyDecoder, ControlBytesAndTheEraseCharacter) {
  expectDecodes({
      {"\x7F", {ch(8)}},
      {"\x08", {ch(8)}},
      {"\x03", {ch(3)}},
      {"\r\n\t", {ch(13), ch(10), ch(9)}},
      {"\x1C\x1D\x1E\x1F", {ch(28), ch(29), ch(30), ch(31)}},
      {"\x1B[13;5u", {ch(10)}},    // Ctrl+Enter reported as such
      {"\x1B[27;5;13~", {ch(10)}},
      {"\x1B[9;2u", {named(E::ShiftTab)}},
      {"\x1B[97;3u", {altLetter('A')}},
      {"\x1B[127;5u", {ch(127)}},  // Ctrl+Backspace
      {"\x1B[127u", {ch(8)}},      // Backspace as kitty reports it
      {"\x1B[27;2;127~", {ch(8)}},  // Shift+Backspace under modifyOtherKeys
      {"\x1B[27;5;8~", {ch(127)}},  // Ctrl+Backspace sent as Ctrl+H
      {"\x1B[97;9u", {altLetter('A')}},   // Meta+a, as Alt
      {"\x1B[27;5;97~", {ch(1)}},         // Ctrl+a, the first letter
      {"\x1B[27;5;122~", {ch(26)}},       // Ctrl+z, the last letter
      {"\x1B[27;5;45~", {ch(31)}},        // Ctrl+-, as the PC keyboard gives it
      {"\x1B[27;5;95~", {ch(31)}},        // Ctrl+_
  });
  std::vector<DecodeCase> eraseIsBackspace = {
      {"\x08", {ch(8)}},
      {"\x7F", {ch(127)}},  // Ctrl+Backspace on such a terminal: typed as 127
  };
  expectDecodes(eraseIsBackspace, 8);
  // A NUL needs its own case: the table above stops at it.
  KeyDecoder decoder;
  decoder.feed(std::string_view("a\0b", 3));
  EXPECT_EQ(decoder.nextKey(), ch('a'));
  EXPECT_EQ(decoder.nextKey(), named(E::Ctrl2));
  EXPECT_EQ(decoder.nextKey(), ch('b'));
}

TEST(KeyDecoder, Utf8TextBecomesTheCodeWithTheSameGlyph) {
  expectDecodes({
      {"abc", {ch('a'), ch('b'), ch('c')}},
      {"\xC3\xA9", {ch(130)}},             // é
      {"\xC2\xBD", {ch(171)}},             // ½
      {"\xE2\x94\x8C", {ch(218)}},         // ┌
      {"\xE2\x96\x88", {ch(219)}},         // █
      {"\xC2\xA0", {ch(255)}},             // no-break space
      {"\xCE\xB2", {ch(225)}},             // β drawn as ß
      {"\xE2\x8C\x82", {ch(127)}},         // ⌂
      {"\xE2\x98\xBA", {ch(1)}},           // ☺ types itself, as Ctrl+A does
      {"\xE2\x99\xAA", {named(E::Unmappable)}},  // ♪ is 13: it must not act as Enter
      {"\xE2\x82\xAC", {named(E::Unmappable)}},  // €
      {"\xF0\x9F\x98\x80", {named(E::Unmappable)}},
      {"\xE9x", {ch(130), ch('x')}},       // a lone Latin-1 é
      {"\xC0\xAF", {named(E::Unmappable), named(E::Unmappable)}},  // overlong: two Latin-1 bytes
      // Overlong after E0 (below A0): each byte on its own, à then ¿.
      {"\xE0\x9F\xBF", {ch(133), named(E::Unmappable), ch(168)}},
      {"\xE0\xA0\x80", {named(E::Unmappable)}},  // U+0800, the first three-byte character
      // A surrogate (ED A0..): í, the no-break space, and a lone continuation byte.
      {"\xED\xA0\x80", {ch(161), ch(255), named(E::Unmappable)}},
      {"\xF0\x90\x80\x80", {named(E::Unmappable)}},  // U+10000, the first four-byte one
      // Overlong after F0 (below 90) and beyond U+10FFFF after F4 (90 on): byte by byte.
      {"\xF0\x8F\xBF\xBF", {named(E::Unmappable), named(E::Unmappable), ch(168), ch(168)}},
      {"\xF4\x90\x80\x80",
       {ch(147), named(E::Unmappable), named(E::Unmappable), named(E::Unmappable)}},
  });
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  expectDecodes({
      {"\x1B[?1;2c" "x", {named(E::Other), ch('x')}},
      {"\x1B[200~hi\x1B[201~", {named(E::Other), ch('h'), ch('i'), named(E::Other)}},
      {"\x1B[99~", {named(E::Other)}},
      {"\x1B[1;5X", {named(E::Other)}},
      {"\x1B[ q", {named(E::Other)}},
      {"\x1B[[Z", {named(E::Other)}},
      {"\x1BOz", {named(E::Other)}},
      {"\x1B[12\x03", {ch(3)}},  // a control byte breaks the sequence; it counts on its own
      {"\x1B\x1B[12\x03", {ch(3)}},  // the same after Alt's Esc
      // Cut at 64 bytes, a sequence is skipped through its final byte, a '$' at the cut too.
      {"\x1B[" + std::string(62, '1') + "$xy", {ch('y')}},
  });
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  const struct {
    std::vector<std::string> reads;
    std::vector<Key> keys;
  } cases[] = {
      {{"\x1B", "[A"}, {named(E::Up)}},
      {{"\x1B[", "1;5", "C"}, {named(E::CtrlRight)}},
      {{"x\x1B[1", "5~y"}, {ch('x'), fn(5), ch('y')}},
      {{"\xC3", "\xA9"}, {ch(130)}},
      {{"\xE2\x94", "\x8C"}, {ch(218)}},
      {{"\x1B", "a"}, {altLetter('A')}},
      {{"\x1B[", "[", "B"}, {fn(2)}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      decoder.feed(c.reads[i]);
      while (auto key = decoder.nextKey()) keys.push_back(*key);
      if (i + 1 < c.reads.size()) {
        EXPECT_TRUE(decoder.hasPartial()) << i;
      }
    }
    EXPECT_FALSE(decoder.hasPartial());
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(KeyDecoder, ExpiredPartialsAreDroppedOrBecomeEsc) {
  KeyDecoder decoder;
  decoder.feed("a\x1B");
  EXPECT_EQ(decoder.nextKey(), ch('a'));
  EXPECT_EQ(decoder.nextKey(), std::nullopt);
  EXPECT_TRUE(decoder.hasPartial());
  decoder.expirePartial();
  EXPECT_EQ(decoder.nextKey(), ch(27));
  EXPECT_FALSE(decoder.hasPartial());

  decoder.feed("\x1B[1;5");  // cut off: dropped, never typed
  decoder.expirePartial();
  EXPECT_EQ(decoder.nextKey(), std::nullopt);
  decoder.feed("\xE2\x94");
  decoder.expirePartial();
  EXPECT_EQ(decoder.nextKey(), std::nullopt);
  decoder.feed("b");
  EXPECT_EQ(decoder.nextKey(), ch('b'));

  // No final byte ever: never typed, however it is split, and not held once the wait runs out.
  decoder.feed("\x1B[" + std::string(60, '1'));
  decoder.feed(std::string(40, '1'));
  EXPECT_EQ(decoder.nextKey(), std::nullopt);
  EXPECT_TRUE(decoder.hasPartial());
  decoder.expirePartial();
  EXPECT_FALSE(decoder.hasPartial());
  EXPECT_EQ(decoder.nextKey(), std::nullopt);
  decoder.feed("1");
  EXPECT_EQ(decoder.nextKey(), ch('1'));
}

}  // namespace
}  // namespace tarvelo
