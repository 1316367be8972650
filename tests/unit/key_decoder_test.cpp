#include "terminal_codec/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/key_names.h"

namespace tarvelo {
namespace {

Key ch(std::uint8_t code) { return Key::character(code); }
Key k(std::string_view name) { return testing::keyNamed(name); }
Key fn(std::uint8_t number) { return Key::function(number); }

std::string describe(const Key& key) { return testing::nameOf(key); }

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
      {"\x1B[A", {k("Up")}},
      {"\x1B[B", {k("Down")}},
      {"\x1B[C", {k("Right")}},
      {"\x1B[D", {k("Left")}},
      {"\x1B[H", {k("Home")}},
      {"\x1B[F", {k("End")}},
      {"\x1BOA", {k("Up")}},  // application cursor mode
      {"\x1BOH", {k("Home")}},
      {"\x1B[1;5C", {k("Ctrl+Right")}},
      {"\x1B[1;5D", {k("Ctrl+Left")}},
      {"\x1B[1;5H", {k("Ctrl+Home")}},
      {"\x1B[1;5F", {k("Ctrl+End")}},
      {"\x1B[1;6D", {k("Ctrl+Left")}},  // Ctrl+Shift
      {"\x1B[1;2C", {k("Right")}},     // Shift changes nothing on the cursor pad
      {"\x1B[1;3C", {k("Alt+Right")}},  // Alt: no use in a line
      {"\x1B[1;9C", {k("Alt+Right")}},  // Meta, as Alt
      {"\x1B[1;13D", {k("Ctrl+Alt+Left")}},  // Meta+Ctrl
      {"\x1B[1;5A", {k("Ctrl+Up")}},
      {"\x1B[2~", {k("Ins")}},
      {"\x1B[3~", {k("Del")}},
      {"\x1B[3;5~", {k("Ctrl+Del")}},
      {"\x1B[5~", {k("PgUp")}},
      {"\x1B[6~", {k("PgDn")}},
      {"\x1B[5;5~", {k("Ctrl+PgUp")}},
      {"\x1B[6;5~", {k("Ctrl+PgDn")}},
      {"\x1B[1~", {k("Home")}},  // VT220 Find / Select
      {"\x1B[4~", {k("End")}},
      {"\x1B[Z", {k("Shift+Tab")}},
  });
}

TEST(KeyDecoder, FunctionKeysOfEachFamily) {
  expectDecodes({
      {"\x1BOP", {fn(1)}},
      {"\x1BOS", {fn(4)}},
      {"\x1B[1;2P", {k("Shift+F1")}},
      {"\x1B[1;5S", {k("Ctrl+F4")}},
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
      {"\x1B[15;2~", {k("Shift+F5")}},
      {"\x1B[24;3~", {k("Alt+F12")}},
      {"\x1B[[A", {fn(1)}},  // Linux console
      {"\x1B[[E", {fn(5)}},
      {"\x1B[25~", {k("Shift+F3")}},  // Shift+F3 on rxvt and the Linux console
      {"\x1B[26~", {k("Shift+F4")}},
      {"\x1B[28~", {k("Shift+F5")}},
      {"\x1B[29~", {k("Shift+F6")}},
      {"\x1B[31~", {k("Shift+F7")}},
      {"\x1B[34~", {k("Shift+F10")}},
      {"\x1BO2P", {k("Shift+F1")}},  // old xterm: modifier inside SS3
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
      {"\x1BOi", {k("Other")}},  // just before the keypad
      {"\x1BO5y", {ch('9')}},         // a modifier does not change what the keypad types
  });
}

TEST(KeyDecoder, RxvtModifierSuffixes) {
  expectDecodes({
      {"\x1B[7~", {k("Home")}},
      {"\x1B[8~", {k("End")}},
      {"\x1B[5^", {k("Ctrl+PgUp")}},
      {"\x1B[6^", {k("Ctrl+PgDn")}},
      {"\x1B[7^", {k("Ctrl+Home")}},
      {"\x1B[8^", {k("Ctrl+End")}},
      {"\x1B[7$x", {k("Home"), ch('x')}},
      {"\x1B[8@", {k("Ctrl+End")}},
      {"\x1B[11^", {k("Ctrl+F1")}},
      {"\x1B[23$", {k("Shift+F11")}},
      {"\x1BOd", {k("Ctrl+Left")}},
      {"\x1BOc", {k("Ctrl+Right")}},
      {"\x1BOa", {k("Ctrl+Up")}},
      {"\x1B[d", {k("Left")}},  // Shift+Left
      {"\x1B\x1B[D", {k("Alt+Left")}},  // with Meta sending Escape
      {"\x1B\x1B[11~", {k("Alt+F1")}},    // Alt+F1
  });
}

// st with its keypad in normal mode sends editing functions for three keys. A bare CSI P is
// Delete; with a parameter it stays xterm's modified F1.
TEST(KeyDecoder, StEditingFunctions) {
  expectDecodes({
      {"\x1B[4h", {k("Ins")}},
      {"\x1B[P", {k("Del")}},
      {"\x1B[J", {k("Ctrl+End")}},
      {"\x1B[1;2P", {k("Shift+F1")}},
      {"\x1B[2P", {k("Shift+F1")}},  // the older form with the modifier alone
      {"\x1B[4l", {k("Other")}},
      {"\x1B[?4h", {k("Other")}},
      {"\x1B[2J", {k("Other")}},
      {"\x1B[4h\x1B[P\x1B[J", {k("Ins"), k("Del"), k("Ctrl+End")}},
  });
}

TEST(KeyDecoder, EscapeWithACharacterIsAltNeverText) {
  expectDecodes({
      {"\x1B" "a", {k("Alt+A")}},
      {"\x1B" "Z", {k("Alt+Z")}},
      {"\x1B" "1", {k("Alt+1")}},
      {"\x1B" "0", {k("Alt+0")}},
      {"\x1B" "z", {k("Alt+Z")}},  // the last small letter
      {"\x1B" "A", {k("Alt+A")}},  // the first capital
      {"\x1B" "9", {k("Alt+9")}},
      {"\x1B-", {k("Alt+-")}},
      {"\x1B=", {k("Alt+=")}},
      {"\x1B,", {k("Other")}},
      {"\x1B ", {k("Other")}},  // Alt+Space, not a space
      {"\x1B\r", {k("Alt+Enter")}},
      {"\x1B\x7F", {k("Alt+BS")}},
      {"\x1B\xC3\xA9", {k("Other")}},  // Alt+é
      {"\x1B\x1B", {k("Alt+Esc")}},
      {"\x1B", {ch(27)}},      // alone, after the wait
      {"\x1BO", {k("Alt+O")}},  // Alt+O: no sequence followed in time
      {"\x1B[", {k("Other")}},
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
      {"\x1B[9;2u", {k("Shift+Tab")}},
      {"\x1B[97;3u", {k("Alt+A")}},
      {"\x1B[127;5u", {ch(127)}},  // Ctrl+Backspace
      {"\x1B[127u", {ch(8)}},      // Backspace as kitty reports it
      {"\x1B[27;2;127~", {ch(8)}},  // Shift+Backspace under modifyOtherKeys
      {"\x1B[27;5;8~", {ch(127)}},  // Ctrl+Backspace sent as Ctrl+H
      {"\x1B[97;9u", {k("Alt+A")}},   // Meta+a, as Alt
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
  EXPECT_EQ(decoder.nextKey(), k("Ctrl+2"));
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
      {"\xE2\x99\xAA", {k("Unmappable")}},  // ♪ is 13: it must not act as Enter
      {"\xE2\x82\xAC", {k("Unmappable")}},  // €
      {"\xF0\x9F\x98\x80", {k("Unmappable")}},
      {"\xE9x", {ch(130), ch('x')}},       // a lone Latin-1 é
      {"\xC0\xAF", {k("Unmappable"), k("Unmappable")}},  // overlong: two Latin-1 bytes
      // Overlong after E0 (below A0): each byte on its own, à then ¿.
      {"\xE0\x9F\xBF", {ch(133), k("Unmappable"), ch(168)}},
      {"\xE0\xA0\x80", {k("Unmappable")}},  // U+0800, the first three-byte character
      // A surrogate (ED A0..): í, the no-break space, and a lone continuation byte.
      {"\xED\xA0\x80", {ch(161), ch(255), k("Unmappable")}},
      {"\xF0\x90\x80\x80", {k("Unmappable")}},  // U+10000, the first four-byte one
      // Overlong after F0 (below 90) and beyond U+10FFFF after F4 (90 on): byte by byte.
      {"\xF0\x8F\xBF\xBF", {k("Unmappable"), k("Unmappable"), ch(168), ch(168)}},
      {"\xF4\x90\x80\x80",
       {ch(147), k("Unmappable"), k("Unmappable"), k("Unmappable")}},
      // The last character of each length, and the highest continuation byte: each one
      // character (none in the set), never its bytes read one by one.
      {"\xDF\xBF", {k("Unmappable")}},              // U+07FF
      {"\xEF\xBF\xBF", {k("Unmappable")}},          // U+FFFF
      {"\xF4\x8F\xBF\xBF", {k("Unmappable")}},      // U+10FFFF
      {"\xC2\xBF", {ch(168)}},                      // U+00BF, the inverted question mark
  });
}

// The edges of the sequence grammar: '/' is the last intermediate byte, '$' ends rxvt's digits
// only after one; a sequence cut off for length is skipped through its final byte, the first
// ('@') and last ('~') of them included, over every parameter ('?') and intermediate (' ') byte,
// and gives no key.
TEST(KeyDecoder, SequenceGrammarAtItsEdges) {
  const std::string overlong = "\x1B[" + std::string(70, '1');
  expectDecodes({
      {"\x1B[/qx", {k("Other"), ch('x')}},
      {"\x1B[$x", {k("Other")}},
      {overlong + "~x", {ch('x')}},
      {overlong + "@x", {ch('x')}},
      {overlong + "?5hx", {ch('x')}},
      {overlong + " qx", {ch('x')}},
      {"\x1B[27;5;64~", {ch(0)}},  // Ctrl+@, the first of the Ctrl range
      {"\x1B[32;3u", {k("Other")}},  // Alt+Space reported as such: a key of no use
      // Bytes just outside the grammar's ranges end a sequence where they stand.
      {"\x1B[\x1F" "Ax", {ch(31), ch('A'), ch('x')}},  // a broken sequence gives no key
      {"\x1B[ 0qx", {ch('0'), ch('q'), ch('x')}},
      {"\x1B[ ?x", {ch('?'), ch('x')}},
      {"\x1B[1:5A", {k("Other")}},  // ':' is no digit
      {"\x1B[?1A", {k("Other")}},   // a private parameter
      // The longest sequence read whole, 64 bytes; one byte more is cut off and skipped.
      {"\x1B[" + std::string(61, '1') + "~x", {k("Other"), ch('x')}},
      {overlong + "\x7Fx", {ch(8), ch('x')}},  // DEL and C0 controls end the skipping
      {overlong + "\x1Fx", {ch(31), ch('x')}},
  });
}

// Each kind of key consumes its own bytes and no more; the characters beside the ranges of Alt
// and Ctrl are keys of no use.
TEST(KeyDecoder, KeysEndWhereTheirBytesEnd) {
  const std::string overlong = "\x1B[" + std::string(70, '1');
  expectDecodes({
      {"\x1B[[Ax", {fn(1), ch('x')}},   // the Linux console's F1
      {"\x1B[[Ex", {fn(5), ch('x')}},
      {"\x1B[[@x", {k("Other"), ch('x')}},
      {"\x1B[[Fx", {k("Other"), ch('x')}},
      {"\x1B\x1Bx", {k("Alt+Esc"), ch('x')}},
      {"\x1B\x1BOP", {k("Alt+F1")}},
      {"\x1B\x1B[Ax", {k("Alt+Up"), ch('x')}},
      {"\x1B\x7Fx", {k("Alt+BS"), ch('x')}},
      {"\x1B\x1F", {Key::character(31, modifier::Alt)}},
      {"\x1B" "ax", {k("Alt+A"), ch('x')}},
      {"\x1B`", {k("Other")}},
      {"\x1B{", {k("Other")}},
      {"\x1B@", {k("Other")}},
      {"\x1B/", {k("Other")}},
      {"\x1B:", {k("Other")}},
      {"\x1B[91;3u", {k("Other")}},  // Alt+[
      {"\x1B[31;3u", {Key::character(31, modifier::Alt)}},
      {"\x1B[127;3u", {k("Alt+BS")}},
      {"\x1B[31;2u", {ch(31)}},  // Shift with a control character: the character
      {"\x1B[9u", {ch(9)}},      // Tab alone, not Shift+Tab
      {"\x1B[27;5~", {k("Other")}},  // modifyOtherKeys without its character
      {"\x1B[1;A", {k("Up")}},       // an empty modifier is none
      {"\x1B[~", {k("Home")}},       // an empty number is 1
      {"\x1B[27;5;96~", {k("Other")}},   // Ctrl+`
      {"\x1B[27;5;123~", {k("Other")}},  // Ctrl+{
      {"\x1B[27;5;63~", {k("Other")}},   // Ctrl+?, beside the Ctrl range
      // Characters the code page has, and the edges of each continuation range.
      {"\xE2\x96\xBC", {k("Unmappable")}},  // the glyph of code 31, which is a key of its own
      {"\xC2\x80", {k("Unmappable")}},      // U+0080, the lowest continuation byte
      {"\xC2\x7F", {k("Unmappable"), ch(8)}},
      {"\xC2\xC0", {k("Unmappable"), k("Unmappable")}},
      {"\xC1\xBF", {k("Unmappable"), ch(168)}},  // overlong: byte by byte
      {"\xED\x9F\xBF", {k("Unmappable")}},  // U+D7FF, just below the surrogates
      {"\xF5\x80\x80\x80",
       {k("Unmappable"), k("Unmappable"), k("Unmappable"), k("Unmappable")}},
      {"\xE2\x94\x7F", {ch(131), k("Unmappable"), ch(8)}},
      {"\xE2\x94\xC0", {ch(131), k("Unmappable"), k("Unmappable")}},
  });
  // A half sequence before the keys are thrown away is thrown away with them.
  KeyDecoder decoder;
  decoder.feed("\x1B[1");
  decoder.clear();
  EXPECT_EQ(decodeAll(decoder, {"12x"}), (std::vector<Key>{ch('1'), ch('2'), ch('x')}));
  decoder.feed("\x1B[");
  decoder.clear();
  EXPECT_EQ(decodeAll(decoder, {"A"}), (std::vector<Key>{ch('A')}));
  // ESC ESC and its sequence split across reads wait for the rest.
  EXPECT_EQ(decodeAll(decoder, {"\x1B\x1B[", "A"}), (std::vector<Key>{k("Alt+Up")}));
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  expectDecodes({
      {"\x1B[?1;2c" "x", {k("Other"), ch('x')}},
      {"\x1B[200~hi\x1B[201~", {k("Other"), ch('h'), ch('i'), k("Other")}},
      {"\x1B[99~", {k("Other")}},
      {"\x1B[1;5X", {k("Other")}},
      {"\x1B[ q", {k("Other")}},
      {"\x1B[[Z", {k("Other")}},
      {"\x1BOz", {k("Other")}},
      {"\x1B[12\x03", {ch(3)}},  // a control byte breaks the sequence; it counts on its own
      {"\x1B\x1B[12\x03", {ch(3)}},  // the same after Alt's Esc
      // Cut at 64 bytes, a sequence is skipped through its final byte, a '$' at the cut too.
      {"\x1B[" + std::string(62, '1') + "$xy", {ch('y')}},
  });
}

// The bytes the key list of the tests gives for a key (what the screen tests type) decode to
// that key, modifiers included.
TEST(KeyDecoder, TheKeyListsXtermBytesDecodeToTheirKeys) {
  for (const char* name :
       {"Enter", "BS", "Tab", "Esc", "^C", "^T", "a", "Up", "Down", "Left", "Right", "Home",
        "End", "Ins", "Del", "PgUp", "PgDn", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End",
        "Ctrl+PgUp", "Ctrl+PgDn", "Ctrl+Up", "Alt+Left", "F1", "F4", "F5", "F12", "Shift+F1",
        "Ctrl+F4", "Alt+F12", "Shift+Tab", "Ctrl+2", "Alt+X", "Alt+1", "Alt+BS", "Alt+Enter"}) {
    KeyDecoder decoder;
    EXPECT_EQ(decodeAll(decoder, {testing::xtermBytes(name)}),
              std::vector<Key>{testing::keyNamed(name)})
        << name;
  }
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
  const struct {
    std::vector<std::string> reads;
    std::vector<Key> keys;
  } cases[] = {
      {{"\x1B", "[A"}, {k("Up")}},
      {{"\x1B[", "1;5", "C"}, {k("Ctrl+Right")}},
      {{"x\x1B[1", "5~y"}, {ch('x'), fn(5), ch('y')}},
      {{"\xC3", "\xA9"}, {ch(130)}},
      {{"\xE2\x94", "\x8C"}, {ch(218)}},
      {{"\x1B", "a"}, {k("Alt+A")}},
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

// What an 8-bit terminal sends for é or à is a lead byte of UTF-8 that nothing completes: when
// the wait runs out, each held byte counts on its own, as Latin-1, like any byte that cannot go
// on. Never dropped: a character or, where the set has none, a refusal with the bell.
TEST(KeyDecoder, ACharacterCutOffByTheWaitCountsByteByByte) {
  const struct {
    std::vector<std::string> reads;  // the wait runs out after each
    std::vector<Key> keys;
  } cases[] = {
      {{"\xE9", "\r"}, {ch(130), ch(13)}},                      // é, then Enter
      {{"\xE0", "1"}, {ch(133), ch('1')}},                       // à, then a digit
      {{"\xC3"}, {k("Unmappable")}},                            // Ã: not in the set
      {{"\xF1"}, {ch(164)}},                                     // ñ, a lead of four bytes
      {{"\xE2\x94", "x"}, {ch(131), k("Unmappable"), ch('x')}},  // â, then a lone 0x94
      {{"\xF0\x9F\x98"}, {k("Unmappable"), k("Unmappable"), k("Unmappable")}},
      {{"\x1B\xE9"}, {k("Other")}},                              // Alt+é: of no use
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    std::vector<Key> keys;
    for (const std::string& bytes : c.reads) {
      decoder.feed(bytes);
      if (decoder.hasPartial()) decoder.expirePartial();
      while (auto key = decoder.nextKey()) keys.push_back(*key);
    }
    EXPECT_FALSE(decoder.hasPartial());
    ASSERT_EQ(keys.size(), c.keys.size()) << ::testing::PrintToString(c.reads);
    for (std::size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(keys[i], c.keys[i]) << ::testing::PrintToString(c.reads) << ": got "
                                    << describe(keys[i]) << ", want " << describe(c.keys[i]);
  }
}

}  // namespace
}  // namespace tarvelo
