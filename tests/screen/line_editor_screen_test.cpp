// The line editor as a person sees it: keys typed at the first statement of the real program,
// the screen read back after each one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/pty_session.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

using testing::eventuallyShows;
using testing::screenShows;

constexpr std::string_view kFirstPrompt = "1. I feel downhearted, blue and sad. ";
constexpr int kLineColumn = 38;  // the first cell after the prompt on row 4

class LineEditorOnScreen : public ::testing::Test {
 protected:
  LineEditorOnScreen() : session_({TARVELO_BINARY}) {}

  void SetUp() override {
    ASSERT_TRUE(session_.waitForCursorShown()) << session_.transcript();
    press(keys::Enter);  // past the title screen
    ASSERT_TRUE(lineReads("", kLineColumn));
  }

  // Keys are typed one by one; the checks wait until the screen shows what they expect, so
  // a failure shows as the screen that was there when the deadline ran out.
  void press(std::string_view key) { session_.type(key); }
  void typeText(std::string_view text) {
    for (char c : text) press(std::string_view(&c, 1));
  }

  ::testing::AssertionResult lineReads(std::string_view line, int cursorColumn,
                                       CursorState::Shape shape = CursorState::Shape::Underline) {
    std::string expected = std::string(kFirstPrompt) + std::string(line);
    expected.erase(expected.find_last_not_of(' ') + 1);
    const auto shows = [&] {
      const CursorState cursor = screen().cursor();
      return screen().rowText(4) == expected && cursor.row == 4 && cursor.column == cursorColumn &&
             cursor.shape == shape && cursor.visible;
    };
    if (!session_.waitUntil(shows))
      return ::testing::AssertionFailure()
             << "expected \"" << expected << "\" with the cursor at 4," << cursorColumn << "\n"
             << session_.transcript();
    return ::testing::AssertionSuccess();
  }

  Emulator& screen() { return session_.screen(); }
  PtySession session_;
};

TEST_F(LineEditorOnScreen, TypingAndMovingAndDeleting) {
  typeText("hello world");
  EXPECT_TRUE(lineReads("hello world", kLineColumn + 11));
  press(keys::Backspace);
  EXPECT_TRUE(lineReads("hello worl", kLineColumn + 10));
  press(keys::CtrlLeft);
  EXPECT_TRUE(lineReads("hello worl", kLineColumn + 6));
  press(keys::Left);
  EXPECT_TRUE(lineReads("hello worl", kLineColumn + 5));
  press(keys::Delete);
  EXPECT_TRUE(lineReads("helloworl", kLineColumn + 5));
  press(keys::Home);
  EXPECT_TRUE(lineReads("helloworl", kLineColumn));
  typeText("J");  // overwrite mode replaces
  EXPECT_TRUE(lineReads("Jelloworl", kLineColumn + 1));
  press(keys::Insert);
  EXPECT_TRUE(lineReads("Jelloworl", kLineColumn + 1, CursorState::Shape::Block));
  typeText("YY");  // insert mode pushes the rest right
  EXPECT_TRUE(lineReads("JYYelloworl", kLineColumn + 3, CursorState::Shape::Block));
  press(keys::CtrlRight);  // a move switches insert mode off
  EXPECT_TRUE(lineReads("JYYelloworl", kLineColumn + 11));
  press(keys::Home);
  press(keys::Right);
  press(keys::CtrlEnd);
  EXPECT_TRUE(lineReads("J", kLineColumn + 1));
  press(keys::End);
  press(keys::Right);  // at the end of the line Right adds a blank
  EXPECT_TRUE(lineReads("J ", kLineColumn + 2));
  press(keys::Esc);
  EXPECT_TRUE(lineReads("", kLineColumn));
  press(keys::Tab);  // blanks up to the next multiple of 8 in the line
  typeText("t");
  EXPECT_TRUE(lineReads("        t", kLineColumn + 9));
}

TEST_F(LineEditorOnScreen, LineFillingTheRowPutsTheCursorOnTheNextRowAndEscBlanksBoth) {
  session_.type(std::string(43, 'x'));  // from column 38 to column 80
  ASSERT_TRUE(session_.waitUntil([&] { return screen().cursor().row == 5; })) << session_.transcript();
  ASSERT_TRUE(session_.waitQuiet());
  EXPECT_TRUE(screenShows(screen(), R"(
 4|1. I feel downhearted, blue and sad. xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx|
)"));
  EXPECT_EQ(screen().cursor().column, 1);
  typeText("yz");
  EXPECT_TRUE(eventuallyShows(session_, " 5|yz"));
  press(keys::Esc);
  EXPECT_TRUE(lineReads("", kLineColumn));
  EXPECT_TRUE(screenShows(screen(), " 5|"));
}

TEST_F(LineEditorOnScreen, RefusedKeysRingTheBellAndChangeNothing) {
  typeText("1");
  ASSERT_TRUE(lineReads("1", kLineColumn + 1));
  const int bellsBefore = screen().bells();
  press(keys::Up);
  press(keys::PageUp);
  EXPECT_TRUE(session_.waitUntil([&] { return screen().bells() == bellsBefore + 2; }));
  press(keys::F1);  // does nothing, silently
  typeText("2");
  EXPECT_TRUE(lineReads("12", kLineColumn + 2));
  EXPECT_EQ(screen().bells(), bellsBefore + 2);
}

TEST_F(LineEditorOnScreen, CtrlTShowsTheKeyNumbersOnRow25UntilPressedAgain) {
  constexpr std::string_view kLabels =
      "25|1       2       3       4       5       6       7       8       9       10";
  press(keys::CtrlT);
  EXPECT_TRUE(eventuallyShows(session_, kLabels));
  typeText("0\r");
  EXPECT_TRUE(session_.waitForText("2. I don't enjoy"));
  EXPECT_TRUE(screenShows(screen(), kLabels));  // outlives the line
  press(keys::CtrlT);
  EXPECT_TRUE(eventuallyShows(session_, "25|"));
}

TEST(LineEditorAtTheBottomRow, ALineWrappingPastRow24ScrollsTheScreen) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  ASSERT_TRUE(screenShows(session.screen(), " 2|                           DEPRESSION TEST"));
  session.type(std::string(50, 'w'));  // the prompt ends in column 34: the line wraps
  EXPECT_TRUE(eventuallyShows(session, R"(
 1|                           DEPRESSION TEST
23|           To begin, push <ENTER> wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww|
24|wwww
)"));
}

}  // namespace
}  // namespace tarvelo::screen_test
