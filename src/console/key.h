// Keys as the line editor sees them: a base key (a character code 0..255, or a key that gives
// no character) and the modifiers held with it.
#pragma once

#include <array>
#include <cstdint>

namespace tarvelo {

// The character codes below 32 by the key that gives them, and DEL.
namespace control_code {
inline constexpr std::uint8_t Null = 0;
inline constexpr std::uint8_t CtrlA = 1;
inline constexpr std::uint8_t CtrlB = 2;
inline constexpr std::uint8_t CtrlC = 3;  // the break key
inline constexpr std::uint8_t CtrlD = 4;
inline constexpr std::uint8_t CtrlE = 5;
inline constexpr std::uint8_t CtrlF = 6;
inline constexpr std::uint8_t CtrlG = 7;      // the bell
inline constexpr std::uint8_t Backspace = 8;  // Ctrl+H
inline constexpr std::uint8_t Tab = 9;        // Ctrl+I
inline constexpr std::uint8_t CtrlJ = 10;     // line feed; Ctrl+Enter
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
inline constexpr std::uint8_t DeleteCharacter = 127;  // DEL, the code of Ctrl+Backspace

// The same codes as they are written: the bell and the two halves of the CR LF line end.
inline constexpr char Bell = static_cast<char>(CtrlG);
inline constexpr char CarriageReturn = static_cast<char>(Enter);
inline constexpr char LineFeed = static_cast<char>(CtrlJ);
inline constexpr char kLineEnd[] = {CarriageReturn, LineFeed, '\0'};
}  // namespace control_code

// The character code 253 (the glyph ²) is neither typed nor a command: the line editor drops it
// without a bell, the one code from 32 up that a line never holds.
inline constexpr std::uint8_t kIgnoredCode = 253;
// Code 0 is no character a key gives (on the PC keyboard a zero code announces a key that has
// none), so a zero byte in a plain line is typed as this code instead, the glyph ■.
inline constexpr std::uint8_t kZeroByteCode = 254;

// The control codes that a line takes as characters, like any code from 32 up; the other codes
// below 32 are edit commands or refused.
inline constexpr std::array<std::uint8_t, 11> kTypingControlCodes = {
    control_code::CtrlA, control_code::CtrlD, control_code::CtrlO, control_code::CtrlP,
    control_code::CtrlQ, control_code::CtrlS, control_code::CtrlV, control_code::CtrlW,
    control_code::CtrlX, control_code::CtrlY, control_code::CtrlZ,
};

// One bit per code below 32, so that a key costs one test.
inline constexpr std::uint32_t kTypingControlMask = [] {
  std::uint32_t mask = 0;
  for (const std::uint8_t code : kTypingControlCodes) mask |= std::uint32_t{1} << code;
  return mask;
}();

constexpr bool isTypingControlCode(std::uint8_t code) {
  return code < 32 && ((kTypingControlMask >> code) & 1) != 0;
}

// The keys held with another: a key is its base key and the modifiers pressed with it.
namespace modifier {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Shift = 1;
inline constexpr std::uint8_t Ctrl = 2;
inline constexpr std::uint8_t Alt = 4;
}  // namespace modifier

enum class BaseKey : std::uint8_t {
  Character,  // a key that gives a character: code holds 0..255 (Enter 13, Esc 27, Ctrl+C 3, ...)
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Function,    // F1..F12: code holds the number
  Other,       // any other key without a character: ignored, no bell
  Unmappable,  // a character the 256-glyph set cannot show: refused with the bell
  EndOfInput,  // redirected standard input has run out
};

struct Key {
  BaseKey base = BaseKey::Character;
  // The character, or the number of a function key. With Alt, a letter is its capital.
  std::uint8_t code = 0;
  std::uint8_t modifiers = modifier::None;

  static constexpr Key character(std::uint8_t c, std::uint8_t held = modifier::None) {
    return Key{BaseKey::Character, c, held};
  }
  static constexpr Key named(BaseKey k, std::uint8_t held = modifier::None) {
    return Key{k, 0, held};
  }
  static constexpr Key function(std::uint8_t number, std::uint8_t held = modifier::None) {
    return Key{BaseKey::Function, number, held};
  }
  static constexpr Key endOfInput() { return Key{BaseKey::EndOfInput, 0, modifier::None}; }

  // A character that goes into the line as typed, with no modifier held.
  constexpr bool isPlainCharacter() const {
    return base == BaseKey::Character && modifiers == modifier::None;
  }
  constexpr Key with(std::uint8_t held) const {
    return Key{base, code, static_cast<std::uint8_t>(modifiers | held)};
  }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

}  // namespace tarvelo
