// The character-cell screen: W x R cells of (code, attribute), a cursor with the lazy-wrap column
// W + 1, a scrolling viewport of rows 1..R-1 and a last row that never scrolls.
//
// A pure model: it knows no file descriptor. The terminal layer draws it; the console decides
// whether text goes here or to a redirected standard output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/text_attribute.h"

namespace tarvelo {

struct Cell {
  std::uint8_t code = ' ';
  TextAttribute attribute = kStartAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct ColorSetting {
  int foreground = kStartForeground;  // 0..31; 16..31 blink
  int background = kStartBackground;  // 0..15; 8..15 show as 0..7
};

enum class CursorShape : std::uint8_t { Overwrite, Insert };

// printLine's fit rule: a text longer than the cells left on the row is preceded by a line end,
// except at column 1, where it wraps. Redirected output counts its columns past W + 1.
constexpr bool lineEndBeforeText(int column, int width, std::size_t textLength) {
  const int cellsLeft = width - column + 1;
  return column != 1 && (cellsLeft < 0 || textLength > static_cast<std::size_t>(cellsLeft));
}

class TextScreen {
 public:
  // A width of 40 or 80 (a key slot of the function-key row is 8 cells), at least 2 rows.
  explicit TextScreen(int width = 80, int rows = 25);

  int width() const { return width_; }
  int rows() const { return rows_; }
  int viewportBottom() const { return rows_ - 1; }
  const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }  // 1..W+1
  TextAttribute currentAttribute() const { return currentAttribute_; }
  ColorSetting colorSetting() const { return colorSetting_; }
  bool functionKeyLine() const { return functionKeyLine_; }
  // Counts every scroll of the viewport; lets a renderer scroll the terminal instead of redrawing.
  std::uint64_t scrollCount() const { return scrollCount_; }

  // Refusals raise "Illegal function call" and change nothing.
  void setColor(int foreground, int background);
  void setColor(CgaColor foreground, CgaColor background) {
    setColor(colorNumber(foreground), colorNumber(background));
  }
  void locate(int row, int column);

  void clearScreen();
  void putChar(std::uint8_t code);
  void newLine();
  void writeText(std::string_view text);
  void printLine(std::string_view text);
  void toggleFunctionKeyLine();
  void setCursor(int row, int column);
  // Back to the start colours; switches the key line off, blanking row R in them.
  void resetForClose();
  // Writes a code into the cursor cell keeping that cell's attribute, as plain teletype output
  // does; the lifecycle's own messages use it.
  void putCharKeepingAttribute(std::uint8_t code);

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * width_ + (column - 1));
  }
  void scrollViewportUp();
  void fillRow(int row, TextAttribute attribute);
  void fillCells(std::size_t first, std::size_t count, TextAttribute attribute);
  void drawRowR();

  int width_;
  int rows_;
  std::vector<Cell> cells_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  TextAttribute currentAttribute_ = kStartAttribute;
  ColorSetting colorSetting_{};
  bool functionKeyLine_ = false;
  std::uint64_t scrollCount_ = 0;
};

}  // namespace tarvelo
