// The one list of key names that the tests, the benchmarks and the fuzz targets use: a name for
// every base key, the modifiers as prefixes, and the bytes an xterm sends for a key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/key.h"

namespace tarvelo::testing {

// The name of a base key. The switch names every one, so a base key added without a name does
// not compile (-Wswitch), and everyBaseKey() then has it too.
constexpr std::string_view baseKeyName(BaseKey base) {
  switch (base) {
    case BaseKey::Character: return "Character";
    case BaseKey::Up: return "Up";
    case BaseKey::Down: return "Down";
    case BaseKey::Left: return "Left";
    case BaseKey::Right: return "Right";
    case BaseKey::Home: return "Home";
    case BaseKey::End: return "End";
    case BaseKey::PageUp: return "PgUp";
    case BaseKey::PageDown: return "PgDn";
    case BaseKey::Insert: return "Ins";
    case BaseKey::Delete: return "Del";
    case BaseKey::Function: return "F";
    case BaseKey::Other: return "Other";
    case BaseKey::Unmappable: return "Unmappable";
    case BaseKey::EndOfInput: return "EndOfInput";
  }
  return {};
}

// Every base key there is, in the order of the enumeration.
std::vector<BaseKey> everyBaseKey();

// A key by its name: any of "Ctrl+", "Alt+" and "Shift+" (the "+" may be left out: "CtrlLeft",
// "AltX", "ShiftF1"), then "Enter", "BS", "Tab", "Esc", "F1" to "F12", a base key's name, "^X" for
// a control code, "#n" for the code n, or one character. Throws std::invalid_argument otherwise.
Key keyNamed(std::string_view name);
// The name keyNamed takes back: "Ctrl+Left", "Alt+X", "Enter", "a", "#200".
std::string nameOf(const Key& key);

// What an xterm sends for the key: Backspace as DEL, Alt as a leading ESC for a character, the
// modifiers as the CSI parameter for the other keys. Throws std::invalid_argument for a key that
// has no bytes of its own (Other, Unmappable, the end of input).
std::string xtermBytes(const Key& key);
inline std::string xtermBytes(std::string_view name) { return xtermBytes(keyNamed(name)); }

}  // namespace tarvelo::testing
