// The line editor's check that no key has two bindings: patterns that share a key are found at
// the edges of their code ranges and in every set of modifiers, and a table is refused wherever
// in it the two rows stand.
#include "input/key_pattern.h"

#include <gtest/gtest.h>

#include <array>

namespace tarvelo {
namespace {

constexpr std::uint8_t kShift = modifier::Shift;
constexpr std::uint8_t kCtrl = modifier::Ctrl;
constexpr std::uint8_t kAlt = modifier::Alt;
constexpr std::uint8_t kAll = kShift | kCtrl | kAlt;
constexpr std::uint8_t kNoModifier = modifier::None;

constexpr KeyPattern letters(char first, char last, std::uint8_t held) {
  return {BaseKey::Character, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last),
          held};
}
constexpr KeyPattern functionKeys(std::uint8_t first, std::uint8_t last, bool anyModifier) {
  return {BaseKey::Function, first, last, modifier::None, anyModifier};
}

TEST(KeyPattern, OverlapsWhereAKeyMatchesBoth) {
  const struct {
    const char* name;
    KeyPattern a, b;
    bool overlap;
  } cases[] = {
      {"the same key", letters('x', 'x', kNoModifier), letters('x', 'x', kNoModifier), true},
      {"ranges sharing their last and first code", letters('A', 'M', kAlt), letters('M', 'Z', kAlt),
       true},
      {"ranges side by side", letters('A', 'M', kAlt), letters('N', 'Z', kAlt), false},
      {"one range inside the other", letters('A', 'Z', kAlt), letters('Q', 'Q', kAlt), true},
      {"other modifiers", letters('A', 'Z', kAlt), letters('A', 'Z', kCtrl), false},
      {"every modifier held", letters('q', 'q', kAll), letters('q', 'q', kAll), true},
      {"another base key", letters('\x05', '\x05', kNoModifier),
       KeyPattern{BaseKey::Function, 5, 5, modifier::None}, false},
      {"F-keys alone and with any modifier", functionKeys(1, 12, false), functionKeys(1, 12, true),
       false},
      {"any modifier and Shift", functionKeys(1, 12, true),
       KeyPattern{BaseKey::Function, 12, 12, kShift}, true},
      {"any modifier and all of them", functionKeys(3, 3, true),
       KeyPattern{BaseKey::Function, 3, 3, kAll}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.overlaps(c.b), c.overlap) << c.name;
    EXPECT_EQ(c.b.overlaps(c.a), c.overlap) << c.name << ", the other way round";
  }
}

struct Row {
  KeyPattern keys;
};

TEST(KeyPattern, ATableWithTwoRowsForOneKeyIsRefusedWhereverTheyStand) {
  const Row a{letters('a', 'a', kNoModifier)};
  const Row b{letters('b', 'b', kNoModifier)};
  const Row c{letters('c', 'c', kNoModifier)};
  const Row again{letters('a', 'c', kNoModifier)};  // takes a, b and c again
  EXPECT_TRUE(noKeyMatchesTwo(std::array{a, b, c}));
  EXPECT_FALSE(noKeyMatchesTwo(std::array{a, b, a}));  // first and last
  EXPECT_FALSE(noKeyMatchesTwo(std::array{a, b, b}));  // the last two
  EXPECT_FALSE(noKeyMatchesTwo(std::array{c, c, a}));  // the first two
  EXPECT_FALSE(noKeyMatchesTwo(std::array{c, a, b, again}));
  EXPECT_TRUE(noKeyMatchesTwo(std::array<Row, 0>{}));
}

}  // namespace
}  // namespace tarvelo
