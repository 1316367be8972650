// The whole questionnaire as a person sees it: the real program in an 80x25 (and 80x24)
// pseudo-terminal, read back cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "screen/harness.h"

namespace tarvelo::screen_test {
namespace {

constexpr int kBlue = 1, kGreen = 2, kRed = 4, kMagenta = 5, kBrown = 6;
constexpr int kLightGrey = 7, kYellow = 14;

struct Colours {
  int foreground;
  int background;
  bool blink = false;
};

// Every cell of the row from `column` on, for `length` cells, has these colours.
::testing::AssertionResult rowColoured(const Emulator& screen, int row, int column, int length,
                                       Colours colours) {
  for (int c = column; c < column + length; ++c) {
    const ScreenCell cell = screen.cell(row, c);
    if (cell.foreground != colours.foreground || cell.background != colours.background ||
        cell.blink != colours.blink)
      return ::testing::AssertionFailure()
             << "row " << row << " column " << c << ": fg " << cell.foreground << " bg "
             << cell.background << " blink " << cell.blink << "\n" << screen.transcript();
  }
  return ::testing::AssertionSuccess();
}

// The row's text starts at `column` (1-based) with `text`, and nothing stands before it.
::testing::AssertionResult rowReads(const Emulator& screen, int row, int column,
                                    std::string_view text) {
  std::string expected = std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
  expected.erase(expected.find_last_not_of(' ') + 1);  // rows read back without trailing blanks
  if (screen.rowText(row) == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " reads \"" << screen.rowText(row)
                                       << "\"\n" << screen.transcript();
}

const std::vector<std::string> kPrompts = {
    "1. I feel downhearted, blue and sad. ",
    "2. I don't enjoy the things that I used to do. ",
    "3. I feel others would be better off if I were dead. ",
    "4. I feel that I am not useful or needed.",
    "5. I notice that I am losing weight.",
    "6. I have trouble sleeping through the night.",
    "7. I am restless and can't keep still.",
    "8. My mind isn't as clear as it used to be.",
    "9. I get tired for no reason.",
    "10. I feel hopeless about the future.",
};

class Questionnaire : public ::testing::TestWithParam<int> {
 protected:
  Questionnaire() : session_({TARVELO_BINARY}, options()) {}
  static PtyOptions options() {
    PtyOptions options;
    options.rows = GetParam();
    return options;
  }
  bool fullScreen() const { return GetParam() >= 25; }
  Emulator& screen() { return session_.screen(); }

  // Types a line and waits until the program waits for the next one.
  void answer(std::string_view line) {
    session_.type(line);
    session_.type("\r");
    ASSERT_TRUE(session_.waitForCursorShown()) << session_.transcript();
  }
  void pastTitle() {
    ASSERT_TRUE(session_.waitForCursorShown()) << session_.transcript();
    answer("");
  }
  void answerAll(const std::vector<std::string>& answers) {
    for (const auto& a : answers) answer(a);
  }

  PtySession session_;
};

TEST_P(Questionnaire, TitleScreen) {
  ASSERT_TRUE(session_.waitForCursorShown()) << session_.transcript();
  EXPECT_TRUE(rowReads(screen(), 2, 28, "DEPRESSION TEST"));
  // The heading's cells, leading blanks included, are red; the rest of the row stays as cleared.
  EXPECT_TRUE(rowColoured(screen(), 2, 1, 42, {kRed, kBlue}));
  EXPECT_TRUE(rowColoured(screen(), 2, 43, 38, {kLightGrey, kBlue}));
  EXPECT_TRUE(rowReads(screen(), 4, 10, "Do you need to seek professional help for depression?"));
  EXPECT_TRUE(rowReads(screen(), 6, 20, "This test will help you decide."));
  EXPECT_TRUE(rowReads(screen(), 8, 15, "Answer (1)YES or (0)NO for each question."));
  EXPECT_TRUE(rowReads(screen(), 9, 15, "When you have finished all the questions,"));
  EXPECT_TRUE(rowReads(screen(), 10, 4,
                       "you will be told if you should seek professional help for depression."));
  EXPECT_TRUE(rowReads(screen(), 16, 16, "Tarvelo Project, 1 Imaginary Way, Nowhere"));
  for (int row : {1, 3, 4, 10, 16, 23})
    EXPECT_TRUE(rowColoured(screen(), row, 1, 80, {kLightGrey, kBlue}));
  // The prompt on row 24 in light grey on magenta, the rest of the row still blue.
  EXPECT_TRUE(rowReads(screen(), 24, 12, "To begin, push <ENTER>"));
  EXPECT_TRUE(rowColoured(screen(), 24, 1, 34, {kLightGrey, kMagenta}));
  EXPECT_TRUE(rowColoured(screen(), 24, 35, 46, {kLightGrey, kBlue}));
  if (fullScreen()) {
    EXPECT_TRUE(rowColoured(screen(), 25, 1, 80, {kLightGrey, kBlue}));
  }
  const CursorState cursor = screen().cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, CursorState::Shape::Underline);
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 35);
  // What is typed shows in the prompt's colours.
  session_.type("ok");
  ASSERT_TRUE(session_.waitForCursorShown());
  EXPECT_TRUE(rowReads(screen(), 24, 12, "To begin, push <ENTER> ok"));
  EXPECT_TRUE(rowColoured(screen(), 24, 35, 2, {kLightGrey, kMagenta}));
}

TEST_P(Questionnaire, QuestionScreenWithReaskAndRefusal) {
  pastTitle();
  EXPECT_TRUE(rowReads(screen(), 2, 1, " For YES <ENTER> (1) ......For NO <ENTER> (0)"));
  EXPECT_TRUE(rowColoured(screen(), 2, 1, 45, {kLightGrey, kBrown}));
  EXPECT_TRUE(rowColoured(screen(), 2, 46, 35, {kLightGrey, kBlue}));
  EXPECT_TRUE(rowColoured(screen(), 3, 1, 80, {kLightGrey, kBlue}));
  EXPECT_TRUE(rowReads(screen(), 4, 1, kPrompts[0]));
  answer("2");  // greater than 1: the same statement again, one row lower
  EXPECT_TRUE(rowReads(screen(), 4, 1, kPrompts[0] + "2"));
  EXPECT_TRUE(rowReads(screen(), 5, 1, kPrompts[0]));
  answer("1");
  answer("abc");  // not a number: an empty row, "Redo from start", the prompt again
  EXPECT_TRUE(rowReads(screen(), 6, 1, kPrompts[1] + "abc"));
  EXPECT_TRUE(rowReads(screen(), 7, 1, ""));
  EXPECT_TRUE(rowReads(screen(), 8, 1, "Redo from start"));
  EXPECT_TRUE(rowReads(screen(), 9, 1, kPrompts[1]));
  answerAll({"0", "0", "0", "0", "0", "0", "0", "0"});
  for (int k = 1; k < 9; ++k)
    EXPECT_TRUE(rowReads(screen(), 8 + k, 1, kPrompts[static_cast<std::size_t>(k)] + "0"));
  EXPECT_TRUE(rowReads(screen(), 17, 1, kPrompts[9]));
}

struct VerdictCase {
  const char* name;
  std::vector<std::string> answers;
  int row, column;
  std::string text;
  Colours colours;
};

class Verdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdicts, InItsPlaceAndColour) {
  const VerdictCase& c = GetParam();
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  session.type("\r");
  for (const auto& a : c.answers) {
    ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
    session.type(a + "\r");
  }
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  const Emulator& shown = session.screen();
  EXPECT_TRUE(rowReads(shown, c.row, c.column, c.text));
  EXPECT_TRUE(rowColoured(shown, c.row, c.column, static_cast<int>(c.text.size()), c.colours));
  EXPECT_TRUE(rowReads(shown, 7, 22, "Thank you for taking this test."));
}

INSTANTIATE_TEST_SUITE_P(
    Questionnaire, Verdicts,
    ::testing::Values(
        VerdictCase{"NotDepressed", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, 3, 14,
                    "You do not seem to be suffering from serious depression.",
                    {kLightGrey, kBlue}},
        VerdictCase{"MaySuffer", {"1", "1", "0", "1", "1", "0", "0", "0", "0", "0"}, 3, 16,
                    "You may be suffering from serious depression.", {kYellow, kBlue}},
        VerdictCase{"SeriousStatement", {"0", "0", "1", "0", "0", "0", "0", "0", "0", "0"}, 5, 6,
                    "You have made a very serious statement and should seek immediate help!",
                    {kGreen, kBlue, true}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_P(Questionnaire, ClosingScreenThenExitLeavesTheScrolledScreen) {
  pastTitle();
  answerAll({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
  EXPECT_TRUE(rowReads(screen(), 7, 22, "Thank you for taking this test."));
  EXPECT_TRUE(rowReads(screen(), 10, 10, "If you find that you are depressed and your symptoms have"));
  EXPECT_TRUE(rowReads(screen(), 14, 5, "clergy person or counselor. You could look in the Yellow Pages."));
  EXPECT_TRUE(rowReads(screen(), 15, 23, "Or call 1-800-273-8255."));
  EXPECT_TRUE(rowReads(screen(), 24, 1, "Press <ENTER> to EXIT."));
  EXPECT_TRUE(rowColoured(screen(), 24, 1, 22, {kLightGrey, kBrown}));
  EXPECT_TRUE(rowColoured(screen(), 24, 23, 58, {kLightGrey, kBlue}));

  session_.type("\r");
  ASSERT_TRUE(session_.waitForExit()) << session_.transcript();
  EXPECT_EQ(session_.exitStatus(), 0);
  // The line end scrolled the screen one row and left a blank brown row; then the end moved the
  // whole frame up one more row to make a fresh row at the bottom for the shell.
  EXPECT_TRUE(rowReads(screen(), 5, 22, "Thank you for taking this test."));
  EXPECT_TRUE(rowReads(screen(), 13, 23, "Or call 1-800-273-8255."));
  EXPECT_TRUE(rowReads(screen(), 22, 1, "Press <ENTER> to EXIT."));
  EXPECT_TRUE(rowReads(screen(), 23, 1, ""));
  EXPECT_TRUE(rowColoured(screen(), 23, 1, 80, {kLightGrey, kBrown}));
  if (fullScreen()) {
    EXPECT_TRUE(rowColoured(screen(), 24, 1, 80, {kLightGrey, kBlue}));
  }
  const int shellRow = screen().rows();
  EXPECT_TRUE(rowColoured(screen(), shellRow, 1, 80, {kDefaultColour, kDefaultColour}));
  EXPECT_EQ(screen().cursor().row, shellRow);
  EXPECT_EQ(screen().cursor().column, 1);
  EXPECT_EQ(termiosDifferences(session_.modesAtStart(), session_.modesNow()), "");
  EXPECT_TRUE(screen().cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(TerminalRows, Questionnaire, ::testing::Values(25, 24),
                         [](const auto& param) { return "80x" + std::to_string(param.param); });

}  // namespace
}  // namespace tarvelo::screen_test
