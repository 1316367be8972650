// A fuzzer's bytes as the keys of a console keyboard, shared by the fuzz targets that type.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "console/key.h"
#include "console/key_source.h"
#include "support/key_names.h"

namespace tarvelo::fuzz {

// Bytes as keys. 0xFF is a prefix: 0xFF 0xFF is the character 255, 0xFF 0xFE switches between
// typing (no key waiting when the program looks) and pasting (the next key already waiting),
// 0xFF 0xFD s resizes the window to size s when onResize is set, and 0xFF n c for other n is any
// other key (see namedKey) with c its code. onWait runs whenever the program waits for a key;
// once the bytes are used up every key is the end of input.
class FuzzKeys final : public KeySource {
 public:
  explicit FuzzKeys(std::string_view bytes) : bytes_(bytes) { skipModeSwitches(); }
  bool keyWaiting() override { return pasting_ && position_ < bytes_.size(); }
  Key readKey() override {
    if (onWait) onWait();
    for (;;) {
      if (position_ >= bytes_.size()) return Key::endOfInput();
      const auto byte = next();
      Key key = Key::character(byte);
      if (byte == 0xFF && position_ < bytes_.size()) {
        const auto n = next();
        const std::uint8_t code = n != 0xFF && position_ < bytes_.size() ? next() : 0;
        if (n == 0xFD && onResize) {
          onResize(code);
          skipModeSwitches();
          continue;
        }
        if (n != 0xFF) key = namedKey(n, code);
      }
      skipModeSwitches();
      return key;
    }
  }
  void discardWaitingKeys() override {
    while (keyWaiting()) readKey();
  }
  bool exhausted() const { return position_ >= bytes_.size(); }
  std::function<void()> onWait;
  std::function<void(std::uint8_t)> onResize;

 private:
  std::uint8_t next() { return static_cast<std::uint8_t>(bytes_[position_++]); }
  void skipModeSwitches() {
    while (position_ + 1 < bytes_.size() && static_cast<std::uint8_t>(bytes_[position_]) == 0xFF &&
           static_cast<std::uint8_t>(bytes_[position_ + 1]) == 0xFE) {
      pasting_ = !pasting_;
      position_ += 2;
    }
  }
  // Any key there is: a base key and its modifiers from the list of every base key, with a
  // character code or a function key's number.
  static Key namedKey(std::uint8_t n, std::uint8_t code) {
    static const std::vector<BaseKey> kBases = testing::everyBaseKey();
    const BaseKey base = kBases[n % kBases.size()];
    const auto held = static_cast<std::uint8_t>((n / kBases.size()) % 8);
    if (base == BaseKey::Character) return Key::character(code, held);
    if (base == BaseKey::Function)
      return Key::function(static_cast<std::uint8_t>(1 + code % 12), held);
    if (base == BaseKey::EndOfInput) return Key::endOfInput();
    return Key::named(base, held);
  }

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool pasting_ = false;
};

}  // namespace tarvelo::fuzz
