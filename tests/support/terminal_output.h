// Terminal output read as ECMA-48 does (7-bit codes): text, single control characters, control
// sequences (CSI), control strings (OSC, DCS, APC, PM, SOS, up to ST; an OSC also up to BEL as
// xterm takes it), other escape sequences, and what is none of these. Tests use it to tell the
// controls a program writes on purpose from bytes that only look like text.
#pragma once

#include <string_view>
#include <vector>

namespace tarvelo::testing {

struct TerminalToken {
  enum class Kind {
    Text,             // bytes with no control meaning in 7-bit codes (0x20..0x7E, 0x80..0xFF)
    Control,          // one C0 control other than ESC, or DEL
    ControlSequence,  // ESC [ parameters (0x30..0x3F) intermediates (0x20..0x2F) final (0x40..0x7E)
    ControlString,    // ESC ] / P / X / ^ / _ ... ST (ESC \); an OSC may end with BEL instead
    EscapeSequence,   // ESC intermediates (0x20..0x2F) final (0x30..0x7E), e.g. ESC 7
    Malformed,        // an ESC that starts none of these, up to the byte that breaks it
  };
  Kind kind;
  std::string_view bytes;
  friend bool operator==(const TerminalToken&, const TerminalToken&) = default;
};

// Every byte lands in exactly one token, in order.
std::vector<TerminalToken> readTerminalOutput(std::string_view bytes);

// Well-formed UTF-8 (shortest forms, no surrogates) of characters that are no C1 control
// (U+0080..U+009F): text a UTF-8 terminal shows as glyphs.
bool utf8WithoutC1Controls(std::string_view bytes);

}  // namespace tarvelo::testing
