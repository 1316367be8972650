// A window too small for the frame, at the start or after a resize: a notice in the terminal's
// own colours from the top-left, keys refused with the bell, and, once the window is large
// enough, the frame again exactly as it would have been, the line being typed included.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

// Everything a person sees of a terminal: every cell and the cursor.
struct Picture {
  int rows = 0, columns = 0;
  std::vector<ScreenCell> cells;
  CursorState cursor;
};

Picture pictureOf(const Emulator& screen) {
  Picture picture{screen.rows(), screen.columns(), {}, screen.cursor()};
  for (int row = 1; row <= screen.rows(); ++row)
    for (int column = 1; column <= screen.columns(); ++column)
      picture.cells.push_back(screen.cell(row, column));
  return picture;
}

// Empty when both show the same; otherwise the first few differences.
std::string differences(const Picture& want, const Picture& got) {
  if (want.rows != got.rows || want.columns != got.columns) return "sizes differ";
  std::ostringstream out;
  int found = 0;
  for (std::size_t i = 0; i < want.cells.size(); ++i) {
    const ScreenCell& a = want.cells[i];
    const ScreenCell& b = got.cells[i];
    if (a.character == b.character && a.foreground == b.foreground &&
        a.background == b.background && a.blink == b.blink && a.bold == b.bold &&
        a.reverse == b.reverse)
      continue;
    if (found++ < 5)
      out << "cell " << i / static_cast<std::size_t>(want.columns) + 1 << ","
          << i % static_cast<std::size_t>(want.columns) + 1 << " differs; ";
  }
  if (want.cursor.row != got.cursor.row || want.cursor.column != got.cursor.column ||
      want.cursor.visible != got.cursor.visible)
    out << "cursor at " << got.cursor.row << "," << got.cursor.column << " instead of "
        << want.cursor.row << "," << want.cursor.column;
  return out.str();
}

using testing::matchesRecording;

// d: the terminal's own colours.
const testing::ColourLegend kLegend = {{'d', {kDefaultColour, kDefaultColour}}};

struct StartCase {
  int rows, columns;
  const char* lastLine;
};

std::string sizeName(int columns, int rows) {
  return std::to_string(columns) + "x" + std::to_string(rows);
}
// The recorded notice for a window of this size: the whole screen.
std::string noticeRecording(int columns, int rows) {
  return "small_window_notice_" + sizeName(columns, rows);
}

void PrintTo(const StartCase& c, std::ostream* out) { *out << sizeName(c.columns, c.rows); }

class SmallAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SmallAtStart, NoticeThenTheWholeFrameOnceLargeEnough) {
  const StartCase& c = GetParam();
  PtySession reference({TARVELO_BINARY});
  ASSERT_TRUE(reference.waitForCursorShown()) << reference.transcript();

  PtyOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForText(c.lastLine)) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(matchesRecording(session.screen(), noticeRecording(c.columns, c.rows), kLegend));
  EXPECT_FALSE(session.screen().cursor().visible);
  session.type("x");  // not taken
  ASSERT_TRUE(session.waitUntil([&] { return session.screen().bells() == 1; }));
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(matchesRecording(session.screen(), noticeRecording(c.columns, c.rows), kLegend));

  session.resize(25, 80);
  const Picture title = pictureOf(reference.screen());
  ASSERT_TRUE(session.waitUntil([&] {
    return differences(title, pictureOf(session.screen())).empty();
  })) << differences(title, pictureOf(session.screen()))
      << session.transcript();
  session.type("\r");
  ASSERT_TRUE(session.waitForText("1. I feel downhearted, blue and sad.")) << session.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallAtStart,
    ::testing::Values(StartCase{20, 80, "larger."},
                      StartCase{24, 60, "60 x 24. Please make it larger."},
                      StartCase{5, 20, "it larger."}),
    [](const auto& parameter) {
      return sizeName(parameter.param.columns, parameter.param.rows);
    });

TEST(SmallAfterResize, HalfTypedLineWaitsThroughTheNoticeAndTypingGoesOn) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  session.type("\r");
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  session.type("1 2");
  ASSERT_TRUE(session.waitForText("sad. 1 2")) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  const Picture halfTyped = pictureOf(session.screen());

  session.resize(20, 70);
  ASSERT_TRUE(session.waitForText("Please make it larger.")) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(matchesRecording(session.screen(), noticeRecording(70, 20), kLegend));
  session.type("9");  // not taken
  ASSERT_TRUE(session.waitUntil([&] { return session.screen().bells() == 1; }));

  session.resize(20, 60);  // still too small: the notice says the new size
  ASSERT_TRUE(session.waitForText("60 x 20. Please make it larger.")) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(matchesRecording(session.screen(), noticeRecording(60, 20), kLegend));

  session.resize(25, 80);
  ASSERT_TRUE(session.waitUntil([&] {
    return differences(halfTyped, pictureOf(session.screen())).empty();
  })) << differences(halfTyped, pictureOf(session.screen())) << session.transcript();
  session.type("\b\b\b0\r");
  ASSERT_TRUE(session.waitForText("2. I don't enjoy")) << session.transcript();
  EXPECT_EQ(session.screen().rowText(4), "1. I feel downhearted, blue and sad. 0");
  EXPECT_EQ(session.screen().bells(), 1);
}

// The break key ends the run under the notice, also in one read with refused keys; the end's
// lines stand under the notice, and the shell's prompt then starts on the row below them.
TEST(SmallAtTheEnd, BreakLeavesTheNoticeAndAFreshRowBelowIt) {
  PtyOptions options;
  options.rows = 20;
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForText("larger.")) << session.transcript();
  // Typed in one go with other keys, which ring the bell, the break key still breaks.
  session.type("ab\x03");
  ASSERT_TRUE(session.waitUntil([&] { return session.screen().bells() == 2; }))
      << session.screen().bells() << session.transcript();
  // One key after the wait's pause, as a person presses it, ends the wait.
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  ASSERT_TRUE(session.waitUntil([&] { return session.waitsForKey(); })) << session.transcript();
  session.type("x");
  ASSERT_TRUE(session.waitForExit()) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_TRUE(matchesRecording(session.screen(), "small_window_break_80x20", kLegend));
  EXPECT_EQ(session.screen().cursor().row, 6);
  EXPECT_EQ(session.screen().cursor().column, 1);
  EXPECT_TRUE(session.screen().cursor().visible);
}

}  // namespace
}  // namespace tarvelo::screen_test
