// Terminal output split as ECMA-48 reads it.
#include "support/terminal_output.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvelo::testing {

void PrintTo(const TerminalToken& token, std::ostream* out) {
  *out << "{kind " << static_cast<int>(token.kind) << ", "
       << ::testing::PrintToString(std::string(token.bytes)) << "}";
}

namespace {

using Kind = TerminalToken::Kind;

TEST(TerminalOutput, SplitsTextControlsAndSequences) {
  const struct {
    std::string bytes;
    std::vector<TerminalToken> tokens;
  } cases[] = {
      {"abc\xe2\x86\x90", {{Kind::Text, "abc\xe2\x86\x90"}}},
      {"a\r\nb",
       {{Kind::Text, "a"}, {Kind::Control, "\r"}, {Kind::Control, "\n"}, {Kind::Text, "b"}}},
      {"\x7f", {{Kind::Control, "\x7f"}}},
      {"\x1b[0;37;44mX", {{Kind::ControlSequence, "\x1b[0;37;44m"}, {Kind::Text, "X"}}},
      {"\x1b[?25l\x1b[1 q",
       {{Kind::ControlSequence, "\x1b[?25l"}, {Kind::ControlSequence, "\x1b[1 q"}}},
      {"\x1b]12;#AAAAAA\x1b\\", {{Kind::ControlString, "\x1b]12;#AAAAAA\x1b\\"}}},
      {"\x1b]112;\a.", {{Kind::ControlString, "\x1b]112;\a"}, {Kind::Text, "."}}},
      {"\x1b_marker\x1b\\", {{Kind::ControlString, "\x1b_marker\x1b\\"}}},
      {"\x1b"
       "7\x1b(B",
       {{Kind::EscapeSequence,
         "\x1b"
         "7"},
        {Kind::EscapeSequence, "\x1b(B"}}},
      // An ESC written raw among glyphs: it starts no sequence, and what follows is text again.
      {"\x1b\xe2\x88\x9f", {{Kind::Malformed, "\x1b\xe2"}, {Kind::Text, "\x88\x9f"}}},
      {"\x1b?", {{Kind::EscapeSequence, "\x1b?"}}},  // a private two-byte sequence
      // Sequences cut short, by the end or by a byte that cannot stand in them.
      {"\x1b", {{Kind::Malformed, "\x1b"}}},
      {"\x1b[12", {{Kind::Malformed, "\x1b[12"}}},
      {"\x1b[1\xe2", {{Kind::Malformed, "\x1b[1"}, {Kind::Text, "\xe2"}}},
      {"\x1b[1\r", {{Kind::Malformed, "\x1b[1"}, {Kind::Control, "\r"}}},
      {"\x1b]12;x", {{Kind::Malformed, "\x1b]12;x"}}},
      {"\x1b]12\x1b[m", {{Kind::Malformed, "\x1b]12"}, {Kind::ControlSequence, "\x1b[m"}}},
      {"\x1b\x1b[m", {{Kind::Malformed, "\x1b"}, {Kind::ControlSequence, "\x1b[m"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(readTerminalOutput(c.bytes), c.tokens) << c.bytes;
}

TEST(TerminalOutput, Utf8TextWithoutC1Controls) {
  for (const char* good : {"", "abc", "\xe2\x86\x90", "\xc2\xa0", "\xf0\x9f\x98\x80"})
    EXPECT_TRUE(utf8WithoutC1Controls(good)) << good;
  // A C1 control (CSI), a lone continuation byte, an overlong form, a surrogate, a cut sequence.
  for (const char* bad : {"\xc2\x9b", "\x9b", "\xc0\xaf", "\xed\xa0\x80", "\xe2\x86"})
    EXPECT_FALSE(utf8WithoutC1Controls(bad)) << ::testing::PrintToString(std::string(bad));
}

}  // namespace
}  // namespace tarvelo::testing
