// Code page 437, the PC's 8-bit character set: every code 0..255 has a glyph, the codes below 32
// and 127 included (1 is a smiling face, 127 a house), so a cell's character is never a control.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarvelo {

// The Unicode character showing the glyph of a code. Codes 0 and 255 are blanks (U+0020, U+00A0).
char32_t cp437ToUnicode(std::uint8_t code);

// The code whose glyph is the given character, when code page 437 has it. U+0020 gives 32.
std::optional<std::uint8_t> cp437FromUnicode(char32_t character);

// Appends the UTF-8 encoding of a character.
void appendUtf8(std::string& out, char32_t character);

}  // namespace tarvelo
