/*
 * Converts keys between a written name, a Key value and the bytes an xterm sends. keyNamed strips
 * the modifier prefixes and leaves the rest to baseNamed, nameOf builds the name again, and
 * xtermBytes encodes the key, with characterBytes handling characters. Both naming directions read
 * the same tables, so an entry added there is understood and written alike.
 */
#include "support/key_names.h"

#include <array>
#include <stdexcept>

namespace tarvelo::testing {
namespace {

namespace cc = control_code;

struct ModifierName {
  std::string_view name;
  std::uint8_t modifier;
};
// nameOf writes the prefixes in this order, so Shift and Ctrl together give Ctrl+Shift+, while
// keyNamed accepts either order.
constexpr std::array kModifierNames = {ModifierName{"Ctrl", modifier::Ctrl},
                                       ModifierName{"Alt", modifier::Alt},
                                       ModifierName{"Shift", modifier::Shift}};

struct CharacterName {
  std::string_view name;
  std::uint8_t code;
};
constexpr std::array kCharacterNames = {
    CharacterName{"Enter", cc::Enter}, CharacterName{"BS", cc::Backspace},
    CharacterName{"Tab", cc::Tab}, CharacterName{"Esc", cc::Escape}};

// The numbers of CSI n ~ for F5 to F12; F1 to F4 are SS3 P to S.
constexpr std::array<int, 8> kFunctionKeyNumbers = {15, 17, 18, 19, 20, 21, 23, 24};

Key baseNamed(std::string_view name) {
  // Settled first, so F, ^ or # alone means that character and not the start of a longer form.
  if (name.size() == 1) return Key::character(static_cast<std::uint8_t>(name[0]));
  // The low five bits of a letter are its control code: ^A is 0x41 & 0x1F = 1.
  if (name.size() == 2 && name[0] == '^')
    return Key::character(static_cast<std::uint8_t>(name[1] & 0x1F));
  if (name.size() > 1 && name[0] == '#')
    return Key::character(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)))));
  for (const CharacterName& character : kCharacterNames)
    if (character.name == name) return Key::character(character.code);
  if (name.size() > 1 && name[0] == 'F' && name[1] >= '1' && name[1] <= '9') {
    const int number = std::stoi(std::string(name.substr(1)));
    if (number >= 1 && number <= 12) return Key::function(static_cast<std::uint8_t>(number));
  }
  // Character and Function are skipped because their names lack the code such a key needs.
  for (const BaseKey base : everyBaseKey())
    if (base != BaseKey::Character && base != BaseKey::Function && baseKeyName(base) == name)
      return base == BaseKey::EndOfInput ? Key::endOfInput() : Key::named(base);
  throw std::invalid_argument("unknown key name: " + std::string(name));
}

// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
std::string modifierParameter(std::uint8_t held) {
  int bits = 0;
  if ((held & modifier::Shift) != 0) bits |= 1;
  if ((held & modifier::Alt) != 0) bits |= 2;
  if ((held & modifier::Ctrl) != 0) bits |= 4;
  return std::to_string(1 + bits);
}

std::string characterBytes(const Key& key) {
  // Replaced before the switch so that combinations get it too: Alt+BS is ESC and DEL, Ctrl+BS is
  // ESC[27;5;127~.
  const std::uint8_t code = key.code == cc::Backspace ? cc::DeleteCharacter : key.code;
  // The cases compare the whole set of held modifiers, so Ctrl+Alt matches none and takes the
  // general form below.
  switch (key.modifiers) {
    case modifier::None: return std::string(1, static_cast<char>(code));
    case modifier::Alt: {
      const bool letter = code >= 'A' && code <= 'Z';
      return std::string{'\x1b', static_cast<char>(letter ? code - 'A' + 'a' : code)};
    }
    case modifier::Shift:
      if (code == cc::Tab) return "\x1b[Z";
      break;
    case modifier::Ctrl:
      if (code == '2') return std::string(1, '\0');
      break;
    default: break;
  }
  // Any other combination as xterm's modifyOtherKeys reports it.
  return "\x1b[27;" + modifierParameter(key.modifiers) + ";" + std::to_string(code) + "~";
}

}  // namespace

std::vector<BaseKey> everyBaseKey() {
  std::vector<BaseKey> bases;
  // Relies on base keys having consecutive values from 0: the first value without a name ends the
  // list.
  for (unsigned value = 0; value < 256; ++value) {
    const auto base = static_cast<BaseKey>(value);
    if (baseKeyName(base).empty()) break;
    bases.push_back(base);
  }
  return bases;
}

Key keyNamed(std::string_view name) {
  std::uint8_t held = modifier::None;
  // Passes repeat until one strips nothing: ShiftCtrlLeft loses Shift in the first and Ctrl in the
  // second.
  for (bool stripped = true; stripped && name.size() > 1;) {
    stripped = false;
    for (const ModifierName& modifierName : kModifierNames) {
      if (name.size() > modifierName.name.size() && name.starts_with(modifierName.name)) {
        held |= modifierName.modifier;
        name.remove_prefix(modifierName.name.size());
        // A + that is the last character stays as the key, so Ctrl+ and Ctrl++ both mean Ctrl with
        // +.
        if (name.size() > 1 && name[0] == '+') name.remove_prefix(1);
        stripped = true;
      }
    }
  }
  return baseNamed(name).with(held);
}

std::string nameOf(const Key& key) {
  std::string name;
  for (const ModifierName& modifierName : kModifierNames)
    if ((key.modifiers & modifierName.modifier) != 0) name.append(modifierName.name).append("+");
  switch (key.base) {
    case BaseKey::Character:
      for (const CharacterName& character : kCharacterNames)
        if (character.code == key.code) return name.append(character.name);
      // Space is excluded and becomes #32, since a bare blank would be hard to see in a name.
      if (key.code > ' ' && key.code < 0x7F) return name + static_cast<char>(key.code);
      return name.append("#").append(std::to_string(key.code));
    case BaseKey::Function: return name.append("F").append(std::to_string(key.code));
    default: return name.append(baseKeyName(key.base));
  }
}

std::string xtermBytes(const Key& key) {
  const bool modified = key.modifiers != modifier::None;
  const std::string parameter = modified ? modifierParameter(key.modifiers) : "";
  // The 1 fills the first parameter so that the modifier comes second: Ctrl+Left is ESC[1;5D,
  // plain Left ESC[D.
  const auto letter = [&](char final) {
    return std::string("\x1b[") + (modified ? "1;" + parameter : "") + final;
  };
  const auto tilde = [&](int number) {
    return "\x1b[" + std::to_string(number) + (modified ? ";" + parameter : "") + "~";
  };
  switch (key.base) {
    case BaseKey::Character: return characterBytes(key);
    case BaseKey::Up: return letter('A');
    case BaseKey::Down: return letter('B');
    case BaseKey::Right: return letter('C');
    case BaseKey::Left: return letter('D');
    case BaseKey::Home: return letter('H');
    case BaseKey::End: return letter('F');
    case BaseKey::Insert: return tilde(2);
    case BaseKey::Delete: return tilde(3);
    case BaseKey::PageUp: return tilde(5);
    case BaseKey::PageDown: return tilde(6);
    case BaseKey::Function:
      // Plain F1 is ESC O P; with Ctrl it takes the CSI form, ESC[1;5P, which can carry the
      // modifier.
      if (key.code >= 1 && key.code <= 4) {
        const char final = static_cast<char>('P' + key.code - 1);
        return modified ? letter(final) : std::string("\x1bO") + final;
      }
      // F5 reads entry 0 (15) and F12 entry 7 (24). Codes outside 1 to 12 reach the throw.
      if (key.code >= 5 && key.code <= 12)
        return tilde(kFunctionKeyNumbers[static_cast<std::size_t>(key.code - 5)]);
      break;
    case BaseKey::Other:
    case BaseKey::Unmappable:
    case BaseKey::EndOfInput: break;
  }
  throw std::invalid_argument("no bytes for the key " + nameOf(key));
}

}  // namespace tarvelo::testing
