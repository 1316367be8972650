#include "screen/screen_model.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "screen/cp437.h"
#include "driver/screen_script.h"

namespace tarvelo::screen_test {

ScreenCapture readDump(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("no dump at " + path);
  ScreenCapture model;
  std::string word;
  in >> word >> model.columns >> model.rows >> word >> model.cursorRow >> model.cursorColumn;
  for (int i = 0; i < model.columns * model.rows; ++i) {
    std::string hex;
    if (!(in >> hex) || hex.size() != 4) throw std::runtime_error("short dump at " + path);
    const auto value = static_cast<unsigned>(std::stoul(hex, nullptr, 16));
    model.cells.push_back(testing::capturedCell(
        Cell{static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)}));
  }
  return model;
}

ScreenCapture leftOnTerminal(const ScreenCapture& model, int terminalRows) {
  if (model.rows < terminalRows) return model;
  ScreenCapture left = model;
  left.rows = terminalRows - 1;
  left.cells.assign(model.cells.begin() + model.columns,
                    model.cells.begin() + model.columns * terminalRows);
  return left;
}

char32_t expectedCharacter(char32_t glyph, bool utf8) {
  if (utf8) return glyph;
  const std::uint8_t code = cp437FromUnicode(glyph).value_or('?');
  if (code >= 32 && code <= 126) return code;
  return code == 0 || code == 255 ? U' ' : U'?';
}

std::string paintedOutsideTheScreen(const Emulator& emulator) {
  for (int row = 1; row <= emulator.rows(); ++row) {
    for (int column = row > 25 ? 1 : 81; column <= emulator.columns(); ++column) {
      const ScreenCell cell = emulator.cell(row, column);
      if (cell.foreground != kDefaultColour || cell.background != kDefaultColour)
        return "cell " + std::to_string(row) + "," + std::to_string(column) + " has fg " +
               std::to_string(cell.foreground) + " bg " + std::to_string(cell.background);
      if (cell.character != U' ' && cell.character != 0)
        return "cell " + std::to_string(row) + "," + std::to_string(column) + " holds U+" +
               std::to_string(static_cast<std::uint32_t>(cell.character));
    }
  }
  return "";
}

namespace {

// How a cell in this attribute looks on the terminal. Without colour: the terminal's own colours,
// reverse video for a background other than black or blue, bold text for a foreground other than
// black or light grey (bold does not show on a blank), blink as it is.
struct Look {
  char32_t character;
  int foreground, background;
  bool blink, bold, reverse;
  friend bool operator==(const Look&, const Look&) = default;
};

Look expectedLook(const testing::CapturedCell& wanted, bool utf8, bool withoutColour) {
  const int foreground = wanted.colours.foreground;
  const int background = wanted.colours.background;
  const bool blink = wanted.colours.blink;
  const char32_t character = expectedCharacter(wanted.character, utf8);
  if (!withoutColour) return {character, foreground, background, blink, false, false};
  const bool bold = character != U' ' && foreground != colorNumber(CgaColor::Black) &&
                    foreground != colorNumber(CgaColor::LightGrey);
  const bool reverse = background != colorNumber(CgaColor::Black) &&
                       background != colorNumber(CgaColor::Blue);
  return {character, kDefaultColour, kDefaultColour, blink, bold, reverse};
}

Look lookOf(const ScreenCell& got, bool withoutColour) {
  return {got.character, got.foreground, got.background, got.blink,
          withoutColour && got.character != U' ' && got.bold, got.reverse};
}

void describe(std::ostream& out, const Look& look) {
  out << "U+" << std::hex << static_cast<unsigned>(look.character) << std::dec << " fg "
      << look.foreground << " bg " << look.background << (look.blink ? " blink" : "")
      << (look.bold ? " bold" : "") << (look.reverse ? " reverse" : "");
}

}  // namespace

std::string differencesFromModel(const Emulator& emulator, const ScreenCapture& model, bool utf8,
                                 bool withoutColour) {
  std::ostringstream out;
  int shown = 0;
  int total = 0;
  const int rows = std::min(emulator.rows(), model.rows);
  const int columns = std::min(emulator.columns(), model.columns);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const testing::CapturedCell& wanted = model.cell(row, column);
      const Look expected = expectedLook(wanted, utf8, withoutColour);
      const Look got = lookOf(emulator.cell(row, column), withoutColour);
      if (got == expected) continue;
      ++total;
      if (shown++ < 12) {
        out << "  cell " << row << "," << column << ": model ";
        describe(out, expected);
        out << "; terminal ";
        describe(out, got);
        out << "\n";
      }
    }
  }
  if (total == 0) return {};
  return std::to_string(total) + " cells differ:\n" + out.str();
}

namespace {

std::string escapedText(std::mt19937& random, int length) {
  std::string text;
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> printable(32, 126);
  std::uniform_int_distribution<int> anyCode(0, 255);
  for (int i = 0; i < length; ++i) {
    const int code = kind(random) < 8 ? printable(random) : anyCode(random);
    if (code == '\\' || code < 32 || code > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      text += hex;
    } else {
      text += static_cast<char>(code);
    }
  }
  return text;
}

}  // namespace

std::vector<std::string> randomScript(std::uint32_t seed, int operations) {
  std::mt19937 random(seed);
  auto between = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<std::string> script;
  bool keyLine = false;
  for (int i = 0; i < operations; ++i) {
    const int pick = between(0, 99);
    if (pick < 8) {
      script.push_back("color " + std::to_string(between(0, 31)) + " " +
                       std::to_string(between(0, 15)));
    } else if (pick < 16) {
      script.push_back("locate " + std::to_string(between(1, keyLine ? 24 : 25)) + " " +
                       std::to_string(between(1, 80)));
    } else if (pick < 30) {
      script.push_back("print " + escapedText(random, between(0, 100)));
    } else if (pick < 44) {
      script.push_back("write " + escapedText(random, between(0, 30)));
    } else if (pick < 58) {
      script.push_back("putc " + std::to_string(between(0, 255)));
    } else if (pick < 72) {
      script.push_back("newline");
    } else if (pick < 75) {
      script.push_back("cls");
    } else if (pick < 77) {
      script.push_back("keyline");
      keyLine = !keyLine;
    } else if (pick < 82) {
      script.push_back("cursor " + std::to_string(between(1, 25)) + " " +
                       std::to_string(between(1, 81)));
    } else if (pick < 92) {
      script.push_back("present");
    } else {
      script.push_back(between(0, 1) == 0 ? "show overwrite" : "show insert");
    }
  }
  return script;
}

bool applyScriptLine(TextScreen& screen, const std::string& line, CursorView& cursor) {
  std::istringstream words(line);
  std::string op;
  if (applyScreenOperation(screen, line, words, op)) {
  } else if (op == "present") {
    cursor = CursorView{false, CursorShape::Overwrite};
    return true;
  } else if (op == "show") {
    std::string shape;
    words >> shape;
    cursor = CursorView{true, shape == "insert" ? CursorShape::Insert : CursorShape::Overwrite};
    return true;
  } else if (!op.empty()) {
    throw std::invalid_argument("bad script line: " + line);
  }
  return false;
}

}  // namespace tarvelo::screen_test
