// Where setCursor puts the cursor: any row and column given is held to the screen, the column
// one past the right edge included (the cell that waits for the next character to wrap).
#include <gtest/gtest.h>

#include "screen/text_screen.h"

namespace tarvelo {
namespace {

struct CursorCase {
  int width;
  int row, column;          // as asked
  int heldRow, heldColumn;  // where the cursor ends up
};

const CursorCase kCursorCases[] = {
    {80, 1, 1, 1, 1},     {80, 0, 0, 1, 1},     {80, -5, -5, 1, 1}, {80, 25, 81, 25, 81},
    {80, 26, 82, 25, 81}, {80, 99, 99, 25, 81}, {40, 0, 41, 1, 41}, {40, 12, 42, 12, 41},
    {40, 25, 0, 25, 1},   {40, 13, 20, 13, 20},
};

TEST(TextScreenSetCursor, HoldsTheCursorToTheScreenAndTheCellPastTheEdge) {
  for (const CursorCase& c : kCursorCases) {
    SCOPED_TRACE(testing::Message() << c.width << " columns, asked " << c.row << ", " << c.column);
    TextScreen screen(c.width, 25);
    screen.setCursor(c.row, c.column);
    EXPECT_EQ(screen.cursorRow(), c.heldRow);
    EXPECT_EQ(screen.cursorColumn(), c.heldColumn);
  }
}

}  // namespace
}  // namespace tarvelo
