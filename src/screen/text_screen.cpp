/*
 * Holds the screen as one row-by-row vector of cells and changes it at a cursor. Text goes from
 * printLine through writeText to putChar, which calls newLine when the row is full; newLine
 * scrolls once the cursor is at the bottom of the viewport. Blanking goes through fillCells, and a
 * colour change touches only cells written or blanked after it.
 */
#include "screen/text_screen.h"

#include <algorithm>

#include "errors/run_time_error.h"

namespace tarvelo {

TextScreen::TextScreen(int width, int rows)
    : width_(width), rows_(rows), cells_(static_cast<std::size_t>(width * rows)) {}

void TextScreen::setColor(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15)
    raiseRunTimeError(error::IllegalFunctionCall);
  colorSetting_.foreground = foreground;
  colorSetting_.background = background;
  currentAttribute_ = attributeFor(foreground, background);
}

void TextScreen::locate(int row, int column) {
  // With 25 rows, row 25 is accepted only while the function-key line is off.
  const bool rowAccepted = (row >= 1 && row <= rows_ - 1) || (row == rows_ && !functionKeyLine_);
  const bool columnAccepted = column >= 1 && column <= width_;
  if (!rowAccepted || !columnAccepted) raiseRunTimeError(error::IllegalFunctionCall);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void TextScreen::clearScreen() {
  fillCells(0, static_cast<std::size_t>(width_ * (rows_ - 1)), currentAttribute_);
  drawRowR();
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void TextScreen::putChar(std::uint8_t code) {
  // A character in column 80 leaves the cursor at 81, and the row ends only when another one
  // comes. Without this step index() would land on the next row's first cell, or past the vector
  // on the last row.
  if (cursorColumn_ == width_ + 1) newLine();
  cells_[index(cursorRow_, cursorColumn_)] = Cell{code, currentAttribute_};
  ++cursorColumn_;
}

void TextScreen::putCharKeepingAttribute(std::uint8_t code) {
  if (cursorColumn_ == width_ + 1) newLine();
  cells_[index(cursorRow_, cursorColumn_)].code = code;
  ++cursorColumn_;
}

void TextScreen::newLine() {
  cursorColumn_ = 1;
  // The cursor can also stand on the last row, which never scrolls; a line end there scrolls the
  // viewport and moves the cursor up to its bottom row.
  if (cursorRow_ >= rows_ - 1) {
    scrollViewportUp();
    cursorRow_ = rows_ - 1;
  } else {
    ++cursorRow_;
  }
}

void TextScreen::writeText(std::string_view text) {
  for (char c : text) putChar(static_cast<std::uint8_t>(c));
}

void TextScreen::printLine(std::string_view text) {
  if (lineEndBeforeText(cursorColumn_, width_, text.size())) newLine();
  writeText(text);
  newLine();
}

void TextScreen::toggleFunctionKeyLine() {
  functionKeyLine_ = !functionKeyLine_;
  drawRowR();
}

void TextScreen::setCursor(int row, int column) {
  cursorRow_ = std::clamp(row, 1, rows_);
  cursorColumn_ = std::clamp(column, 1, width_ + 1);
}

void TextScreen::resetForClose() {
  colorSetting_ = ColorSetting{};
  // Must come before drawRowR, which blanks the row in the current attribute.
  currentAttribute_ = kStartAttribute;
  if (functionKeyLine_) {
    functionKeyLine_ = false;
    drawRowR();
  }
}

void TextScreen::scrollViewportUp() {
  const auto rowCells = static_cast<std::ptrdiff_t>(width_);
  const auto viewportEnd = cells_.begin() + rowCells * (rows_ - 1);
  std::copy(cells_.begin() + rowCells, viewportEnd, cells_.begin());
  fillRow(rows_ - 1, currentAttribute_);
  ++scrollCount_;
}

void TextScreen::fillRow(int row, TextAttribute attribute) {
  fillCells(index(row, 1), static_cast<std::size_t>(width_), attribute);
}

// Blanks by doubling block copies: a fill cell by cell costs several instructions per cell, and
// the screen is cleared three times a session.
void TextScreen::fillCells(std::size_t first, std::size_t count, TextAttribute attribute) {
  if (count == 0) return;
  Cell* const start = cells_.data() + first;
  *start = Cell{' ', attribute};
  // Each pass copies from the part already filled, so the ranges never overlap: a count of 10
  // copies 1, 2, 4 and then min(8, 2) = 2 cells.
  for (std::size_t done = 1; done < count; done *= 2)
    std::copy_n(start, std::min(done, count - done), start + done);
}

// Off: W blanks. On: W / 8 slots of 8 cells, each the key number followed by blanks.
void TextScreen::drawRowR() {
  fillRow(rows_, currentAttribute_);
  if (!functionKeyLine_) return;
  for (int key = 1; key <= width_ / 8; ++key) {
    const int column = (key - 1) * 8 + 1;
    // Key 10 starts at column 73 and needs two cells for its digits. At width 40 the keys stop at
    // 5.
    if (key >= 10) {
      cells_[index(rows_, column)].code = static_cast<std::uint8_t>('0' + key / 10);
      cells_[index(rows_, column + 1)].code = static_cast<std::uint8_t>('0' + key % 10);
    } else {
      cells_[index(rows_, column)].code = static_cast<std::uint8_t>('0' + key);
    }
  }
}

}  // namespace tarvelo
