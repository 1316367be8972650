// The whole questionnaire as a person sees it: the real program in an 80x25 (and 80x24)
// pseudo-terminal, read back cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/pty_session.h"
#include "screen/text_attribute.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

using testing::cga;
using testing::screenShows;

// w: the screen's light grey on blue; r: the heading; m, b: the prompts' magenta and brown bars;
// y, g: the verdicts' yellow and blinking green.
const testing::ColourLegend kLegend = {
    {'w', cga(CgaColor::LightGrey, CgaColor::Blue)},
    {'r', cga(CgaColor::Red, CgaColor::Blue)},
    {'m', cga(CgaColor::LightGrey, CgaColor::Magenta)},
    {'b', cga(CgaColor::LightGrey, CgaColor::Brown)},
    {'y', cga(CgaColor::Yellow, CgaColor::Blue)},
    {'g', cga(CgaColor::Green, CgaColor::Blue, true)}};

// A terminal of 25 or 24 rows: an xterm, or kitty, whose terminfo entry has no bce (blanks
// erased or scrolled in take the default colours there).
struct TerminalKind {
  int rows;
  bool kitty;
};

class Questionnaire : public ::testing::TestWithParam<TerminalKind> {
 protected:
  Questionnaire() : session_({TARVELO_BINARY}, options()) {}
  static PtyOptions options() {
    PtyOptions options;
    options.rows = GetParam().rows;
    if (GetParam().kitty) {
      options.environment["TERM"] = "xterm-kitty";
      options.backgroundColourErase = false;
      options.cursorColourAnswer = "rgb:cccc/cccc/cccc";
    }
    return options;
  }
  bool fullScreen() const { return GetParam().rows >= 25; }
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
  // The heading's cells, leading blanks included, are red; the prompt's bar is magenta.
  EXPECT_TRUE(screenShows(screen(), R"(
 1|
 2|                           DEPRESSION TEST
 2:rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrw*
 3|
 4|         Do you need to seek professional help for depression?
 5|
 6|                   This test will help you decide.
 7|
 8|              Answer (1)YES or (0)NO for each question.
 9|              When you have finished all the questions,
10|   you will be told if you should seek professional help for depression.
11-15|
16|               Tarvelo Project, 1 Imaginary Way, Nowhere
17-23|
24|           To begin, push <ENTER>
24:mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmw*
 1:w*
 3-23:w*
)", kLegend));
  if (fullScreen()) {
    EXPECT_TRUE(screenShows(screen(), "25|\n25:w*", kLegend));
  }
  const CursorState cursor = screen().cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, CursorState::Shape::Underline);
  EXPECT_EQ(cursor.row, 24);
  EXPECT_EQ(cursor.column, 35);
  // What is typed shows in the prompt's colours.
  session_.type("ok");
  ASSERT_TRUE(session_.waitForCursorShown());
  EXPECT_TRUE(screenShows(screen(), R"(
24|           To begin, push <ENTER> ok
24:mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmw*
)", kLegend));
}

TEST_P(Questionnaire, QuestionScreenWithReaskAndRefusal) {
  pastTitle();
  EXPECT_TRUE(screenShows(screen(), R"(
 2| For YES <ENTER> (1) ......For NO <ENTER> (0)
 2:bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbw*
 3:w*
 4|1. I feel downhearted, blue and sad.
)", kLegend));
  answer("2");  // greater than 1: the same statement again, one row lower
  EXPECT_TRUE(screenShows(screen(), R"(
 4|1. I feel downhearted, blue and sad. 2
 5|1. I feel downhearted, blue and sad.
)"));
  answer("1");
  answer("abc");  // not a number: an empty row, "Redo from start", the prompt again
  EXPECT_TRUE(screenShows(screen(), R"(
 6|2. I don't enjoy the things that I used to do. abc
 7|
 8|Redo from start
 9|2. I don't enjoy the things that I used to do.
)"));
  answerAll({"0", "0", "0", "0", "0", "0", "0", "0"});
  EXPECT_TRUE(screenShows(screen(), R"(
 1|
 2| For YES <ENTER> (1) ......For NO <ENTER> (0)
 3|
 4|1. I feel downhearted, blue and sad. 2
 5|1. I feel downhearted, blue and sad. 1
 6|2. I don't enjoy the things that I used to do. abc
 7|
 8|Redo from start
 9|2. I don't enjoy the things that I used to do. 0
10|3. I feel others would be better off if I were dead. 0
11|4. I feel that I am not useful or needed.0
12|5. I notice that I am losing weight.0
13|6. I have trouble sleeping through the night.0
14|7. I am restless and can't keep still.0
15|8. My mind isn't as clear as it used to be.0
16|9. I get tired for no reason.0
17|10. I feel hopeless about the future.
18-24|
)"));
}

struct VerdictCase {
  const char* name;
  std::vector<std::string> answers;
  const char* verdict;  // its rows, and the colours of its characters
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
  EXPECT_TRUE(screenShows(session.screen(), c.verdict, kLegend));
  EXPECT_TRUE(
      screenShows(session.screen(), " 7|                     Thank you for taking this test."));
}

INSTANTIATE_TEST_SUITE_P(
    Questionnaire, Verdicts,
    ::testing::Values(
        VerdictCase{"NotDepressed", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, R"(
 3|             You do not seem to be suffering from serious depression.
 3:             wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww
)"},
        VerdictCase{"MaySuffer", {"1", "1", "0", "1", "1", "0", "0", "0", "0", "0"}, R"(
 3|               You may be suffering from serious depression.
 3:               yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy
)"},
        VerdictCase{"SeriousStatement", {"0", "0", "1", "0", "0", "0", "0", "0", "0", "0"}, R"(
 5|     You have made a very serious statement and should seek immediate help!
 5:     gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_P(Questionnaire, ClosingScreenThenExitLeavesTheScrolledScreen) {
  pastTitle();
  answerAll({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
  EXPECT_TRUE(screenShows(screen(), R"(
 1-2|
 3|             You do not seem to be suffering from serious depression.
 4-6|
 7|                     Thank you for taking this test.
 8-9|
10|         If you find that you are depressed and your symptoms have
11|    persisted for at least two weeks, you may be suffering from depression.
12|    If you have any concern about whether or not you are depressed
13|    please consult a psychiatrist, psychologist, social worker,
14|    clergy person or counselor. You could look in the Yellow Pages.
15|                      Or call 1-800-273-8255.
16-23|
24|Press <ENTER> to EXIT.
24:bbbbbbbbbbbbbbbbbbbbbbw*
)", kLegend));

  session_.type("\r");
  ASSERT_TRUE(session_.waitForExit()) << session_.transcript();
  EXPECT_EQ(session_.exitStatus(), 0);
  // The line end scrolled the screen one row and left a blank brown row (written as blanks where
  // the terminal does not erase in the background); then the end moved the whole frame up one
  // more row, to make a fresh row at the bottom for the shell's prompt. Every cell is as shown.
  EXPECT_TRUE(screenShows(screen(), R"(
 1|             You do not seem to be suffering from serious depression.
 2-4|
 5|                     Thank you for taking this test.
 6-7|
 8|         If you find that you are depressed and your symptoms have
 9|    persisted for at least two weeks, you may be suffering from depression.
10|    If you have any concern about whether or not you are depressed
11|    please consult a psychiatrist, psychologist, social worker,
12|    clergy person or counselor. You could look in the Yellow Pages.
13|                      Or call 1-800-273-8255.
14-21|
 1-21:w*
22|Press <ENTER> to EXIT.
22:bbbbbbbbbbbbbbbbbbbbbbw*
23|
23:b*
)", kLegend));
  if (fullScreen()) {
    EXPECT_TRUE(screenShows(screen(), "24|\n24:w*", kLegend));
  }
  const std::string shellRow = std::to_string(screen().rows());
  EXPECT_TRUE(screenShows(screen(), shellRow + "|\n" + shellRow + ":d*",
                          {{'d', {kDefaultColour, kDefaultColour}}}));
  EXPECT_EQ(screen().cursor().row, screen().rows());
  EXPECT_EQ(screen().cursor().column, 1);
  EXPECT_EQ(termiosDifferences(session_.modesAtStart(), session_.modesNow()), "");
  EXPECT_TRUE(screen().cursor().visible);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Questionnaire,
                         ::testing::Values(TerminalKind{25, false}, TerminalKind{24, false},
                                           TerminalKind{25, true}, TerminalKind{24, true}),
                         [](const auto& param) {
                           return "80x" + std::to_string(param.param.rows) +
                                  (param.param.kitty ? "_kitty" : "");
                         });

}  // namespace
}  // namespace tarvelo::screen_test
