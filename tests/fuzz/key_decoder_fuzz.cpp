// The key decoder on arbitrary bytes, fed in arbitrary pieces: every byte is consumed (after
// expirePartial nothing is held), the keys do not depend on how the bytes were split, and no key
// is invented: a key needs at least one byte of its own, ASCII text comes only from its own bytes
// unless an escape sequence could have sent it (control codes also from the UTF-8 of their
// glyphs), and a cursor, function or Alt key needs an Esc in the input.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "terminal_codec/key_decoder.h"

namespace {

using tarvelo::BaseKey;
using tarvelo::Key;
using tarvelo::KeyDecoder;

void drain(KeyDecoder& decoder, std::vector<Key>& keys) {
  while (auto key = decoder.nextKey()) keys.push_back(*key);
}

// Small deterministic generator for the piece lengths.
struct Splitter {
  std::uint32_t state;
  std::size_t next(std::size_t left) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return 1 + state % (left < 8 ? left : 8);
  }
};

}  // namespace

// Byte 0: bit 0 picks the erase character (127 or 8), bit 1 lets pieces time out (expirePartial
// between pieces), bit 2 has the terminal's answers awaited (its cursor colour and device
// attributes, taken as answers); bytes 1 and 2 seed the split; the rest are the terminal's bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::uint8_t erase = (data[0] & 1) != 0 ? 8 : 127;
  const bool timeouts = (data[0] & 2) != 0;
  Splitter splitter{0x9E3779B9u ^ (static_cast<std::uint32_t>(data[1]) << 8 | data[2])};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);

  const bool answers = (data[0] & 4) != 0;
  KeyDecoder whole(erase);
  if (answers) whole.awaitAnswers();
  whole.feed(bytes);
  std::vector<Key> wholeKeys;
  drain(whole, wholeKeys);
  whole.expirePartial();
  FUZZ_REQUIRE(!whole.hasPartial());
  drain(whole, wholeKeys);

  KeyDecoder pieces(erase);
  if (answers) pieces.awaitAnswers();
  std::vector<Key> pieceKeys;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = splitter.next(bytes.size() - at);
    pieces.feed(bytes.substr(at, length));
    at += length;
    drain(pieces, pieceKeys);
    if (timeouts && (splitter.state & 3) == 0) {
      pieces.expirePartial();
      FUZZ_REQUIRE(!pieces.hasPartial());
      drain(pieces, pieceKeys);
    }
  }
  pieces.expirePartial();
  FUZZ_REQUIRE(!pieces.hasPartial());
  drain(pieces, pieceKeys);
  if (!timeouts) FUZZ_REQUIRE(pieceKeys == wholeKeys);

  std::array<std::size_t, 256> byteCount{};
  for (char c : bytes) ++byteCount[static_cast<unsigned char>(c)];
  const std::size_t escapes = byteCount[0x1B];
  for (const auto* keys : {&wholeKeys, &pieceKeys}) {
    FUZZ_REQUIRE(keys->size() <= bytes.size());
    std::array<std::size_t, 256> keyCount{};
    for (const Key& key : *keys) {
      FUZZ_REQUIRE(key.base != BaseKey::EndOfInput);
      if (key.isPlainCharacter()) {
        ++keyCount[key.code];
      } else if (escapes == 0) {
        // Without Esc the only other keys are Ctrl+2 (a zero byte) and a character the screen
        // cannot show.
        FUZZ_REQUIRE(key == Key::character('2', tarvelo::modifier::Ctrl) ||
                     key.base == BaseKey::Unmappable);
      }
    }
    std::size_t highBytes = 0;
    for (std::size_t c = 0x80; c < 256; ++c) highBytes += byteCount[c];
    std::size_t highKeys = 0;
    for (std::size_t c = 0; c < 256; ++c) {
      if (c >= 0x80) {
        highKeys += keyCount[c];
        continue;
      }
      std::size_t sources = byteCount[c] + escapes;
      if (c == 8) sources += byteCount[erase];  // the erase character is Backspace
      if (c == 127 || c == 8) sources += byteCount[127];
      if (c < 0x20 || c == 127) sources += highBytes;  // glyphs such as U+263A for code 1
      FUZZ_REQUIRE(keyCount[c] <= sources);
    }
    FUZZ_REQUIRE(highKeys <= highBytes + escapes);
  }
  return 0;
}
