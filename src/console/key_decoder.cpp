/*
 * Turns each fed byte into one character key without modifiers and queues the keys in order of
 * arrival for nextKey. No byte is held back between feeds, so there is no partial key to report or
 * expire.
 */
#include "console/key_decoder.h"

namespace tarvelo {

KeyDecoder::KeyDecoder(std::uint8_t eraseCharacter) : eraseCharacter_(eraseCharacter) {}
void KeyDecoder::feed(std::string_view bytes) { pending_.append(bytes); decodeAvailable(); }
std::optional<Key> KeyDecoder::nextKey() {
  if (keys_.empty()) return std::nullopt;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}
bool KeyDecoder::hasPartial() const { return false; }
void KeyDecoder::expirePartial() {}
void KeyDecoder::clear() { pending_.clear(); keys_.clear(); }
void KeyDecoder::decodeAvailable() {
  for (char c : pending_) keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
  pending_.clear();
}

}  // namespace tarvelo
