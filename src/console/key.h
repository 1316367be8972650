// Keys as the line editor sees them: a character code 0..255, or a key that gives no character.
#pragma once

#include <cstdint>

namespace tarvelo {

enum class KeyKind : std::uint8_t {
  Character,   // code holds 0..255 (Enter is 13, Backspace 8, Tab 9, Esc 27, Ctrl+C 3, ...)
  Extended,    // extended names a key without a character
  EndOfInput,  // redirected standard input has run out
};

enum class ExtendedKey : std::uint8_t {
  None,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  CtrlLeft, CtrlRight, CtrlHome, CtrlEnd, CtrlPageUp, CtrlPageDown,
  ShiftTab, CtrlPrintScreen, Ctrl2,
  AltLetter,       // Alt + A..Z; code holds the capital letter
  AltTopRow,       // Alt + 1 .. Alt + =; code holds the character
  FunctionKey,     // F1..F12 alone; functionNumber says which
  ModifiedFunctionKey,  // F1..F12 with Shift, Ctrl or Alt
  Other,           // any other key without a character: ignored, no bell
  Unmappable,      // a character the 256-glyph set cannot show: refused with the bell
};

struct Key {
  KeyKind kind = KeyKind::Character;
  std::uint8_t code = 0;
  ExtendedKey extended = ExtendedKey::None;
  std::uint8_t functionNumber = 0;  // 1..12 for the function keys

  static constexpr Key character(std::uint8_t c) { return Key{KeyKind::Character, c, ExtendedKey::None, 0}; }
  static constexpr Key named(ExtendedKey k, std::uint8_t f = 0) { return Key{KeyKind::Extended, 0, k, f}; }
  // AltLetter and AltTopRow with the character of the key.
  static constexpr Key alt(ExtendedKey k, std::uint8_t c) {
    return Key{KeyKind::Extended, c, k, 0};
  }
  static constexpr Key endOfInput() { return Key{KeyKind::EndOfInput, 0, ExtendedKey::None, 0}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

}  // namespace tarvelo
