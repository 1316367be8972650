/*
 * Gives inputText and inputNumber prepared lines or keys and checks both the value returned and
 * what the console shows for it. A refused answer writes its message and the prompt again, and
 * reading goes on in the same input, so a case lists its refused lines first and an accepted one
 * last. The redirected tests compare exact output bytes, and the screen tests compare rows and the
 * cursor position.
 */
#include "input/prompted_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "errors/run_time_error.h"
#include "support/screen_assert.h"
#include "support/test_consoles.h"

namespace tarvelo {
namespace {

using testing::RedirectedConsole;
using testing::rowTrimmed;
using testing::screenShows;
using testing::TestConsole;

constexpr char kRedo[] = "\r\n\r\nRedo from start\r\n";

// Standard input and output both redirected: bytes in, exact bytes out.
TEST(PromptedInputRedirected, TextValues) {
  // Blanks around an unquoted text are dropped from the value but still echoed. Quotes keep commas
  // and blanks, and an unclosed quote runs to the end of the line, so its trailing blanks stay. An
  // unquoted comma, or anything but blanks after the closing quote, refuses the line.
  const struct {
    const char* input;
    const char* value;
    const char* output;
  } cases[] = {
      {"hello\r", "hello", "Name? hello\r\n"},
      {"  hi there  \r", "hi there", "Name?   hi there  \r\n"},
      {"\r", "", "Name? \r\n"},
      {"   \r", "", "Name?    \r\n"},
      {"say \"hi\"\r", "say \"hi\"", "Name? say \"hi\"\r\n"},
      {"\"a,b\"\r", "a,b", "Name? \"a,b\"\r\n"},
      {"  \"a,b\"  \r", "a,b", "Name?   \"a,b\"  \r\n"},
      {"\"open  \r", "open  ", "Name? \"open  \r\n"},
      {"\"\"\r", "", "Name? \"\"\r\n"},
      {"a,b\rok\r", "ok", "Name? a,b\r\n\r\nRedo from start\r\nName? ok\r\n"},
      {"\"ab\"c\r\"ab\"\"\rx\r", "x",
       "Name? \"ab\"c\r\n\r\nRedo from start\r\nName? \"ab\"\"\r\n\r\nRedo from start\r\n"
       "Name? x\r\n"},
      {"lf\n", "lf", "Name? lf\r\n"},
      {"crlf\r\n", "crlf", "Name? crlf\r\n"},
      {"bell\x07\r", "bell", "Name? \abell\r\n"},
  };
  for (const auto& c : cases) {
    RedirectedConsole redirected(c.input, false);
    EXPECT_EQ(inputText(redirected.console, "Name? "), c.value) << c.input;
    EXPECT_EQ(redirected.output.bytes(), c.output) << c.input;
  }
}

TEST(PromptedInputRedirected, LinesAfterTheFirstFollowTheirOwnLineEnds) {
  // The LF after "one" belongs to the CR before it. Counted as a line end of its own, it would
  // make the second call return an empty text.
  RedirectedConsole redirected("one\r\ntwo\nthree\r", false);
  EXPECT_EQ(inputText(redirected.console, "1:"), "one");
  EXPECT_EQ(inputText(redirected.console, "2:"), "two");
  EXPECT_EQ(inputText(redirected.console, ""), "three");
  EXPECT_EQ(redirected.output.bytes(), "1:one\r\n2:two\r\nthree\r\n");
}

TEST(PromptedInputRedirected, ALastLineWithoutLineEndEndsTheInput) {
  // The unfinished "2" is neither returned nor echoed: the second prompt is the last output before
  // the error.
  RedirectedConsole redirected("1\r2", false);
  EXPECT_EQ(inputText(redirected.console, "? "), "1");
  try {
    inputText(redirected.console, "? ");
    ADD_FAILURE() << "returned";
  } catch (const RaisedRunTimeError& raised) {
    EXPECT_EQ(raised.number, error::InputPastEndOfFile);
  }
  EXPECT_EQ(redirected.output.bytes(), "? 1\r\n? ");
}

TEST(PromptedInputRedirected, NumberValuesAndRefusals) {
  // An empty line counts as 0, and blanks between digits are dropped, so "1 1" is 11. 1E39 is
  // beyond the largest float, about 3.4E38, so Overflow is written ahead of the redo message;
  // "1.5%" gets Type mismatch in the same place.
  const struct {
    const char* input;
    float value;
    const char* output;
  } cases[] = {
      {"1\r", 1.0f, "A 1\r\n"},
      {"\r", 0.0f, "A \r\n"},
      {"  1  \r", 1.0f, "A   1  \r\n"},
      {"1 1\r", 11.0f, "A 1 1\r\n"},
      {"-0.5\r", -0.5f, "A -0.5\r\n"},
      {"1,0\r0\r", 0.0f, "A 1,0\r\n\r\nRedo from start\r\nA 0\r\n"},
      {"abc\r1a\r1 x\r1\r", 1.0f,
       "A abc\r\n\r\nRedo from start\r\nA 1a\r\n\r\nRedo from start\r\n"
       "A 1 x\r\n\r\nRedo from start\r\nA 1\r\n"},
      {"1E39\r1\r", 1.0f, "A 1E39\r\n\r\nOverflow\r\nRedo from start\r\nA 1\r\n"},
      {"1.5%\r1\r", 1.0f, "A 1.5%\r\n\r\nType mismatch\r\nRedo from start\r\nA 1\r\n"},
      {"\"1\"\r1\n", 1.0f, "A \"1\"\r\n\r\nRedo from start\r\nA 1\r\n"},
  };
  for (const auto& c : cases) {
    RedirectedConsole redirected(c.input, false);
    EXPECT_EQ(inputNumber(redirected.console, "A "), c.value) << c.input;
    EXPECT_EQ(redirected.output.bytes(), c.output) << c.input;
  }
}

// A terminal in its own line mode has shown each typed line and its line end already: only the
// prompts and messages are written, and the next text starts on the fresh row the echo left.
TEST(PromptedInputRedirected, LinesTheTerminalEchoedAreNotWrittenAgain) {
  RedirectedConsole echoed("a,b\r1\r\r", false, true);
  EXPECT_EQ(inputNumber(echoed.console, "A "), 1.0f);
  EXPECT_EQ(inputText(echoed.console, "B "), "");
  // Eighty characters fill a row exactly, so a column still counted for the prompt "B " could show
  // up as an extra line end in the bytes.
  const std::string wholeRow(80, 'x');
  echoed.console.printLine(wholeRow);
  EXPECT_EQ(echoed.output.bytes(), "A \r\nRedo from start\r\nA B " + wholeRow + "\r\n");
}

TEST(PromptedInputRedirected, OutsideTheConversionErrorsAreNotTrapped) {
  // The end of the input while editing is fatal, not a refusal: the trap is not armed then.
  RedirectedConsole redirected("1x", false);
  EXPECT_THROW(inputNumber(redirected.console, "A "), RaisedRunTimeError);
}

// On the screen.
TEST(PromptedInputScreen, RefusalLeavesAnEmptyRowTheMessageAndThePromptAgain) {
  TestConsole t;
  t.console.setColor(CgaColor::LightGrey, CgaColor::Blue);
  t.console.clearScreen();
  // Each refusal takes an empty row and its messages before the next prompt. Overflow has two
  // message rows, which moves the prompt from row 1 to row 5; "abc" has one, which moves it to row
  // 8, and the last Enter leaves the cursor on row 9.
  t.keys.script("1E50<Enter>abc<Enter>1<Enter>");
  EXPECT_EQ(inputNumber(t.console, "3. Statement? "), 1.0f);
  EXPECT_TRUE(screenShows(t.screen, R"(
 1|3. Statement? 1E50
 2|
 3|Overflow
 3:w
 4|Redo from start
 5|3. Statement? abc
 6|
 7|Redo from start
 8|3. Statement? 1
 9|
)", {{'w', testing::cga(CgaColor::LightGrey, CgaColor::Blue)}}));
  EXPECT_EQ(t.screen.cursorRow(), 9);
  EXPECT_EQ(t.screen.cursorColumn(), 1);
  EXPECT_EQ(t.output.bytes(), "");
}

TEST(PromptedInputScreen, LineEndingInTheLastColumnLeavesTheRowBelowEmpty) {
  TestConsole t;
  t.console.locate(5, 1);
  // The prompt's 4 characters and 76 typed ones end in column 80, so the cursor is already on row
  // 6 when Enter is pressed and goes on to row 7.
  t.keys.script(std::string(76, 'x') + "<Enter>");
  EXPECT_EQ(inputText(t.console, "Go: "), std::string(76, 'x'));
  EXPECT_TRUE(screenShows(t.screen, R"(
 5|Go: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx|
 6|
)"));
  EXPECT_EQ(t.screen.cursorRow(), 7);
  EXPECT_EQ(t.screen.cursorColumn(), 1);
}

TEST(PromptedInputScreen, EnterInsideTheLineEndsBelowTheLine) {
  TestConsole t;
  t.console.locate(24, 1);
  // Home puts the cursor back before "one", yet Enter takes the whole line and must not leave the
  // cursor inside it.
  t.keys.script("one two<Home><Enter>");
  EXPECT_EQ(inputText(t.console, "? "), "one two");
  EXPECT_EQ(rowTrimmed(t.screen, 23), "? one two");  // the bottom row scrolled
  EXPECT_EQ(t.screen.cursorRow(), 24);
  EXPECT_EQ(t.screen.cursorColumn(), 1);
}

TEST(PromptedInputScreen, OutputRedirectedWithTheKeyboardOnTheScreen) {
  TestConsole t({true, false});
  t.console.locate(3, 1);
  // Up has no use here and rings the bell, which goes to standard output as the \a before "ok".
  t.keys.script("a,b<Enter><Up>ok<Enter>");
  EXPECT_EQ(inputText(t.console, "Name? "), "ok");
  EXPECT_EQ(t.output.bytes(), "Name? a,b\r\n\r\nRedo from start\r\nName? \aok\r\n");
  // The screen shows the typed lines only, each ended where it was typed.
  EXPECT_TRUE(screenShows(t.screen, " 3|a,b\n 4|ok"));
  EXPECT_EQ(t.screen.cursorRow(), 5);
}

}  // namespace
}  // namespace tarvelo
