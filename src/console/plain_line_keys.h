// The keys of plain lines of bytes, as redirected standard input and the web page's plain view
// send them: 13 ends a line; so does 10 unless it directly follows a 13, so lines with LF and
// with CR LF ends both work. A zero byte is typed as kZeroByteCode; every other byte is its own
// key.
#pragma once

#include <optional>

#include "console/key.h"

namespace tarvelo {

class PlainLineKeys {
 public:
  // The key of the next byte; none for the LF of a CR LF pair.
  std::optional<Key> keyFor(unsigned char byte) {
    const bool afterCarriageReturn = lastWasCarriageReturn_;
    lastWasCarriageReturn_ = byte == control_code::CarriageReturn;
    if (byte == control_code::LineFeed) {
      if (afterCarriageReturn) return std::nullopt;
      return Key::character(control_code::Enter);
    }
    if (byte == 0) return Key::character(kZeroByteCode);
    return Key::character(byte);
  }

 private:
  bool lastWasCarriageReturn_ = false;
};

}  // namespace tarvelo
