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
using testing::matchesRecording;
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

std::string kindName(const TerminalKind& kind) {
  return "80x" + std::to_string(kind.rows) + (kind.kitty ? "_kitty" : "");
}
void PrintTo(const TerminalKind& kind, std::ostream* out) { *out << kindName(kind); }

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
    // A failed ASSERT returns from this helper only, not from the test that called it. The wait
    // also rules out using this helper for the last Enter, after which the program ends and no
    // prompt follows.
    ASSERT_TRUE(session_.waitForCursorShown()) << session_.transcript();
  }
  void pastTitle() {
    ASSERT_TRUE(session_.waitForCursorShown()) << session_.transcript();
    answer("");
  }
  // The answers go in one by one, each after the prompt for it has come. Refused answers count
  // too, as each brings a new prompt.
  void answerAll(const std::vector<std::string>& answers) {
    for (const auto& a : answers) answer(a);
  }

  PtySession session_;
};

TEST_P(Questionnaire, TitleScreen) {
  ASSERT_TRUE(session_.waitForCursorShown()) << session_.transcript();
  // The heading's cells, leading blanks included, are red; the prompt's bar is magenta.
  // Rows 1 to 24, which every terminal kind shows alike.
  EXPECT_TRUE(matchesRecording(screen(), "title", kLegend, {1, 24}));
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
  EXPECT_TRUE(matchesRecording(screen(), "statements_with_reask_and_refusal", kLegend, {1, 24}));
}

struct VerdictCase {
  const char* name;  // also the recording's: the rows down to the closing's first line
  std::vector<std::string> answers;
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

// Apart from Questionnaire because its parameter is a set of answers, not a terminal height.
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
  EXPECT_TRUE(matchesRecording(session.screen(), std::string("verdict_") + c.name, kLegend, {1, 7}));
}

INSTANTIATE_TEST_SUITE_P(
    Questionnaire, Verdicts,
    ::testing::Values(
        VerdictCase{"NotDepressed", {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
        VerdictCase{"MaySuffer", {"1", "1", "0", "1", "1", "0", "0", "0", "0", "0"}},
        VerdictCase{"SeriousStatement", {"0", "0", "1", "0", "0", "0", "0", "0", "0", "0"}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_P(Questionnaire, ClosingScreenThenExitLeavesTheScrolledScreen) {
  pastTitle();
  answerAll({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"});
  EXPECT_TRUE(matchesRecording(screen(), "closing", kLegend, {1, 24}));

  session_.type("\r");
  ASSERT_TRUE(session_.waitForExit()) << session_.transcript();
  EXPECT_EQ(session_.exitStatus(), 0);
  // The line end scrolled the screen one row and left a blank brown row (written as blanks where
  // the terminal does not erase in the background); then the end moved the whole frame up one
  // more row, to make a fresh row at the bottom for the shell's prompt. Every cell is recorded.
  EXPECT_TRUE(matchesRecording(screen(), "closing_left_after_exit", kLegend, {1, 23}));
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
                         [](const auto& param) { return kindName(param.param); });

}  // namespace
}  // namespace tarvelo::screen_test
