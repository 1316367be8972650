// Keys as the line editor sees them: a character code 0..255, or a key that gives no character.
#pragma once

#include <array>
#include <cstdint>

namespace tarvelo {

// The character codes below 32 by the key that gives them.
namespace control_code {
inline constexpr std::uint8_t Null = 0;
inline constexpr std::uint8_t CtrlA = 1;
inline constexpr std::uint8_t CtrlB = 2;
inline constexpr std::uint8_t CtrlC = 3;  // the break key
inline constexpr std::uint8_t CtrlD = 4;
inline constexpr std::uint8_t CtrlE = 5;
inline constexpr std::uint8_t CtrlF = 6;
inline constexpr std::uint8_t CtrlG = 7;  // the bell
inline constexpr std::uint8_t Backspace = 8;  // Ctrl+H
inline constexpr std::uint8_t Tab = 9;  // Ctrl+I
inline constexpr std::uint8_t CtrlJ = 10;  // line feed; Ctrl+Enter
inline constexpr std::uint8_t CtrlK = 11;
inline constexpr std::uint8_t CtrlL = 12;
inline constexpr std::uint8_t Enter = 13;  // Ctrl+M, carriage return
inline constexpr std::uint8_t CtrlN = 14;
inline constexpr std::uint8_t CtrlO = 15;
inline constexpr std::uint8_t CtrlP = 16;
inline constexpr std::uint8_t CtrlQ = 17;
inline constexpr std::uint8_t CtrlR = 18;
inline constexpr std::uint8_t CtrlS = 19;
inline constexpr std::uint8_t CtrlT = 20;
inline constexpr std::uint8_t CtrlU = 21;
inline constexpr std::uint8_t CtrlV = 22;
inline constexpr std::uint8_t CtrlW = 23;
inline constexpr std::uint8_t CtrlX = 24;
inline constexpr std::uint8_t CtrlY = 25;
inline constexpr std::uint8_t CtrlZ = 26;
inline constexpr std::uint8_t Escape = 27;  // Ctrl+[
inline constexpr std::uint8_t CtrlBackslash = 28;
inline constexpr std::uint8_t CtrlRightBracket = 29;
inline constexpr std::uint8_t CtrlCaret = 30;  // Ctrl+6
inline constexpr std::uint8_t CtrlMinus = 31;
}  // namespace control_code

// The control codes that a line takes as characters, like any code from 32 up; the other codes
// below 32 are edit commands or refused.
inline constexpr std::array<std::uint8_t, 11> kTypingControlCodes = {
    control_code::CtrlA, control_code::CtrlD, control_code::CtrlO, control_code::CtrlP,
    control_code::CtrlQ, control_code::CtrlS, control_code::CtrlV, control_code::CtrlW,
    control_code::CtrlX, control_code::CtrlY, control_code::CtrlZ,
};

constexpr bool isTypingControlCode(std::uint8_t code) {
  for (const std::uint8_t typing : kTypingControlCodes)
    if (code == typing) return true;
  return false;
}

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
