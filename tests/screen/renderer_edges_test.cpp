// The renderer's frames in the states the random oracle seldom meets, read back through libvterm:
// the model's width changed, a frame held while the terminal showed something else, the screen
// left and come back to, and a scroll followed by changes to the rows it moved.
#include <gtest/gtest.h>

#include <string>

#include "screen/screen_model.h"
#include "support/emulator.h"
#include "terminal_codec/terminal_renderer.h"

namespace tarvelo::screen_test {
namespace {

constexpr TerminalSize kFull{25, 80};
constexpr CursorView kHidden{false, CursorShape::Overwrite};

// Rows that differ from each other everywhere.
std::string distinctRow(int row) {
  std::string text;
  for (int column = 0; column < 70; ++column)
    text += static_cast<char>('!' + (row * 7 + column * 13) % 90);
  return text;
}

// Light grey on blue, every row of the viewport holding its own text.
TextScreen rowsOfText(int width = 80) {
  TextScreen screen(width, 25);
  screen.setColor(7, 1);
  screen.clearScreen();
  for (int row = 1; row <= 24; ++row) {
    screen.locate(row, 1);
    screen.writeText(distinctRow(row).substr(0, static_cast<std::size_t>(width) - 10));
  }
  return screen;
}

void expectShows(const Emulator& emulator, const TextScreen& screen) {
  EXPECT_EQ(differencesFromModel(emulator, testing::captureOf(screen)), "") << emulator.transcript();
}

// A model of another width on the same terminal is drawn whole: nothing of the wider one is left
// beside the narrower.
TEST(RendererEdges, AModelOfAnotherWidthIsDrawnWhole) {
  TerminalRenderer renderer;
  Emulator emulator(25, 80);
  emulator.feed(renderer.render(rowsOfText(80), kHidden, kFull));
  const TextScreen narrow = rowsOfText(40);
  emulator.feed(renderer.render(narrow, kHidden, kFull));
  EXPECT_EQ(differencesFromModel(emulator, testing::captureOf(narrow)), "") << emulator.transcript();
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(emulator.rowText(row).size(), row <= 24 ? 30u : 0u) << emulator.transcript();
}

// After a frame was held while the terminal showed something else (a notice), or after the screen
// was left (a stop, a shell in between), the next frame draws everything, not the changes alone.
TEST(RendererEdges, TheFrameAfterHoldingOrLeavingDrawsEverything) {
  for (const bool held : {true, false}) {
    TerminalRenderer renderer;
    Emulator emulator(25, 80);
    TextScreen screen = rowsOfText();
    emulator.feed(renderer.render(screen, kHidden, kFull));
    screen.locate(12, 1);
    screen.writeText("changed meanwhile");
    if (held)
      renderer.hold(screen, kHidden);
    else
      emulator.feed(renderer.leave(kFull));
    emulator.feed("\x1b[0m\x1b[H\x1b[2JSomething else");
    emulator.feed(renderer.render(screen, kHidden, kFull));
    SCOPED_TRACE(held ? "held" : "left");
    expectShows(emulator, screen);
  }
}

// Left after the window shrank to two rows: the cursor's place is not known, so it goes to the
// last row absolutely, and its one line feed scrolls exactly one row away.
TEST(RendererEdges, LeavingAfterAResizeScrollsOneRow) {
  TerminalRenderer renderer;
  Emulator emulator(25, 80);
  TextScreen screen = rowsOfText();
  screen.setCursor(20, 5);
  emulator.feed(renderer.render(screen, kHidden, kFull));
  emulator.resize(2, 80);
  const std::string bottomRow = emulator.rowText(2);
  ASSERT_FALSE(bottomRow.empty()) << emulator.transcript();
  emulator.feed(renderer.leave(TerminalSize{2, 80}));
  EXPECT_EQ(emulator.rowText(1), bottomRow) << emulator.transcript();
  EXPECT_EQ(emulator.rowText(2), "") << emulator.transcript();
  EXPECT_EQ(emulator.cursor().row, 2);
  EXPECT_EQ(emulator.cursor().column, 1);
}

// One frame that scrolls the viewport and then changes the rows the scroll moved: the top row
// back to what it held before the scroll, the row that moved up from the bottom to blanks.
TEST(RendererEdges, RowsChangedInTheFrameOfAScroll) {
  for (const TerminalSize size : {kFull, TerminalSize{24, 80}, TerminalSize{25, 100}}) {
    TerminalRenderer renderer;
    Emulator emulator(size.rows, size.columns);
    TextScreen screen = rowsOfText();
    emulator.feed(renderer.render(screen, kHidden, size));
    screen.locate(24, 1);
    screen.newLine();  // scrolls the viewport one row
    screen.locate(1, 1);
    screen.writeText(distinctRow(1));
    screen.locate(23, 1);
    screen.writeText(std::string(70, ' '));
    const std::string bytes = renderer.render(screen, kHidden, size);
    emulator.feed(bytes);
    EXPECT_EQ(differencesFromModel(emulator, testing::captureOf(screen)), "")
        << size.columns << "x" << size.rows << emulator.transcript();
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
