// A window too small for the frame, at the start or after a resize: a notice in the terminal's
// own colours from the top-left, keys refused with the bell, and, once the window is large
// enough, the frame again exactly as it would have been, the line being typed included.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "screen/harness.h"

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

// The notice's lines from the top-left, nothing else, all in the terminal's own colours.
::testing::AssertionResult showsNotice(const Emulator& screen,
                                       const std::vector<std::string>& lines) {
  for (int row = 1; row <= screen.rows(); ++row) {
    const std::string want =
        row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
    if (screen.rowText(row) != want)
      return ::testing::AssertionFailure() << "row " << row << screen.transcript();
    for (int column = 1; column <= screen.columns(); ++column) {
      const ScreenCell cell = screen.cell(row, column);
      if (cell.foreground != kDefaultColour || cell.background != kDefaultColour || cell.bold ||
          cell.reverse || cell.blink)
        return ::testing::AssertionFailure() << "cell " << row << "," << column << " coloured";
    }
  }
  return ::testing::AssertionSuccess();
}

struct StartCase {
  int rows, columns;
  std::vector<std::string> notice;
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.columns << "x" << c.rows; }

class SmallAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(SmallAtStart, NoticeThenTheWholeFrameOnceLargeEnough) {
  const StartCase& c = GetParam();
  PtySession reference({TARVELO_BINARY});
  ASSERT_TRUE(reference.waitForCursorShown()) << reference.transcript();

  PtyOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForText(c.notice.back())) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(showsNotice(session.screen(), c.notice));
  EXPECT_FALSE(session.screen().cursor().visible);
  session.type("x");  // not taken
  ASSERT_TRUE(session.waitUntil([&] { return session.screen().bells() == 1; }));
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(showsNotice(session.screen(), c.notice));

  session.resize(25, 80);
  const Picture title = pictureOf(reference.screen());
  ASSERT_TRUE(session.waitUntil([&] { return differences(title, pictureOf(session.screen())).empty(); }))
      << differences(title, pictureOf(session.screen())) << session.transcript();
  session.type("\r");
  ASSERT_TRUE(session.waitForText("1. I feel downhearted, blue and sad.")) << session.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SmallAtStart,
    ::testing::Values(
        StartCase{20, 80,
                  {"Tarvelo needs a window of at least 80 x 24. This one is 80 x 20. Please make it",
                   "larger."}},
        StartCase{24, 60,
                  {"Tarvelo needs a window of at least 80 x 24. This one is",
                   "60 x 24. Please make it larger."}},
        StartCase{5, 20,
                  {"Tarvelo needs a", "window of at least", "80 x 24. This one is",
                   "20 x 5. Please make", "it larger."}}),
    [](const auto& parameter) {
      return std::to_string(parameter.param.columns) + "x" + std::to_string(parameter.param.rows);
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
  const std::vector<std::string> at70 = {
      "Tarvelo needs a window of at least 80 x 24. This one is 70 x 20.",
      "Please make it larger."};
  ASSERT_TRUE(session.waitForText(at70[0])) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(showsNotice(session.screen(), at70));
  session.type("9");  // not taken
  ASSERT_TRUE(session.waitUntil([&] { return session.screen().bells() == 1; }));

  session.resize(20, 60);  // still too small: the notice says the new size
  ASSERT_TRUE(session.waitForText("60 x 20. Please make it larger.")) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  EXPECT_TRUE(showsNotice(session.screen(), {"Tarvelo needs a window of at least 80 x 24. This one is",
                                             "60 x 20. Please make it larger."}));

  session.resize(25, 80);
  ASSERT_TRUE(session.waitUntil([&] {
    return differences(halfTyped, pictureOf(session.screen())).empty();
  })) << differences(halfTyped, pictureOf(session.screen())) << session.transcript();
  session.type("\b\b\b0\r");
  ASSERT_TRUE(session.waitForText("2. I don't enjoy")) << session.transcript();
  EXPECT_EQ(session.screen().rowText(4), "1. I feel downhearted, blue and sad. 0");
  EXPECT_EQ(session.screen().bells(), 1);
}

}  // namespace
}  // namespace tarvelo::screen_test
