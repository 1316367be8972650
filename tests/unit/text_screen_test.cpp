#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "errors/run_time_error.h"
#include "support/screen_assert.h"

namespace tarvelo {
namespace {

using testing::cga;
using testing::screenShows;

// The colours the tests below state, one letter each.
const testing::ColourLegend kLegend = {{'w', cga(CgaColor::LightGrey, CgaColor::Blue)},
                                       {'y', cga(CgaColor::Yellow, CgaColor::Blue)},
                                       {'b', cga(CgaColor::LightGrey, CgaColor::Brown)},
                                       {'r', cga(CgaColor::LightGrey, CgaColor::Red)},
                                       {'c', cga(CgaColor::Green, CgaColor::Cyan)}};

struct CursorAt {
  int row;
  int column;
};

void expectCursor(const TextScreen& screen, CursorAt at) {
  EXPECT_EQ(screen.cursorRow(), at.row);
  EXPECT_EQ(screen.cursorColumn(), at.column);
}

TEST(TextScreenColor, AttributeFromColourNumbers) {
  const struct {
    int foreground, background;
    TextAttribute attribute;
  } cases[] = {{7, 1, 0x17}, {4, 1, 0x14}, {14, 1, 0x1E}, {18, 1, 0x92},
               {7, 13, 0x57}, {7, 14, 0x67}, {31, 15, 0xFF}, {0, 0, 0x00}};
  for (const auto& c : cases) {
    TextScreen screen;
    screen.setColor(c.foreground, c.background);
    EXPECT_EQ(screen.currentAttribute(), c.attribute) << c.foreground << "," << c.background;
    EXPECT_EQ(screen.colorSetting().foreground, c.foreground);
    EXPECT_EQ(screen.colorSetting().background, c.background);
  }
}

TEST(TextScreenColor, RefusedColoursRaiseIllegalFunctionCallAndChangeNothing) {
  for (auto [foreground, background] : {std::pair{32, 1}, {7, 16}, {-1, 0}, {0, -1}}) {
    TextScreen screen;
    screen.setColor(7, 1);
    try {
      screen.setColor(foreground, background);
      ADD_FAILURE() << "accepted " << foreground << "," << background;
    } catch (const RaisedRunTimeError& raised) {
      EXPECT_EQ(raised.number, error::IllegalFunctionCall);
    }
    EXPECT_EQ(screen.currentAttribute(), 0x17);
    EXPECT_EQ(screen.colorSetting().foreground, 7);
  }
}

TEST(TextScreenColor, CellsAlreadyWrittenKeepTheirAttribute) {
  TextScreen screen;
  screen.setColor(7, 1);
  screen.writeText("A");
  screen.setColor(14, 1);
  screen.writeText("B");
  EXPECT_TRUE(screenShows(screen, " 1|AB\n 1:wy", kLegend));
}

TEST(TextScreenLocate, AcceptsTheScreenAndRefusesTheRest) {
  const struct {
    int row, column;
    bool keyLineOn, accepted;
  } cases[] = {{1, 1, false, true},   {24, 80, false, true}, {25, 1, false, true},
               {25, 1, true, false},  {24, 1, true, true},   {0, 1, false, false},
               {26, 1, false, false}, {1, 0, false, false},  {1, 81, false, false}};
  for (const auto& c : cases) {
    TextScreen screen;
    if (c.keyLineOn) screen.toggleFunctionKeyLine();
    screen.locate(3, 3);
    bool raised = false;
    try {
      screen.locate(c.row, c.column);
    } catch (const RaisedRunTimeError& failure) {
      raised = failure.number == error::IllegalFunctionCall;
    }
    EXPECT_EQ(!raised, c.accepted) << c.row << "," << c.column;
    if (c.accepted) {
      expectCursor(screen, {c.row, c.column});
    } else {
      expectCursor(screen, {3, 3});
    }
  }
}

// The fit rule of printLine: a text that does not fit the rest of the row starts on a new row,
// except at column 1, where it wraps.
TEST(TextScreenPrintLine, FitRule) {
  const struct {
    const char* name;
    int row, column;
    std::size_t length;
    int textRow, textColumn;
    CursorAt after;
  } cases[] = {
      {"exactly W at column 1", 1, 1, 80, 1, 1, {2, 1}},
      {"71 after locate(5, 5) fits", 5, 5, 71, 5, 5, {6, 1}},
      {"60 at column 30 moves down", 5, 30, 60, 6, 1, {7, 1}},
      {"51 at column 30 fits exactly", 5, 30, 51, 5, 30, {6, 1}},
      {"more than W at column 1 wraps", 3, 1, 100, 3, 1, {5, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextScreen screen;
    screen.locate(c.row, c.column);
    screen.printLine(std::string(c.length, 'x'));
    EXPECT_EQ(screen.cell(c.textRow, c.textColumn).code, 'x');
    if (c.textColumn > 1) {
      EXPECT_EQ(screen.cell(c.textRow, c.textColumn - 1).code, ' ');
    }
    expectCursor(screen, c.after);
  }
}

TEST(TextScreenPrintLine, EmptyTextOnlyEndsTheLine) {
  TextScreen screen;
  screen.printLine("");
  screen.printLine("");
  expectCursor(screen, {3, 1});
  EXPECT_TRUE(screenShows(screen, " 1|"));
}

// A character in column W leaves the cursor at W + 1; the wrap happens only when another
// character comes, and a line end in between skips it.
TEST(TextScreenPutChar, LazyWrap) {
  TextScreen screen;
  screen.locate(2, 80);
  screen.putChar('a');
  expectCursor(screen, {2, 81});
  screen.putChar('b');
  expectCursor(screen, {3, 2});
  EXPECT_EQ(screen.cell(3, 1).code, 'b');

  screen.locate(10, 80);
  screen.putChar('c');
  screen.newLine();
  expectCursor(screen, {11, 1});
}

// The lifecycle's own text wraps as typed text does: after the last column, not before, at
// either width, and below the viewport it scrolls; each cell keeps its attribute.
TEST(TextScreenPutChar, TextKeepingTheAttributeWrapsAfterTheLastColumn) {
  for (const int width : {40, 80}) {
    SCOPED_TRACE(width);
    TextScreen screen(width, 25);
    screen.setColor(7, 1);
    screen.clearScreen();
    screen.setColor(14, 4);
    for (const int row : {3, 24}) {
      screen.locate(row, width - 2);
      for (const char c : std::string("abcd"))
        screen.putCharKeepingAttribute(static_cast<std::uint8_t>(c));
      const int wrapped = row == 24 ? 24 : row + 1;  // the bottom row scrolled up
      const int written = wrapped - 1;
      EXPECT_EQ(screen.cell(written, width - 2).code, 'a');
      EXPECT_EQ(screen.cell(written, width).code, 'c');
      EXPECT_EQ(screen.cell(wrapped, 1).code, 'd');
      EXPECT_EQ(screen.cell(wrapped, 1).attribute, row == 24 ? 0x4E : 0x17);
      expectCursor(screen, {wrapped, 2});
    }
    EXPECT_EQ(screen.scrollCount(), 1u);
  }
}

TEST(TextScreenScroll, LineEndOnBottomRowScrollsWithTheAttributeOfThatMoment) {
  TextScreen screen;
  screen.setColor(7, 1);
  screen.clearScreen();
  screen.locate(1, 1);
  screen.writeText("first");
  screen.locate(2, 1);
  screen.writeText("second");
  screen.locate(25, 1);
  screen.writeText("Z");
  screen.locate(24, 1);
  screen.setColor(7, 14);
  screen.newLine();
  // w: light grey on blue, as cleared; b: light grey on brown, the colours of the line end.
  EXPECT_TRUE(screenShows(screen, R"(
 1|second
 2-24|
 1-23:w*
24:b*
25|Z
25:w
)", kLegend));
  expectCursor(screen, {24, 1});
  EXPECT_EQ(screen.scrollCount(), 1u);
}

TEST(TextScreenScroll, PrintOnRowRThenLineEndScrollsTheViewportAndKeepsRowR) {
  TextScreen screen;
  screen.locate(25, 1);
  screen.printLine("Q");
  EXPECT_EQ(screen.cell(25, 1).code, 'Q');
  expectCursor(screen, {24, 1});
  EXPECT_EQ(screen.scrollCount(), 1u);
}

TEST(TextScreenScroll, TextWrappingBelowTheViewportScrolls) {
  TextScreen screen;
  screen.locate(24, 1);
  screen.printLine(std::string(85, 'w'));
  EXPECT_TRUE(screenShows(screen, R"(
22|wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww|
23|wwwww
)"));
  expectCursor(screen, {24, 1});
}

TEST(TextScreenKeyLine, LabelsOnRowRAndClearRedrawsThem) {
  constexpr std::string_view kLabels =
      "25|1       2       3       4       5       6       7       8       9       10";
  TextScreen screen;
  screen.setColor(7, 1);
  screen.toggleFunctionKeyLine();
  EXPECT_TRUE(screenShows(screen, kLabels));
  screen.setColor(7, 4);
  screen.clearScreen();
  EXPECT_TRUE(screenShows(screen, std::string(kLabels) + "\n25:r\n24|", kLegend));
  screen.toggleFunctionKeyLine();
  EXPECT_TRUE(screenShows(screen, "25|"));
}

TEST(TextScreenKeyLine, FortyColumnsHaveFiveSlots) {
  TextScreen screen(40, 25);
  screen.toggleFunctionKeyLine();
  EXPECT_TRUE(screenShows(screen, "25|1       2       3       4       5"));
}

TEST(TextScreenKeyLine, CloseSwitchesItOffInStartColours) {
  TextScreen screen;
  screen.setColor(7, 1);
  screen.toggleFunctionKeyLine();
  screen.resetForClose();
  EXPECT_FALSE(screen.functionKeyLine());
  EXPECT_EQ(screen.cell(25, 1), (Cell{' ', 0x07}));
  EXPECT_EQ(screen.currentAttribute(), 0x07);
}

TEST(TextScreenClear, BlanksEverythingAndHomesTheCursor) {
  TextScreen screen(40, 12);
  screen.locate(5, 5);
  screen.writeText("text");
  screen.setColor(2, 3);
  screen.clearScreen();
  EXPECT_TRUE(screenShows(screen, "1-12|\n1-12:c*", kLegend));
  expectCursor(screen, {1, 1});
}

}  // namespace
}  // namespace tarvelo
