/*
 * Splits terminal output into tokens, and tests whether bytes are UTF-8 free of C1 controls.
 * readTerminalOutput walks the bytes once, handing each ESC to escapeAt and taking other controls
 * singly and text in runs. Tokens are views into the input, so its buffer must outlive them. The
 * UTF-8 test stands apart and can be used on its own.
 */
#include "support/terminal_output.h"

namespace tarvelo::testing {
namespace {

using Kind = TerminalToken::Kind;

constexpr char kEsc = '\x1b';

// Goes through unsigned char because plain char may be signed, which would make bytes from 0x80 up
// negative.
bool within(char c, int low, int high) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= low && byte <= high;
}

bool isControl(char c) { return within(c, 0x00, 0x1F) || c == '\x7f'; }

// The token that starts at `at`, an ESC.
TerminalToken escapeAt(std::string_view bytes, std::size_t at) {
  std::size_t i = at + 1;
  // Captures `i` by reference: a token runs from `at` up to wherever `i` stands when it is made.
  // It holds at least the ESC, so the caller's loop moves on.
  const auto token = [&](Kind kind) { return TerminalToken{kind, bytes.substr(at, i - at)}; };
  if (i == bytes.size()) return token(Kind::Malformed);
  const char introducer = bytes[i];
  if (introducer == '[') {
    ++i;
    while (i < bytes.size() && within(bytes[i], 0x30, 0x3F)) ++i;
    while (i < bytes.size() && within(bytes[i], 0x20, 0x2F)) ++i;
    // The byte that breaks the sequence is left out and starts the next token.
    if (i == bytes.size() || !within(bytes[i], 0x40, 0x7E)) return token(Kind::Malformed);
    ++i;
    return token(Kind::ControlSequence);
  }
  if (introducer == ']' || introducer == 'P' || introducer == 'X' || introducer == '^' ||
      introducer == '_') {
    // The command string: 0x08..0x0D and 0x20..0x7E, then ST (or BEL after an OSC).
    for (++i; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\a' && introducer == ']') {
        ++i;
        return token(Kind::ControlString);
      }
      // An ESC without a backslash after it falls through to the range test, which ends the string
      // there.
      if (c == kEsc && i + 1 < bytes.size() && bytes[i + 1] == '\\') {
        i += 2;
        return token(Kind::ControlString);
      }
      // Anything else ends it unfinished; that byte starts the next token.
      if (!within(c, 0x08, 0x0D) && !within(c, 0x20, 0x7E)) return token(Kind::Malformed);
    }
    return token(Kind::Malformed);
  }
  while (i < bytes.size() && within(bytes[i], 0x20, 0x2F)) ++i;
  if (i == bytes.size() || !within(bytes[i], 0x30, 0x7E)) {
    if (i < bytes.size() && !isControl(bytes[i])) ++i;  // the byte that broke it, unless a control
    return token(Kind::Malformed);
  }
  ++i;
  return token(Kind::EscapeSequence);
}

}  // namespace

std::vector<TerminalToken> readTerminalOutput(std::string_view bytes) {
  std::vector<TerminalToken> tokens;
  std::size_t at = 0;
  while (at < bytes.size()) {
    TerminalToken token{Kind::Text, {}};
    if (bytes[at] == kEsc) {
      token = escapeAt(bytes, at);
    } else if (isControl(bytes[at])) {
      token = {Kind::Control, bytes.substr(at, 1)};
    } else {
      // Bytes from 0x80 up are not controls here, so UTF-8 characters stay whole within a run.
      std::size_t end = at;
      while (end < bytes.size() && !isControl(bytes[end])) ++end;
      token = {Kind::Text, bytes.substr(at, end - at)};
    }
    tokens.push_back(token);
    at += token.bytes.size();
  }
  return tokens;
}

bool utf8WithoutC1Controls(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    // Leads 0xC0 and 0xC1 could only start overlong forms, so two-byte leads begin at 0xC2.
    const std::size_t length = lead < 0x80    ? 1
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC2 ? 2
                                              : 0;
    if (length == 0 || lead > 0xF4 || i + length > bytes.size()) return false;
    char32_t character = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      character = (character << 6) | (next & 0x3Fu);
    }
    // Indexed by length, to catch overlong forms: 0xE0 0x80 0x80 decodes to 0, below the 0x800
    // that three bytes require. 0xC2 0x85 is well formed but decodes to 0x85, a C1 control, and is
    // refused too.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (character < smallest[length] || (character >= 0xD800 && character <= 0xDFFF) ||
        character > 0x10FFFF || (character >= 0x80 && character <= 0x9F))
      return false;
    i += length;
  }
  return true;
}

}  // namespace tarvelo::testing
