#include "terminal_codec/key_decoder.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

#include "screen/cp437.h"
#include "terminal_codec/escape_sequences.h"
#include "terminal_codec/key_tables.h"

namespace tarvelo {
namespace {

using escape::kCsiIntroducer;
using escape::kEscape;
using escape::kOscIntroducer;
using escape::kSs3Introducer;

// A control sequence longer than this is garbage, not a key: it is dropped.
constexpr std::size_t kLongestSequence = 64;

// What the terminal said in answer to a question, rather than a key.
enum class Answer : std::uint8_t { None, CursorColour, DeviceAttributes };

// One decoding step: `consumed` bytes make up `key` (none for bytes that mean nothing, or for an
// answer); `consumed` 0 means the bytes so far may begin a longer sequence.
struct Decoded {
  std::size_t consumed = 0;
  std::optional<Key> key;
  bool overlong = false;  // a sequence cut at kLongestSequence: the rest of it is to be skipped
  Answer answer = Answer::None;
  std::string_view text{};  // the colour answered
};

namespace cc = control_code;
using namespace key_tables;

constexpr Key other() { return Key::named(BaseKey::Other); }

// Modifier parameter of the xterm convention: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta); Meta counts
// as Alt.
std::uint8_t modifiersFromParameter(int parameter) {
  if (parameter < 2) return modifier::None;
  const int bits = parameter - 1;
  std::uint8_t held = modifier::None;
  if ((bits & 1) != 0) held |= modifier::Shift;
  if ((bits & (2 | 8)) != 0) held |= modifier::Alt;
  if ((bits & 4) != 0) held |= modifier::Ctrl;
  return held;
}

// A key of the cursor pad or a function key with the modifiers held. The PC keyboard gives the
// cursor pad the same keys with Shift as without.
Key withModifiers(Key key, std::uint8_t held) {
  if (key.base != BaseKey::Function) held &= static_cast<std::uint8_t>(~modifier::Shift);
  return key.with(held);
}

template <typename Entry, std::size_t N, typename Matches>
std::optional<Key> lookUp(const std::array<Entry, N>& table, Matches matches) {
  const auto found = std::find_if(table.begin(), table.end(), matches);
  if (found == table.end()) return std::nullopt;
  return found->key;
}

std::optional<std::uint8_t> glyphCode(char32_t character) {
  for (const GlyphLookAlike& lookAlike : kGlyphLookAlikes)
    if (lookAlike.character == character) return lookAlike.code;
  return cp437FromUnicode(character);
}

// A character typed as text. Glyphs of codes below 32 would act as edit commands (the note glyph
// is 13, Enter), so only those that type themselves anyway are passed on; the rest, like any
// character the set does not have, are refused.
Key textKey(char32_t character) {
  if (character >= 0x20 && character < 0x7F)
    return Key::character(static_cast<std::uint8_t>(character));
  const auto code = glyphCode(character);
  if (!code) return named(BaseKey::Unmappable);
  if (*code < 32 && !isTypingControlCode(*code)) return named(BaseKey::Unmappable);
  return Key::character(*code);
}

// Alt with a character: the letters (as capitals) and the top row keys that the PC keyboard
// reports, any other Alt combination with a printable character as a key of no use. Never text.
Key altKey(char32_t character) {
  if (character >= 'a' && character <= 'z')
    return Key::character(static_cast<std::uint8_t>(character - 'a' + 'A'), modifier::Alt);
  if ((character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
      character == '-' || character == '=')
    return Key::character(static_cast<std::uint8_t>(character), modifier::Alt);
  return other();
}

// A byte below 32 or DEL typed alone: the terminal's erase character is Backspace, a zero byte
// is Ctrl+2 (or Ctrl+Space), any other is its control code.
Key controlKey(unsigned char byte, std::uint8_t eraseCharacter) {
  if (byte == eraseCharacter) return Key::character(cc::Backspace);
  if (byte == cc::Null) return Key::character('2', modifier::Ctrl);
  return Key::character(byte);
}

// Decodes one UTF-8 character. A byte that cannot start or continue a valid sequence is read as
// Latin-1, as a terminal not set to UTF-8 would mean it; so is a lead byte that nothing more
// follows once the wait for the rest has run out (an 8-bit terminal's é is a lone 0xE9).
struct Utf8 {
  std::size_t consumed = 0;  // 0: incomplete
  char32_t character = 0;
};

Utf8 decodeUtf8(std::string_view bytes, MoreBytes more) {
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
    if (i == bytes.size()) return more == MoreBytes::NoneFollow ? Utf8{1, lead} : Utf8{0, 0};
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
Key modifiedCharacter(int character, std::uint8_t held) {
  const auto c = static_cast<char32_t>(character);
  if ((held & modifier::Alt) != 0) {
    if (c == cc::Backspace || c == cc::DeleteCharacter)
      return Key::character(cc::Backspace, modifier::Alt);
    if (c < 0x20) return Key::character(static_cast<std::uint8_t>(c), modifier::Alt);
    return altKey(c);
  }
  if ((held & modifier::Ctrl) != 0) {
    if ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_'))
      return Key::character(static_cast<std::uint8_t>(c & 0x1F));
    return lookUp(kCtrlCharacterKeys,
                  [&](const CharacterKey& entry) { return entry.character == c; })
        .value_or(other());
  }
  if (c == cc::Tab) return Key::character(cc::Tab, held & modifier::Shift);
  if (c == cc::DeleteCharacter) return Key::character(cc::Backspace);
  if (c < 0x20) return Key::character(static_cast<std::uint8_t>(c));
  return textKey(c);
}

Key tildeKey(int number, std::uint8_t held) {
  const auto key =
      lookUp(kTildeKeys, [&](const NumberedKey& entry) { return entry.number == number; });
  return key ? withModifiers(*key, held) : other();
}

std::optional<Key> finalKey(const auto& table, char final) {
  return lookUp(table, [&](const FinalKey& entry) { return entry.final == final; });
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
    // rxvt's modifier suffixes.
    case '$': return tildeKey(first, modifier::Shift);
    case '^': return tildeKey(first, modifier::Ctrl);
    case '@': return tildeKey(first, modifier::Shift | modifier::Ctrl);
    case 'u': return modifiedCharacter(first, modifiersFromParameter(parameter(*values, 1, 1)));
    default: break;
  }
  if (auto key = lookUp(kEditingFunctionKeys, [&](const EditingFunction& entry) {
        return entry.final == sequence.final && entry.parameters == sequence.parameters;
      }))
    return *key;
  if (auto key = finalKey(kCsiFinalKeys, sequence.final)) return *key;
  // CSI 1;m X, or the older CSI m X with the modifier alone.
  const int modifiers = values->size() >= 2 ? parameter(*values, 1, 1) : first;
  if (auto key = finalKey(kLetterKeys, sequence.final))
    return withModifiers(*key, modifiersFromParameter(modifiers));
  return other();
}

// SS3: cursor keys and F1-F4 of the application modes, rxvt's Ctrl with the cursor keys, and the
// numeric keypad in application mode, which types its characters.
Key ss3Key(const Sequence& sequence) {
  const auto values = numbers(sequence.parameters);
  if (!values || !sequence.intermediates.empty()) return other();
  const char final = sequence.final;
  if (auto key = finalKey(kLetterKeys, final))
    return withModifiers(*key, modifiersFromParameter(parameter(*values, values->size() - 1, 1)));
  if (final >= 'j' && final < 'j' + static_cast<int>(kKeypadCharacters.size()))
    return Key::character(
        static_cast<std::uint8_t>(kKeypadCharacters[static_cast<std::size_t>(final - 'j')]));
  return finalKey(kSs3FinalKeys, final).value_or(other());
}

// Alt added to a key decoded from a sequence (ESC ESC [ ..., as rxvt and Meta-sends-Escape
// send): a key without a character takes it as a modifier; a character from the keypad or a
// reported character with Alt is of no use.
Key withAlt(Key key) {
  if (key.base == BaseKey::Character || key.base == BaseKey::Other ||
      key.base == BaseKey::Unmappable)
    return other();
  return key.with(modifier::Alt);
}

// An operating system command from `bytes` starting at the ESC, ended by BEL or ST: taken only
// as the answer to the question for the cursor colour (OSC 12 ; colour); any other is dropped,
// and so is one without its end within kLongestSequence bytes.
Decoded decodeOperatingSystemCommand(std::string_view bytes) {
  const std::size_t limit = std::min(bytes.size(), kLongestSequence);
  for (std::size_t i = 2; i < limit; ++i) {
    std::size_t end = 0;
    if (bytes[i] == escape::kBell) end = i + 1;
    if (bytes[i] == kEscape) {
      if (i + 1 == bytes.size()) return {};
      if (bytes[i + 1] != escape::kStringTerminatorFinal) return {i, std::nullopt};
      end = i + 2;
    }
    if (end == 0) continue;
    const std::string_view command = bytes.substr(2, i - 2);
    if (!command.starts_with("12;")) return {end, std::nullopt};
    return {end, std::nullopt, false, Answer::CursorColour, command.substr(3)};
  }
  if (limit == kLongestSequence) return {limit, std::nullopt};
  return {};
}

// ESC [ ... or ESC O ..., from `bytes` starting at the ESC.
Decoded decodeSequence(std::string_view bytes, bool answersAsked) {
  if (bytes.size() < 3) return {};
  // The Linux console's F1 to F5: ESC [ [ A .. E
  if (bytes[1] == kCsiIntroducer && bytes[2] == '[') {
    if (bytes.size() < 4) return {};
    const char letter = bytes[3];
    if (letter >= 'A' && letter <= 'E')
      return {4, function(static_cast<std::uint8_t>(letter - 'A' + 1))};
    return {4, other()};
  }
  const auto sequence = scanSequence(bytes, 2);
  if (!sequence) return {};
  if (sequence->broken)
    return {sequence->length, std::nullopt, sequence->length == kLongestSequence};
  if (answersAsked && bytes[1] == kCsiIntroducer && sequence->final == 'c' &&
      sequence->parameters.starts_with('?') && sequence->intermediates.empty())
    return {sequence->length, std::nullopt, false, Answer::DeviceAttributes};
  return {sequence->length, bytes[1] == kCsiIntroducer ? csiKey(*sequence) : ss3Key(*sequence)};
}

constexpr Key kAltEscape = Key::character(control_code::Escape, modifier::Alt);

Decoded decodeEscape(std::string_view bytes, std::uint8_t eraseCharacter, MoreBytes more,
                     bool answersAsked) {
  if (bytes.size() < 2) return {};
  const char second = bytes[1];
  if (second == kCsiIntroducer || second == kSs3Introducer)
    return decodeSequence(bytes, answersAsked);
  if (second == kOscIntroducer && answersAsked) return decodeOperatingSystemCommand(bytes);
  if (second == kEscape) {
    if (bytes.size() < 3) return {};
    if (bytes[2] == kCsiIntroducer || bytes[2] == kSs3Introducer) {
      const Decoded inner = decodeSequence(bytes.substr(1), false);
      if (inner.consumed == 0) return {};
      if (!inner.key) return {inner.consumed + 1, std::nullopt, inner.overlong};
      return {inner.consumed + 1, withAlt(*inner.key)};
    }
    return {2, kAltEscape};
  }
  const auto byte = static_cast<unsigned char>(second);
  if (byte < 0x20 || byte == cc::DeleteCharacter)  // Alt with a control key: Alt+Backspace, ...
    return {2, controlKey(byte, eraseCharacter).with(modifier::Alt)};
  const Utf8 character = decodeUtf8(bytes.substr(1), more);
  if (character.consumed == 0) return {};
  return {1 + character.consumed, altKey(character.character)};
}

// A colour as terminals name it, and nothing that could carry a control into the restore bytes.
bool isColourName(std::string_view text) {
  if (text.empty() || text.size() > KeyDecoder::kLongestColourAnswer) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == ':' || c == '/' || c == '#' ||
           c == '.';
  });
}

}  // namespace

Key awaitKey(KeyDecoder& decoder, ByteWait& wait) {
  for (;;) {
    wait.beforeKey();
    if (auto key = decoder.nextKey()) return *key;
    const bool partial = decoder.hasPartial();
    if (!wait.waitForBytes(partial ? kLoneEscapeWaitMilliseconds : ByteWait::kForever) && partial)
      decoder.expirePartial();
  }
}

KeyDecoder::KeyDecoder(std::uint8_t eraseCharacter) : eraseCharacter_(eraseCharacter) {}

void KeyDecoder::feed(std::string_view bytes) {
  pending_.append(bytes);
  decodeAvailable(MoreBytes::MayFollow);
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
// Alt+O it also is, ESC ESC Alt+Esc and ESC [ Alt+[ (a key of no use); a cut-off control
// sequence is dropped; the bytes of a cut-off character count one by one (never dropped).
void KeyDecoder::expirePartial() {
  skippingSequence_ = false;
  if (pending_ == std::string{kEscape}) {
    keys_.push_back(Key::character(control_code::Escape));
  } else if (pending_ == std::string{kEscape, kSs3Introducer}) {
    keys_.push_back(altKey('O'));
  } else if (pending_ == std::string{kEscape, kEscape}) {
    keys_.push_back(kAltEscape);
  } else if (pending_ == std::string{kEscape, kCsiIntroducer}) {
    keys_.push_back(other());
  } else {
    decodeAvailable(MoreBytes::NoneFollow);
  }
  pending_.clear();
}

void KeyDecoder::clear() {
  skippingSequence_ = false;
  pending_.clear();
  keys_.clear();
}

void KeyDecoder::decodeAvailable(MoreBytes more) {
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
      decoded = decodeEscape(rest, eraseCharacter_, more, answersAsked_);
    } else if (byte == eraseCharacter_ || byte < 0x20 || byte == cc::DeleteCharacter) {
      decoded = {1, controlKey(byte, eraseCharacter_)};
    } else {
      const Utf8 character = decodeUtf8(rest, more);
      if (character.consumed != 0) decoded = {character.consumed, textKey(character.character)};
    }
    if (decoded.consumed == 0) break;
    if (decoded.key) keys_.push_back(*decoded.key);
    if (decoded.answer == Answer::DeviceAttributes) answersAwaited_ = false;
    if (decoded.answer == Answer::CursorColour && isColourName(decoded.text))
      cursorColour_ = std::string(decoded.text);
    skippingSequence_ = decoded.overlong;
    position += decoded.consumed;
  }
  pending_.erase(0, position);
}

}  // namespace tarvelo
