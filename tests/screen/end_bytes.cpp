/*
 * Looks for faults in the bytes a run ends with, in two passes over the tokens that
 * readTerminalOutput makes of them. The first pass covers the OSCs of the whole output, the second
 * what follows the last occurrence of the restore bytes. Faults are added to one string, so a
 * single call reports them all.
 */
#include "screen/end_bytes.h"

#include <vector>

#include "support/terminal_output.h"

namespace tarvelo::screen_test {
namespace {

using testing::TerminalToken;

// Spells out ESC, BEL, CR and LF, since raw they would act on the terminal that shows the failure
// message.
std::string shown(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\x1b') text += "ESC ";
    else if (c == '\a') text += "BEL";
    else if (c == '\r') text += "CR ";
    else if (c == '\n') text += "LF ";
    else text += c;
  }
  return text;
}

// CR, LF, CUD, or CUP to column 1 (its column parameter left out or 1).
bool movesToColumnOne(const TerminalToken& token) {
  const std::string_view bytes = token.bytes;
  if (token.kind == TerminalToken::Kind::Control) return bytes == "\r" || bytes == "\n";
  if (token.kind != TerminalToken::Kind::ControlSequence) return false;
  // Drops ESC, [ and the final byte: ESC[12;1H has seven characters, and the four from offset 2
  // are 12;1.
  const std::string_view parameters = bytes.substr(2, bytes.size() - 3);
  if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return false;
  if (bytes.back() == 'B') return parameters.find(';') == std::string_view::npos;
  if (bytes.back() != 'H') return false;
  const std::size_t semicolon = parameters.find(';');
  return semicolon == std::string_view::npos || parameters.substr(semicolon + 1) == "1" ||
         parameters.substr(semicolon + 1).empty();
}

}  // namespace

std::string endBytesFaults(std::string_view output, std::string_view restore) {
  std::string faults;
  for (const TerminalToken& token : testing::readTerminalOutput(output)) {
    if (token.kind != TerminalToken::Kind::ControlString || !token.bytes.starts_with("\x1b]"))
      continue;
    if (!token.bytes.ends_with('\a'))
      faults += "an OSC not ended by BEL: " + shown(token.bytes) + "\n";
    const std::string_view number = token.bytes.substr(2);
    if (number[number.find_first_not_of("0123456789")] != ';')
      faults += "an OSC without ';' after its number: " + shown(token.bytes) + "\n";
  }
  // The last occurrence counts, so restore bytes written earlier in the run are not taken for the
  // end.
  const std::size_t restoreAt = output.rfind(restore);
  if (restoreAt == std::string_view::npos) return faults + "no restore bytes\n";
  for (const TerminalToken& token :
       testing::readTerminalOutput(output.substr(restoreAt + restore.size()))) {
    if (!movesToColumnOne(token)) faults += "after the restore: " + shown(token.bytes) + "\n";
  }
  return faults;
}

}  // namespace tarvelo::screen_test
