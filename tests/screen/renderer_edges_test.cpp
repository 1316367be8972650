// The renderer's frames in the states the random oracle seldom meets, read back through libvterm:
// the model's width changed, a frame held while the terminal showed something else, the screen
// left and come back to, a scroll followed by changes to the rows it moved, and the cursor drawn
// in its cell.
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

// Where the terminal's cursor is hidden and drawn in its cell instead: on a character the cell's
// colours swapped (a bright foreground as background shows as its dark one), steady; on a blank
// (a space, code 0 or 255) the shape's glyph, an underline or the lower half of the cell, in the
// cell's own colours, blinking. Without UTF-8 the half block cannot be shown, so the insert shape
// is a blank in swapped colours there. The cursor past the last column is drawn on the last cell.
TEST(RendererEdges, TheDrawnCursorShowsInItsCell) {
  struct Under {
    std::uint8_t code;
    int foreground, background;
    bool blink;
  };
  const Under cells[] = {{'A', 14, 1, false}, {'A', 4, 7, true}, {' ', 7, 1, false},
                         {0, 15, 4, false},   {255, 2, 0, true}};
  for (const Under under : cells) {
    for (const CursorShape shape : {CursorShape::Overwrite, CursorShape::Insert}) {
      for (const bool utf8 : {true, false}) {
        for (const bool pastTheEnd : {false, true}) {
          TextScreen screen = rowsOfText();
          screen.setColor(under.foreground + (under.blink ? 16 : 0), under.background);
          screen.locate(5, pastTheEnd ? 80 : 10);
          screen.putChar(under.code);
          if (!pastTheEnd) screen.setCursor(5, 10);
          ASSERT_EQ(screen.cursorColumn(), pastTheEnd ? 81 : 10);

          const bool blank = under.code == ' ' || under.code == 0 || under.code == 255;
          TextScreen expected = screen;
          if (blank && (shape == CursorShape::Overwrite || utf8)) {
            expected.setColor(under.foreground + 16, under.background);
            expected.locate(5, pastTheEnd ? 80 : 10);
            expected.putChar(shape == CursorShape::Insert ? 220 : '_');
          } else {
            expected.setColor(under.background, under.foreground % 8);
            expected.locate(5, pastTheEnd ? 80 : 10);
            expected.putChar(under.code);
          }

          RenderOptions options;
          options.utf8 = utf8;
          options.drawnCursor = true;
          TerminalRenderer renderer(options);
          Emulator emulator(25, 80);
          emulator.feed(renderer.render(screen, {true, shape}, kFull));
          SCOPED_TRACE(::testing::Message()
                       << "code " << int{under.code} << " in " << under.foreground << " on "
                       << under.background << (under.blink ? " blinking" : "")
                       << (shape == CursorShape::Insert ? ", insert" : ", overwrite")
                       << (utf8 ? ", UTF-8" : ", ASCII") << (pastTheEnd ? ", past the end" : ""));
          EXPECT_EQ(differencesFromModel(emulator, testing::captureOf(expected), utf8), "")
              << emulator.transcript();
          EXPECT_FALSE(emulator.cursor().visible);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
