// The tables the key decoder reads sequences by: which key each final byte, number or character
// stands for. Only key_decoder.cpp includes this; a key a terminal sends in a new way is a row
// here.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/key.h"

namespace tarvelo::key_tables {

namespace cc = control_code;

constexpr Key named(BaseKey key, std::uint8_t held = modifier::None) {
  return Key::named(key, held);
}
constexpr Key function(std::uint8_t number, std::uint8_t held = modifier::None) {
  return Key::function(number, held);
}

struct NumberedKey {
  int number;
  Key key;
};

// CSI n ~ and rxvt's CSI n $ / ^ / @ : the editing keypad and the function keys by number. 25 to
// 34 (the VT220's F13 to F20) are Shift+F3 to Shift+F10 on rxvt and the Linux console.
constexpr std::array kTildeKeys = {
    NumberedKey{1, named(BaseKey::Home)},
    NumberedKey{2, named(BaseKey::Insert)},
    NumberedKey{3, named(BaseKey::Delete)},
    NumberedKey{4, named(BaseKey::End)},
    NumberedKey{5, named(BaseKey::PageUp)},
    NumberedKey{6, named(BaseKey::PageDown)},
    NumberedKey{7, named(BaseKey::Home)},
    NumberedKey{8, named(BaseKey::End)},
    NumberedKey{11, function(1)},
    NumberedKey{12, function(2)},
    NumberedKey{13, function(3)},
    NumberedKey{14, function(4)},
    NumberedKey{15, function(5)},
    NumberedKey{17, function(6)},
    NumberedKey{18, function(7)},
    NumberedKey{19, function(8)},
    NumberedKey{20, function(9)},
    NumberedKey{21, function(10)},
    NumberedKey{23, function(11)},
    NumberedKey{24, function(12)},
    NumberedKey{25, function(3, modifier::Shift)},
    NumberedKey{26, function(4, modifier::Shift)},
    NumberedKey{28, function(5, modifier::Shift)},
    NumberedKey{29, function(6, modifier::Shift)},
    NumberedKey{31, function(7, modifier::Shift)},
    NumberedKey{32, function(8, modifier::Shift)},
    NumberedKey{33, function(9, modifier::Shift)},
    NumberedKey{34, function(10, modifier::Shift)},
};

struct FinalKey {
  char final;
  Key key;
};

// Final letters shared by CSI and SS3: cursor keys, Home, End, F1 to F4.
constexpr std::array kLetterKeys = {
    FinalKey{'A', named(BaseKey::Up)},    FinalKey{'B', named(BaseKey::Down)},
    FinalKey{'C', named(BaseKey::Right)}, FinalKey{'D', named(BaseKey::Left)},
    FinalKey{'H', named(BaseKey::Home)},  FinalKey{'F', named(BaseKey::End)},
    FinalKey{'P', function(1)},           FinalKey{'Q', function(2)},
    FinalKey{'R', function(3)},           FinalKey{'S', function(4)},
};

// CSI finals that stand for one key whatever the parameters: Shift+Tab, and rxvt's Shift with
// the cursor keys.
constexpr std::array kCsiFinalKeys = {
    FinalKey{'Z', Key::character(cc::Tab, modifier::Shift)},
    FinalKey{'a', named(BaseKey::Up)},
    FinalKey{'b', named(BaseKey::Down)},
    FinalKey{'c', named(BaseKey::Right)},
    FinalKey{'d', named(BaseKey::Left)},
};

struct EditingFunction {
  std::string_view parameters;
  char final;
  Key key;
};

// st with its keypad in normal mode sends the editing function each key stands for: insert mode
// (CSI 4 h), delete a character (CSI P, bare: F1 comes as SS3 P, CSI 11 ~ or with a modifier
// parameter) and erase below (CSI J, for Ctrl+End).
constexpr std::array kEditingFunctionKeys = {
    EditingFunction{"4", 'h', named(BaseKey::Insert)},
    EditingFunction{"", 'P', named(BaseKey::Delete)},
    EditingFunction{"", 'J', named(BaseKey::End, modifier::Ctrl)},
};

// SS3 finals besides the letters: rxvt's Ctrl with the cursor keys, and the keys of the numeric
// keypad in application mode that type a character of their own.
constexpr std::array kSs3FinalKeys = {
    FinalKey{'a', named(BaseKey::Up, modifier::Ctrl)},
    FinalKey{'b', named(BaseKey::Down, modifier::Ctrl)},
    FinalKey{'c', named(BaseKey::Right, modifier::Ctrl)},
    FinalKey{'d', named(BaseKey::Left, modifier::Ctrl)},
    FinalKey{'M', Key::character(cc::Enter)},
    FinalKey{'X', Key::character('=')},
};
// The rest of the application keypad, SS3 j .. SS3 y, types these characters in order.
constexpr std::string_view kKeypadCharacters = "*+,-./0123456789";

struct GlyphLookAlike {
  char32_t character;
  std::uint8_t code;
};

// Look-alikes that terminals send for glyphs of the set.
constexpr std::array kGlyphLookAlikes = {
    GlyphLookAlike{U'\u03B2', 0xE1},  // beta, drawn as the sharp s
    GlyphLookAlike{U'\u03BC', 0xE6},  // mu, the micro sign
    GlyphLookAlike{U'\u2126', 0xEA},  // ohm sign, omega
    GlyphLookAlike{U'\u2211', 0xE4},  // n-ary sum, sigma
    GlyphLookAlike{U'\u2208', 0xEE},  // element of, epsilon
    GlyphLookAlike{U'\u2205', 0xED},  // empty set, phi
    GlyphLookAlike{U'\u03D5', 0xED},  // phi symbol, phi
};

struct CharacterKey {
  char32_t character;
  Key key;
};

// Ctrl with a character other than a letter or one of @ [ \ ] ^ _, as the PC keyboard gives it.
constexpr std::array kCtrlCharacterKeys = {
    CharacterKey{cc::Enter, Key::character(cc::CtrlJ)},
    CharacterKey{cc::Backspace, Key::character(cc::DeleteCharacter)},
    CharacterKey{cc::DeleteCharacter, Key::character(cc::DeleteCharacter)},
    CharacterKey{' ', Key::character('2', modifier::Ctrl)},
    CharacterKey{'2', Key::character('2', modifier::Ctrl)},
    CharacterKey{'6', Key::character(cc::CtrlCaret)},
    CharacterKey{'-', Key::character(cc::CtrlMinus)},
};

}  // namespace tarvelo::key_tables
