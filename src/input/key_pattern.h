// The keys a binding of the line editor takes, and the check, made when the editor is compiled,
// that no key is taken by two bindings, so that the order of the editor's table means nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/key.h"

namespace tarvelo {

// One base key, its codes from `code` through `lastCode` (the letters of Alt+letter, the numbers
// of F1..F12), and exactly the modifiers `modifiers` or, with `anyModifier`, any modifier held at
// all.
struct KeyPattern {
  BaseKey base;
  std::uint8_t code;
  std::uint8_t lastCode;
  std::uint8_t modifiers;
  bool anyModifier = false;

  constexpr bool takesModifiers(std::uint8_t held) const {
    return anyModifier ? held != modifier::None : held == modifiers;
  }
  constexpr bool matches(const Key& key) const {
    return key.base == base && key.code >= code && key.code <= lastCode &&
           takesModifiers(key.modifiers);
  }
  // Whether some key matches both.
  constexpr bool overlaps(const KeyPattern& other) const {
    if (base != other.base || lastCode < other.code || other.lastCode < code) return false;
    constexpr unsigned kEveryModifier = modifier::Shift | modifier::Ctrl | modifier::Alt;
    for (unsigned held = 0; held <= kEveryModifier; ++held) {
      const auto modifiersHeld = static_cast<std::uint8_t>(held);
      if (takesModifiers(modifiersHeld) && other.takesModifiers(modifiersHeld)) return true;
    }
    return false;
  }
};

// True when no key matches the patterns (`.keys`) of two of the rows.
template <typename Rows>
constexpr bool noKeyMatchesTwo(const Rows& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t k = i + 1; k < rows.size(); ++k)
      if (rows[i].keys.overlaps(rows[k].keys)) return false;
  return true;
}

}  // namespace tarvelo
