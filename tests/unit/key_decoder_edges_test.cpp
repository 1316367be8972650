// The edges of the key decoder's ranges: the first and the last byte of each UTF-8 range, of the
// control sequence grammar's byte classes and of the letters, the default and the saturation of
// a parameter, and what follows each key decoded (that no byte after it is eaten or doubled).
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/key_names.h"
#include "terminal_codec/key_decoder.h"

namespace tarvelo {
namespace {

Key ch(std::uint8_t code) { return Key::character(code); }
Key k(std::string_view name) { return testing::keyNamed(name); }
const Key kUnmappable = Key::named(BaseKey::Unmappable);
const Key kOther = Key::named(BaseKey::Other);

// The keys of the reads, fed one by one; the wait runs out after the last.
std::vector<Key> keysOf(const std::vector<std::string>& reads, std::uint8_t erase = 127) {
  KeyDecoder decoder(erase);
  std::vector<Key> keys;
  for (const std::string& bytes : reads) {
    decoder.feed(bytes);
    while (auto key = decoder.nextKey()) keys.push_back(*key);
  }
  if (decoder.hasPartial()) decoder.expirePartial();
  while (auto key = decoder.nextKey()) keys.push_back(*key);
  return keys;
}

struct Case {
  std::vector<std::string> reads;
  std::vector<Key> keys;
};

void expectKeys(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::vector<Key> keys = keysOf(c.reads);
    std::string names;
    for (const Key& key : keys) names += testing::nameOf(key) + " ";
    EXPECT_EQ(keys, c.keys) << ::testing::PrintToString(c.reads) << " gave " << names;
  }
}

TEST(KeyDecoderEdges, Utf8RangesFromTheirFirstToTheirLastByte) {
  expectKeys({
      {{"\xCF\x80"}, {ch(0xE3)}},                         // pi: its last byte is the lowest, 80
      {{"\xCF\xC0"}, {kUnmappable, kUnmappable}},         // C0 cannot continue: I, A as Latin-1
      {{"\xC3\x7F"}, {kUnmappable, ch(8)}},               // nor can DEL: the erase character
      {{"\xC1\x81"}, {kUnmappable, kUnmappable}},         // C1 begins no character
      {{"\xE1\x83\xA9"}, {kUnmappable}},                  // U+10E9, not e acute of an E0 lead
      {{"\xED\x9F\xBF"}, {kUnmappable}},                  // U+D7FF, the last before the surrogates
      {{"\xE2\x94\x7F"}, {ch(131), kUnmappable, ch(8)}},  // the third byte below 80
      {{"\xE2\x94\xC0"}, {ch(131), kUnmappable, kUnmappable}},  // the third byte above BF
      {{"\xE2\x96\xBC"}, {kUnmappable}},      // the glyph of code 31: an edit command
      {{"\xF1\x80\x83\xA9"}, {kUnmappable}},  // U+400E9, not U+00E9
      {{"\xF5\x80\x80\x80"},
       {kUnmappable, kUnmappable, kUnmappable, kUnmappable}},  // F5 begins no character
  });
}

// ESC with a character: the letters and the top row only, never their neighbours in ASCII.
TEST(KeyDecoderEdges, AltTakesTheLettersAndDigitsOnly) {
  expectKeys({
      {{"\x1B`"}, {kOther}},
      {{"\x1B{"}, {kOther}},
      {{"\x1B@"}, {kOther}},
      {{"\x1B[91;3u"}, {kOther}},  // Alt+[ reported as a character
      {{"\x1B/"}, {kOther}},
      {{"\x1B:"}, {kOther}},
      {{"\x1B\x1F"}, {Key::character(31, modifier::Alt)}},
      {{"\x1B[31;3u"}, {Key::character(31, modifier::Alt)}},
      {{"\x1B[127;3u"}, {k("Alt+BS")}},
  });
}

TEST(KeyDecoderEdges, ReportedCharactersWithAndWithoutModifiers) {
  expectKeys({
      {{"\x1B[96;5u"}, {kOther}},     // Ctrl+`: no control code
      {{"\x1B[123;5u"}, {kOther}},    // Ctrl+{, not Esc
      {{"\x1B[63;5u"}, {kOther}},     // Ctrl+?
      {{"\x1B[9u"}, {ch(9)}},         // Tab, without Shift
      {{"\x1B[9;u"}, {ch(9)}},        // an empty modifier is none
      {{"\x1B[13u"}, {ch(13)}},       // Enter
      {{"\x1B[31u"}, {ch(31)}},       // Ctrl+_ as its code, not its glyph
      {{"\x1B[233u"}, {ch(130)}},     // e acute, in the code page's place
      {{"\x1B[27;;97~"}, {ch('a')}},  // modifyOtherKeys with an empty modifier
      {{"\x1B[27;3~"}, {kOther}},
      {{"\x1B[27;5~"}, {kOther}},          // no key 27, and no character after the modifier
      {{"\x1B[2;5;1~"}, {k("Ctrl+Ins")}},  // a parameter more after the modifier
      {{"\x1B[;5~"}, {k("Ctrl+Home")}},    // an empty key number is 1
      {{"\x1B[1;P"}, {Key::function(1)}},  // F1 with an empty modifier
  });
}

// A parameter stops growing at six digits, so that no number of digits overflows it: the key
// is read by what the first digits give.
TEST(KeyDecoderEdges, LongParametersSaturate) {
  expectKeys({
      {{"\x1B[1;999995A"}, {k("Alt+Up")}},        // 999994: Alt and Meta bits
      {{"\x1B[1;1000001A"}, {k("Ctrl+Alt+Up")}},  // stops at 100000
      {{"\x1B[1:5C"}, {kOther}},                  // a sub-parameter is no number
  });
}

// The grammar's byte classes at their edges: a byte outside a class ends the sequence as
// broken, and the bytes from it on count as typed.
TEST(KeyDecoderEdges, SequenceByteClassesAtTheirEdges) {
  expectKeys({
      {{"\x1B[/1~"}, {ch('1'), ch('~')}},  // '/' is an intermediate, not a parameter
      {{"\x1B[\x1F"
        "A"},
       {ch(31), ch('A')}},                 // a control byte is no intermediate
      {{"\x1B[ 0~"}, {ch('0'), ch('~')}},  // no parameter after an intermediate
      {{"\x1B[ ?"}, {ch('?')}},            // '?' is no final byte
      {{"\x1BO A"}, {kOther}},             // SS3 with an intermediate
      {{"\x1BO[A"}, {kOther, ch('A')}},    // SS3 [ is not the Linux console's F key
      {{"\x1B[[@"}, {kOther}},
      {{"\x1B[[F"}, {kOther}},
      {{"\x1B[[Ax"}, {Key::function(1), ch('x')}},
      {{"\x1B[[Zx"}, {kOther, ch('x')}},
  });
}

// 64 bytes are a key still; one more, and the sequence is skipped through its final byte. The
// skip ends at any byte that has no place in a sequence, which counts on its own.
TEST(KeyDecoderEdges, TheLongestSequenceAndTheSkipAfterIt) {
  const std::string cut = "\x1B[" + std::string(62, '1');  // 64 bytes, no final yet
  expectKeys({
      {{"\x1B[" + std::string(59, '0') + "15~"}, {Key::function(5)}},
      {{"\x1B[" + std::string(60, '0') + "15~x"}, {ch('x')}},
      {{cut + "\x1F"
              "y"},
       {ch(31), ch('y')}},
      {{cut + "\x03"
              "y"},
       {ch(3), ch('y')}},
      {{cut + "\x7F"
              "y"},
       {ch(8), ch('y')}},
  });
}

// After a key decoded from an escape, the next byte is the next key, whole.
TEST(KeyDecoderEdges, TheByteAfterAnEscapeKeyIsKept) {
  expectKeys({
      {{"\x1B\x1Bx"}, {k("Alt+Esc"), ch('x')}},
      {{"\x1B\x1B", "[A"}, {k("Alt+Up")}},
      {{"\x1B\x1B[", "A"}, {k("Alt+Up")}},
      {{"\x1B\x1B[Ax"}, {k("Alt+Up"), ch('x')}},
      {{"\x1B\x1BOA"}, {k("Alt+Up")}},
      {{"\x1B\rx"}, {k("Alt+Enter"), ch('x')}},
      {{"\x1B"
        "ax"},
       {k("Alt+A"), ch('x')}},
  });
}

TEST(KeyDecoderEdges, ClearForgetsAHeldSequence) {
  KeyDecoder decoder;
  decoder.feed("\x1B[1");
  decoder.clear();
  EXPECT_FALSE(decoder.hasPartial());
  decoder.feed("5~x");
  std::vector<Key> keys;
  while (auto key = decoder.nextKey()) keys.push_back(*key);
  EXPECT_EQ(keys, (std::vector<Key>{ch('5'), ch('~'), ch('x')}));

  decoder.feed("\x1B[" + std::string(62, '1'));  // overlong: being skipped
  decoder.clear();
  decoder.feed("x");
  EXPECT_EQ(decoder.nextKey(), ch('x'));
}

// A wait that feeds one read each time it is asked; then the time runs out.
class Reads final : public ByteWait {
 public:
  Reads(KeyDecoder& decoder, std::deque<std::string> reads)
      : decoder_(decoder), reads_(std::move(reads)) {}
  bool waitForBytes(int /*milliseconds*/) override {
    if (reads_.empty()) return false;
    decoder_.feed(reads_.front());
    reads_.pop_front();
    return true;
  }

 private:
  KeyDecoder& decoder_;
  std::deque<std::string> reads_;
};

// A sequence that arrives in three reads is one key: the held part expires only when the wait
// runs out with nothing, never when more bytes came.
TEST(KeyDecoderEdges, AwaitKeyHoldsASequenceWhileBytesCome) {
  KeyDecoder decoder;
  Reads wait(decoder, {"\x1B", "[", "A", "\x1B"});
  EXPECT_EQ(awaitKey(decoder, wait), k("Up"));
  EXPECT_EQ(awaitKey(decoder, wait), ch(27));
}

}  // namespace
}  // namespace tarvelo
