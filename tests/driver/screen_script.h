// The screen operations of a driver script, one per line ("color 7 1", "print text", ...), shared
// by the driver, which runs them through the real console and terminal, and by the tests, which
// run them on a bare screen model to know what the terminal should show.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace tarvelo::screen_test {

// "\\" is a backslash and "\xHH" the byte HH; everything else stands for itself.
inline std::string unescapeScriptText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Runs a line's screen operation on anything with the screen's operations (TextScreen, Console).
// Returns false when the line is not a screen operation; `words` then stands after the name.
template <typename Screen>
bool applyScreenOperation(Screen& screen, const std::string& line, std::istringstream& words,
                          std::string& op) {
  words >> op;
  const std::string rest = line.size() > op.size() + 1
                               ? unescapeScriptText(std::string_view(line).substr(op.size() + 1))
                               : "";
  int a = 0;
  int b = 0;
  if (op == "color" && words >> a >> b) {
    screen.setColor(a, b);
  } else if (op == "locate" && words >> a >> b) {
    screen.locate(a, b);
  } else if (op == "cursor" && words >> a >> b) {
    screen.setCursor(a, b);
  } else if (op == "cls") {
    screen.clearScreen();
  } else if (op == "print") {
    screen.printLine(rest);
  } else if (op == "write") {
    screen.writeText(rest);
  } else if (op == "putc" && words >> a) {
    screen.putChar(static_cast<std::uint8_t>(a));
  } else if (op == "newline") {
    screen.newLine();
  } else if (op == "keyline") {
    screen.toggleFunctionKeyLine();
  } else {
    return false;
  }
  return true;
}

}  // namespace tarvelo::screen_test
