// The terminal's answers to the questions for its cursor colour and its device attributes arrive
// among the keys: once asked, the decoder takes them as answers, never as keys, however they are
// split and whenever they come; before it has asked, the same bytes are keys as ever.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/key_names.h"
#include "terminal_codec/key_decoder.h"

namespace tarvelo {
namespace {

Key ch(std::uint8_t code) { return Key::character(code); }

struct Decoding {
  std::vector<Key> keys;
  std::optional<std::string> colour;
  bool stillAwaited = false;
};

Decoding decodeAsked(const std::vector<std::string>& reads) {
  KeyDecoder decoder;
  decoder.awaitAnswers();
  Decoding result;
  for (const std::string& bytes : reads) {
    decoder.feed(bytes);
    while (auto key = decoder.nextKey()) result.keys.push_back(*key);
  }
  result.stillAwaited = decoder.answersAwaited();
  if (decoder.hasPartial()) decoder.expirePartial();
  while (auto key = decoder.nextKey()) result.keys.push_back(*key);
  result.colour = decoder.cursorColourAnswer();
  return result;
}

TEST(TerminalAnswers, TakenAsAnswersAmongTheKeys) {
  const std::string da = "\x1b[?62;22c";
  const struct {
    const char* name;
    std::vector<std::string> reads;
    std::vector<Key> keys;
    std::optional<std::string> colour;
    bool stillAwaited;
  } cases[] = {
      {"BEL-ended, then DA",
       {"\x1b]12;rgb:cccc/cccc/cccc\a" + da},
       {},
       "rgb:cccc/cccc/cccc",
       false},
      {"ST-ended", {"\x1b]12;#00ff00\x1b\\" + da}, {}, "#00ff00", false},
      {"split byte by byte",
       {"\x1b", "]", "1", "2;", "rgb:0/0/0", "\x1b", "\\", "\x1b[", "?1;2", "c"},
       {},
       "rgb:0/0/0",
       false},
      {"keys typed around them",
       {"1\x1b]12;red\a", "x" + da + "\r"},
       {ch('1'), ch('x'), ch('\r')},
       "red",
       false},
      {"no colour named: DA alone", {"a" + da}, {ch('a')}, std::nullopt, false},
      {"not yet answered", {"q"}, {ch('q')}, std::nullopt, true},
      // Late, after DA: still an answer, never typed.
      {"colour after DA", {da, "\x1b]12;rgb:1/2/3\a", "b"}, {ch('b')}, "rgb:1/2/3", false},
      // Other commands and unfit colours are dropped; nothing of them is typed.
      {"another command", {"\x1b]11;rgb:0/0/0\a" + da}, {}, std::nullopt, false},
      {"a colour with a control in it",
       {"\x1b]12;a\x01"
        "b\a" +
        da},
       {},
       std::nullopt,
       false},
      {"a colour too long",
       {"\x1b]12;" + std::string(40, 'a') + "\a" + da},
       {},
       std::nullopt,
       false},
      {"a colour just short enough",
       {"\x1b]12;" + std::string(32, 'a') + "\a" + da},
       {},
       std::string(32, 'a'),
       false},
      {"a colour just too long",
       {"\x1b]12;" + std::string(33, 'a') + "\a" + da},
       {},
       std::nullopt,
       false},
      {"a colour with fractions", {"\x1b]12;rgbi:0.5/0.25/1\a" + da}, {}, "rgbi:0.5/0.25/1", false},
      // A command with nothing in it ends at its first BEL: the key after it is typed.
      {"an empty command", {"\x1b]\az" + da}, {ch('z')}, std::nullopt, false},
      // Alt with the attributes' sequence is a key of no use, not the answer.
      {"ESC ESC and the attributes", {"\x1b" + da}, {Key::named(BaseKey::Other)}, std::nullopt,
       true},
  };
  for (const auto& c : cases) {
    const Decoding got = decodeAsked(c.reads);
    EXPECT_EQ(got.keys, c.keys) << c.name;
    EXPECT_EQ(got.colour, c.colour) << c.name;
    EXPECT_EQ(got.stillAwaited, c.stillAwaited) << c.name;
  }
}

TEST(TerminalAnswers, BeforeAskingTheyAreKeysAsEver) {
  KeyDecoder decoder;
  decoder.feed(
      "\x1b[?1;2c"
      "\x1b]x");
  EXPECT_EQ(decoder.nextKey(), Key::named(BaseKey::Other));  // an unknown sequence
  EXPECT_EQ(decoder.nextKey(), testing::keyNamed("Other"));  // Alt+]: of no use
  EXPECT_EQ(decoder.nextKey(), ch('x'));
  EXPECT_FALSE(decoder.answersAwaited());
  EXPECT_EQ(decoder.cursorColourAnswer(), std::nullopt);
}

}  // namespace
}  // namespace tarvelo
