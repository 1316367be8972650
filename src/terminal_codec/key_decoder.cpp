#include "terminal_codec/key_decoder.h"

#include <algorithm>
#include <vector>

#include "screen/cp437.h"
#include "terminal_codec/escape_sequences.h"

namespace tarvelo {
namespace {

using escape::kCsiIntroducer;
using escape::kEscape;
using escape::kSs3Introducer;

// A control sequence longer than this is garbage, not a key: it is dropped.
constexpr std::size_t kLongestSequence = 64;

// One decoding step: `consumed` bytes make up `key` (none for bytes that mean nothing);
// `consumed` 0 means the bytes so far may begin a longer sequence.
struct Decoded {
  std::size_t consumed = 0;
  std::optional<Key> key;
  bool overlong = false;  // a sequence cut at kLongestSequence: the rest of it is to be skipped
};

constexpr Key other() { return Key::named(ExtendedKey::Other); }

// Modifier parameter of the xterm convention: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool any() const { return shift || alt || ctrl; }
};

Modifiers modifiersFromParameter(int parameter) {
  if (parameter < 2) return {};
  const int bits = parameter - 1;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// The cursor pad as the PC keyboard gives it: Shift changes nothing, Ctrl gives the Ctrl keys
// that exist, Alt gives keys with no use in a line.
Key cursorPadKey(ExtendedKey base, Modifiers modifiers) {
  if (modifiers.alt) return other();
  if (!modifiers.ctrl) return Key::named(base);
  switch (base) {
    case ExtendedKey::Left: return Key::named(ExtendedKey::CtrlLeft);
    case ExtendedKey::Right: return Key::named(ExtendedKey::CtrlRight);
    case ExtendedKey::Home: return Key::named(ExtendedKey::CtrlHome);
    case ExtendedKey::End: return Key::named(ExtendedKey::CtrlEnd);
    case ExtendedKey::PageUp: return Key::named(ExtendedKey::CtrlPageUp);
    case ExtendedKey::PageDown: return Key::named(ExtendedKey::CtrlPageDown);
    default: return other();
  }
}

Key functionKey(int number, Modifiers modifiers) {
  const auto n = static_cast<std::uint8_t>(number);
  return Key::named(modifiers.any() ? ExtendedKey::ModifiedFunctionKey : ExtendedKey::FunctionKey,
                    n);
}

// Look-alikes that terminals send for glyphs of the set.
std::optional<std::uint8_t> glyphCode(char32_t character) {
  switch (character) {
    case U'\u03B2': return 0xE1;  // beta, drawn as the sharp s
    case U'\u03BC': return 0xE6;  // mu, the micro sign
    case U'\u2126': return 0xEA;  // ohm sign, omega
    case U'\u2211': return 0xE4;  // n-ary sum, sigma
    case U'\u2208': return 0xEE;  // element of, epsilon
    case U'\u2205': case U'\u03D5': return 0xED;  // empty set and phi symbol, phi
    default: return cp437FromUnicode(character);
  }
}

// A character typed as text. Glyphs of codes below 32 would act as edit commands (the note glyph
// is 13, Enter), so only those that type themselves anyway are passed on; the rest, like any
// character the set does not have, are refused.
Key textKey(char32_t character) {
  if (character >= 0x20 && character < 0x7F)
    return Key::character(static_cast<std::uint8_t>(character));
  const auto code = glyphCode(character);
  if (!code) return Key::named(ExtendedKey::Unmappable);
  if (*code < 32 && !isTypingControlCode(*code))
    return Key::named(ExtendedKey::Unmappable);
  return Key::character(*code);
}

// Alt with a character: the letters and the top row keys that the PC keyboard reports, any other
// Alt combination as a key of no use. Never text.
Key altKey(char32_t character) {
  if (character >= 'a' && character <= 'z')
    return Key::alt(ExtendedKey::AltLetter, static_cast<std::uint8_t>(character - 'a' + 'A'));
  if (character >= 'A' && character <= 'Z')
    return Key::alt(ExtendedKey::AltLetter, static_cast<std::uint8_t>(character));
  if ((character >= '0' && character <= '9') || character == '-' || character == '=')
    return Key::alt(ExtendedKey::AltTopRow, static_cast<std::uint8_t>(character));
  return other();
}

// Decodes one UTF-8 character. A byte that cannot start or continue a valid sequence is read as
// Latin-1, as a terminal not set to UTF-8 would mean it.
struct Utf8 {
  std::size_t consumed = 0;  // 0: incomplete
  char32_t character = 0;
};

Utf8 decodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, lead};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) return {0, 0};
    const auto next = static_cast<unsigned char>(bytes[i]);
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (next < min || next > max) return {1, lead};
    value = (value << 6) | (next & 0x3Fu);
  }
  return {length, value};
}

// A control sequence after ESC [ or ESC O, by the grammar of ECMA-48: parameter bytes 0x30-0x3F,
// intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E. rxvt's modifier suffixes $, ^ and @
// end a sequence of digits.
struct Sequence {
  std::string_view parameters;
  std::string_view intermediates;
  char final = 0;
  std::size_t length = 0;  // bytes from the introducer's first byte (ESC) through the final
  bool broken = false;     // ended by a byte that has no place in a sequence, or cut off
};

// A sequence is cut at kLongestSequence bytes however the bytes arrived, so that the keys do not
// depend on how the terminal's writes were split; the decoder then skips the rest of it.
std::optional<Sequence> scanSequence(std::string_view bytes, std::size_t start) {
  const std::size_t limit = std::min(bytes.size(), kLongestSequence);
  std::size_t i = start;
  while (i < limit && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::size_t parametersEnd = i;
  if (i < limit && bytes[i] == '$' && parametersEnd > start) {
    return Sequence{bytes.substr(start, parametersEnd - start), {}, '$', i + 1, false};
  }
  while (i < limit && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == limit) {
    if (limit == kLongestSequence) return Sequence{{}, {}, 0, i, true};
    return std::nullopt;
  }
  const char final = bytes[i];
  if (final < 0x40 || final > 0x7E) return Sequence{{}, {}, 0, i, true};
  return Sequence{bytes.substr(start, parametersEnd - start),
                  bytes.substr(parametersEnd, i - parametersEnd), final, i + 1, false};
}

// Numeric parameters separated by ';'; an empty one is 0. nullopt for private forms (< = > ?).
std::optional<std::vector<int>> numbers(std::string_view parameters) {
  std::vector<int> values{0};
  for (char c : parameters) {
    if (c >= '0' && c <= '9') {
      if (values.back() < 100000) values.back() = values.back() * 10 + (c - '0');
    } else if (c == ';') {
      values.push_back(0);
    } else {
      return std::nullopt;
    }
  }
  return values;
}

int parameter(const std::vector<int>& values, std::size_t index, int fallback) {
  return index < values.size() && values[index] != 0 ? values[index] : fallback;
}

// A character with modifiers, as xterm's modifyOtherKeys (CSI 27;m;c~) and the CSI c;m u form
// report it.
Key modifiedCharacter(int character, Modifiers modifiers) {
  const auto c = static_cast<char32_t>(character);
  if (modifiers.alt) return altKey(c);
  if (modifiers.ctrl) {
    if ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_'))
      return Key::character(static_cast<std::uint8_t>(c & 0x1F));
    switch (c) {
      case 13: return Key::character(10);   // Ctrl+Enter
      case 8: case 127: return Key::character(127);  // Ctrl+Backspace
      case ' ': case '2': return Key::named(ExtendedKey::Ctrl2);
      case '6': return Key::character(30);
      case '-': return Key::character(31);
      default: return other();
    }
  }
  if (c == 9) return modifiers.shift ? Key::named(ExtendedKey::ShiftTab) : Key::character(9);
  if (c == 127) return Key::character(8);
  if (c < 0x20) return Key::character(static_cast<std::uint8_t>(c));
  return textKey(c);
}

// CSI n ~ and rxvt's CSI n $ / ^ / @ : the editing keypad and the function keys by number.
Key tildeKey(int number, Modifiers modifiers) {
  switch (number) {
    case 1: case 7: return cursorPadKey(ExtendedKey::Home, modifiers);
    case 2: return cursorPadKey(ExtendedKey::Insert, modifiers);
    case 3: return cursorPadKey(ExtendedKey::Delete, modifiers);
    case 4: case 8: return cursorPadKey(ExtendedKey::End, modifiers);
    case 5: return cursorPadKey(ExtendedKey::PageUp, modifiers);
    case 6: return cursorPadKey(ExtendedKey::PageDown, modifiers);
    case 11: case 12: case 13: case 14: case 15: return functionKey(number - 10, modifiers);
    case 17: case 18: case 19: case 20: case 21: return functionKey(number - 11, modifiers);
    case 23: case 24: return functionKey(number - 12, modifiers);
    // Shift+F3 to Shift+F10 on rxvt and the Linux console (the VT220's F13 to F20).
    case 25: case 26: return functionKey(number - 22, {true, modifiers.alt, modifiers.ctrl});
    case 28: case 29: return functionKey(number - 23, {true, modifiers.alt, modifiers.ctrl});
    case 31: case 32: case 33: case 34:
      return functionKey(number - 24, {true, modifiers.alt, modifiers.ctrl});
    default: return other();
  }
}

// Final letters shared by CSI and SS3: cursor keys, Home, End, F1 to F4.
std::optional<Key> letterKey(char final, Modifiers modifiers) {
  switch (final) {
    case 'A': return cursorPadKey(ExtendedKey::Up, modifiers);
    case 'B': return cursorPadKey(ExtendedKey::Down, modifiers);
    case 'C': return cursorPadKey(ExtendedKey::Right, modifiers);
    case 'D': return cursorPadKey(ExtendedKey::Left, modifiers);
    case 'H': return cursorPadKey(ExtendedKey::Home, modifiers);
    case 'F': return cursorPadKey(ExtendedKey::End, modifiers);
    case 'P': case 'Q': case 'R': case 'S': return functionKey(final - 'P' + 1, modifiers);
    default: return std::nullopt;
  }
}

Key csiKey(const Sequence& sequence) {
  if (!sequence.intermediates.empty()) return other();
  const auto values = numbers(sequence.parameters);
  if (!values) return other();
  const int first = parameter(*values, 0, 1);
  switch (sequence.final) {
    case '~':
      if (first == 27 && values->size() >= 3)
        return modifiedCharacter((*values)[2], modifiersFromParameter((*values)[1]));
      return tildeKey(first, modifiersFromParameter(parameter(*values, 1, 1)));
    case '$': return tildeKey(first, {true, false, false});
    case '^': return tildeKey(first, {false, false, true});
    case '@': return tildeKey(first, {true, false, true});
    case 'u': return modifiedCharacter(first, modifiersFromParameter(parameter(*values, 1, 1)));
    case 'Z': return Key::named(ExtendedKey::ShiftTab);
    // rxvt: Shift with the cursor keys.
    case 'a': return cursorPadKey(ExtendedKey::Up, {true, false, false});
    case 'b': return cursorPadKey(ExtendedKey::Down, {true, false, false});
    case 'c': return cursorPadKey(ExtendedKey::Right, {true, false, false});
    case 'd': return cursorPadKey(ExtendedKey::Left, {true, false, false});
    // st with its keypad in normal mode sends the editing function each key stands for: insert
    // mode (CSI 4 h), delete a character (CSI P, bare: F1 comes as SS3 P, CSI 11 ~ or with a
    // modifier parameter) and erase below (CSI J, for Ctrl+End).
    case 'h': return sequence.parameters == "4" ? Key::named(ExtendedKey::Insert) : other();
    case 'P':
      if (sequence.parameters.empty()) return Key::named(ExtendedKey::Delete);
      break;
    case 'J': return sequence.parameters.empty() ? Key::named(ExtendedKey::CtrlEnd) : other();
    default: break;
  }
  // CSI 1;m X, or the older CSI m X with the modifier alone.
  const int modifier = values->size() >= 2 ? parameter(*values, 1, 1) : first;
  return letterKey(sequence.final, modifiersFromParameter(modifier)).value_or(other());
}

// SS3: cursor keys and F1-F4 of the application modes, rxvt's Ctrl with the cursor keys, and the
// numeric keypad in application mode, which types its characters.
Key ss3Key(const Sequence& sequence) {
  const auto values = numbers(sequence.parameters);
  if (!values || !sequence.intermediates.empty()) return other();
  const Modifiers modifiers = modifiersFromParameter(parameter(*values, values->size() - 1, 1));
  if (auto key = letterKey(sequence.final, modifiers)) return *key;
  constexpr std::string_view kKeypad = "*+,-./0123456789";  // SS3 j .. SS3 y
  const char final = sequence.final;
  if (final >= 'j' && final <= 'y')
    return Key::character(
        static_cast<std::uint8_t>(kKeypad[static_cast<std::size_t>(final - 'j')]));
  switch (final) {
    case 'a': return cursorPadKey(ExtendedKey::Up, {false, false, true});
    case 'b': return cursorPadKey(ExtendedKey::Down, {false, false, true});
    case 'c': return cursorPadKey(ExtendedKey::Right, {false, false, true});
    case 'd': return cursorPadKey(ExtendedKey::Left, {false, false, true});
    case 'M': return Key::character(13);
    case 'X': return Key::character('=');
    default: return other();
  }
}

// Adds Alt to a key decoded from a sequence (ESC ESC [ ..., as rxvt and Meta-sends-Escape send).
Key withAlt(Key key) {
  const bool isFunctionKey = key.extended == ExtendedKey::FunctionKey ||
                             key.extended == ExtendedKey::ModifiedFunctionKey;
  if (key.kind == KeyKind::Extended && isFunctionKey)
    return Key::named(ExtendedKey::ModifiedFunctionKey, key.functionNumber);
  return other();
}

// ESC [ ... or ESC O ..., from `bytes` starting at the ESC.
Decoded decodeSequence(std::string_view bytes) {
  if (bytes.size() < 3) return {};
  // The Linux console's F1 to F5: ESC [ [ A .. E
  if (bytes[1] == kCsiIntroducer && bytes[2] == '[') {
    if (bytes.size() < 4) return {};
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E') return {4, functionKey(letter - 'A' + 1, {})};
    return {4, other()};
  }
  const auto sequence = scanSequence(bytes, 2);
  if (!sequence) return {};
  if (sequence->broken) return {sequence->length, std::nullopt, sequence->length == kLongestSequence};
  return {sequence->length, bytes[1] == kCsiIntroducer ? csiKey(*sequence) : ss3Key(*sequence)};
}

Decoded decodeEscape(std::string_view bytes) {
  if (bytes.size() < 2) return {};
  const char second = bytes[1];
  if (second == kCsiIntroducer || second == kSs3Introducer) return decodeSequence(bytes);
  if (second == kEscape) {
    if (bytes.size() < 3) return {};
    if (bytes[2] == kCsiIntroducer || bytes[2] == kSs3Introducer) {
      const Decoded inner = decodeSequence(bytes.substr(1));
      if (inner.consumed == 0) return {};
      if (!inner.key) return {inner.consumed + 1, std::nullopt, inner.overlong};
      return {inner.consumed + 1, withAlt(*inner.key)};
    }
    return {2, other()};  // Alt+Esc
  }
  const auto byte = static_cast<unsigned char>(second);
  if (byte < 0x20 || byte == 0x7F) return {2, other()};  // Alt with a control key
  const Utf8 character = decodeUtf8(bytes.substr(1));
  if (character.consumed == 0) return {};
  return {1 + character.consumed, altKey(character.character)};
}

}  // namespace

KeyDecoder::KeyDecoder(std::uint8_t eraseCharacter) : eraseCharacter_(eraseCharacter) {}

void KeyDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  decodeAvailable();
}

std::optional<Key> KeyDecoder::nextKey() {
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

std::size_t KeyDecoder::dropKeysOtherThan(const Key& kept) {
  return std::erase_if(keys_, [&](const Key& key) { return key != kept; });
}

bool KeyDecoder::hasPartial() const { return !pending_.empty() || skippingSequence_; }

// What is held is a prefix no sequence completed in time: a lone Esc is the Esc key, ESC O the
// Alt+O it also is, and ESC [ Alt+[; a cut-off sequence or character is dropped.
void KeyDecoder::expirePartial() {
  skippingSequence_ = false;
  if (pending_ == std::string{kEscape}) {
    keys_.push_back(Key::character(27));
  } else if (pending_ == std::string{kEscape, kSs3Introducer}) {
    keys_.push_back(altKey('O'));
  } else if (pending_ == std::string{kEscape, kCsiIntroducer} ||
             pending_ == std::string{kEscape, kEscape}) {
    keys_.push_back(other());
  }
  pending_.clear();
}

void KeyDecoder::clear() {
  skippingSequence_ = false;
  pending_.clear();
  keys_.clear();
}

void KeyDecoder::decodeAvailable() {
  const std::string_view bytes(pending_);
  std::size_t position = 0;
  while (position < bytes.size()) {
    const std::string_view rest = bytes.substr(position);
    const auto byte = static_cast<unsigned char>(rest[0]);
    if (skippingSequence_) {
      // The rest of an overlong sequence: parameter and intermediate bytes, then its final byte.
      if (byte < 0x20 || byte > 0x3F) skippingSequence_ = false;
      if (skippingSequence_ || (byte >= 0x40 && byte <= 0x7E)) {
        ++position;
        continue;
      }
    }
    Decoded decoded;
    if (byte == static_cast<unsigned char>(kEscape)) {
      decoded = decodeEscape(rest);
    } else if (byte == eraseCharacter_) {
      decoded = {1, Key::character(8)};
    } else if (byte == 0) {
      decoded = {1, Key::named(ExtendedKey::Ctrl2)};
    } else if (byte < 0x20 || byte == 0x7F) {
      decoded = {1, Key::character(byte)};
    } else {
      const Utf8 character = decodeUtf8(rest);
      if (character.consumed != 0) decoded = {character.consumed, textKey(character.character)};
    }
    if (decoded.consumed == 0) break;
    if (decoded.key) keys_.push_back(*decoded.key);
    skippingSequence_ = decoded.overlong;
    position += decoded.consumed;
  }
  pending_.erase(0, position);
}

}  // namespace tarvelo
