// Where the console sends text: the screen model, or a redirected standard output counted in
// columns of its own.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_consoles.h"

namespace tarvelo {
namespace {

using testing::TestConsole;

constexpr ConsoleStreams kRedirectedOutput{false, false};
constexpr TextAttribute kLightGreyOnBlue =
    attributeFor(colorNumber(CgaColor::LightGrey), colorNumber(CgaColor::Blue));

// With standard output redirected, the fit rule counts the columns written there: a text that
// does not fit the rest of the output line is preceded by a line end, and nothing is wrapped.
TEST(RedirectedConsole, FitRuleCountsTheOutputColumns) {
  const struct {
    const char* name;
    std::size_t before;  // characters already written on the output line
    std::size_t length;
    bool lineEndFirst;
  } cases[] = {
      {"fits the rest", 30, 50, false},
      {"one too long", 30, 51, true},
      {"at column 1 never", 0, 200, false},
      {"full line, empty text", 80, 0, false},
      {"full line, one character", 80, 1, true},
      {"past the full line, one character", 100, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestConsole t(kRedirectedOutput);
    t.console.writeText(std::string(c.before, 'a'));
    t.console.printLine(std::string(c.length, 'b'));
    const std::string expected = std::string(c.before, 'a') + (c.lineEndFirst ? "\r\n" : "") +
                                 std::string(c.length, 'b') + "\r\n";
    EXPECT_EQ(t.output.bytes(), expected);
  }
}

TEST(RedirectedConsole, ColoursLocateAndClearActOnTheScreenAndWriteNothing) {
  TestConsole t(kRedirectedOutput);
  t.console.setColor(CgaColor::LightGrey, CgaColor::Blue);
  t.console.clearScreen();
  t.console.locate(5, 5);
  t.console.printLine("text");
  EXPECT_EQ(t.output.bytes(), "text\r\n");
  EXPECT_EQ(t.screen.cell(5, 5), (Cell{' ', kLightGreyOnBlue}));
  EXPECT_EQ(t.screen.cursorRow(), 5);
  t.console.ringBell();
  EXPECT_EQ(t.output.bytes(), "text\r\n\a");
}

TEST(Console, SystemTextKeepsTheCellsAttributes) {
  TestConsole t;
  t.console.setColor(CgaColor::LightGrey, CgaColor::Blue);
  t.console.clearScreen();
  t.console.setColor(CgaColor::Yellow, CgaColor::Red);
  t.console.writeSystemText("*Break*");
  EXPECT_EQ(testing::rowTrimmed(t.screen, 1), "*Break*");
  EXPECT_EQ(t.screen.cell(1, 1).attribute, kLightGreyOnBlue);
  t.console.systemLineBreak();
  EXPECT_EQ(t.screen.cursorRow(), 2);
  EXPECT_EQ(t.screen.cursorColumn(), 1);
}

// The end step: the last frame shows the key line gone (row 25 blank in the start colours) and
// the start colours back, the cursor hidden.
TEST(Console, CloseScreenDrawsTheLastFrameWithoutTheKeyLineInTheStartColours) {
  TestConsole t;
  t.console.setColor(CgaColor::Yellow, CgaColor::Red);
  t.console.toggleFunctionKeyLine();
  ASSERT_NE(testing::rowTrimmed(t.screen, 25), "");
  t.console.closeScreen();
  ASSERT_FALSE(t.display.frames().empty());
  const testing::RecordingDisplay::Frame& last = t.display.frames().back();
  EXPECT_FALSE(last.cursor.visible);
  EXPECT_FALSE(last.screen.functionKeyLine());
  EXPECT_EQ(testing::rowTrimmed(last.screen, 25), "");
  EXPECT_EQ(last.screen.cell(25, 1).attribute, kStartAttribute);
  EXPECT_EQ(last.screen.currentAttribute(), kStartAttribute);
}

}  // namespace
}  // namespace tarvelo
