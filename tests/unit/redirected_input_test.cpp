// Standard input redirected from a file or pipe: bytes as keys, and the line editor reading them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/line_editor.h"
#include "tty/redirected_streams.h"
#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "support/test_consoles.h"

namespace tarvelo {
namespace {

using testing::InputPipe;
using testing::RedirectedConsole;
using testing::rowTrimmed;

TEST(RedirectedInput, LineEndsAndZeroBytes) {
  // 13 ends a line; 10 ends one too unless it follows a 13, so LF and CR LF files both work.
  InputPipe pipe(std::string("a\rb\nc\r\nd\n\re\0", 12));
  RedirectedInput input(pipe.fd());
  std::vector<Key> keys;
  for (Key key = input.readKey(); key.base != BaseKey::EndOfInput; key = input.readKey())
    keys.push_back(key);
  const std::vector<std::uint8_t> expected = {'a', 13, 'b', 13, 'c', 13, 'd', 13, 13, 'e', kZeroByteCode};
  ASSERT_EQ(keys.size(), expected.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    EXPECT_EQ(keys[i], Key::character(expected[i])) << i;
  EXPECT_EQ(input.readKey(), Key::endOfInput());  // and it stays ended
  EXPECT_FALSE(input.keyWaiting());
}

TEST(RedirectedInput, ControlBytesActAsTheSameKeysTyped) {
  const struct {
    const char* bytes;
    const char* line;
  } cases[] = {
      {"abc\r", "abc"},
      {"a\tb\r", "a       b"},
      {"abc\b\r", "ab"},
      {"abc\x1B" "de\r", "de"},
      {"ab\x01\r", "ab\x01"},
      {"abc\x0B" "X\r", "Xbc"},     // Ctrl+K: to the start, then overwrite
      {"ab\x0B\x12X\r", "Xab"},     // Ctrl+K, then Ctrl+R: insert mode
      {"ab\x1D\x12X\r", "aXb"},     // Ctrl+]: left
      {"a\xFD" "b\xFE\r", "ab\xFE"},
      {"ab\x7F\r", "ab\x7F"},
      {"\r", ""},
  };
  for (const auto& c : cases) {
    RedirectedConsole redirected(c.bytes, false);
    EXPECT_EQ(editLine(redirected.console), c.line) << c.bytes;
  }
}

TEST(RedirectedInput, EchoGoesToTheScreenOnlyWhenStandardOutputIsTheConsole) {
  RedirectedConsole nowhere("hello\x07\r", false);
  EXPECT_EQ(editLine(nowhere.console), "hello");
  EXPECT_EQ(rowTrimmed(nowhere.screen, 1), "");
  EXPECT_EQ(nowhere.screen.cursorColumn(), 1);
  EXPECT_EQ(nowhere.output.bytes(), "\a");  // the bell goes to standard output

  RedirectedConsole onScreen("hello\x07\r", true);
  EXPECT_EQ(editLine(onScreen.console), "hello");
  EXPECT_EQ(rowTrimmed(onScreen.screen, 1), "hello");
  EXPECT_EQ(onScreen.output.bytes(), "");
}

TEST(RedirectedInput, CharactersGoInByGroupsOfSixteen) {
  // 300 characters: 15 groups fit (240), three groups of 16 are refused with one bell each, and
  // the last 12 fit.
  RedirectedConsole redirected(std::string(300, 'x') + "\r", false);
  EXPECT_EQ(editLine(redirected.console), std::string(252, 'x'));
  EXPECT_EQ(redirected.output.bytes(), "\a\a\a");
}

TEST(RedirectedInput, ALastLineWithoutLineEndIsInputPastEndOfFile) {
  RedirectedConsole redirected("first\rsecond", true);
  EXPECT_EQ(editLine(redirected.console), "first");
  redirected.console.newLine();
  try {
    editLine(redirected.console);
    ADD_FAILURE() << "returned";
  } catch (const RaisedRunTimeError& raised) {
    EXPECT_EQ(raised.number, error::InputPastEndOfFile);
  }
  // The pending characters were put into the line before it ended.
  EXPECT_EQ(rowTrimmed(redirected.screen, 2), "second");
}

TEST(RedirectedInput, CtrlCIsTheBreakKey) {
  RedirectedConsole redirected("ab\x03zz\r", true);
  EXPECT_THROW(editLine(redirected.console), BreakKeyPressed);
  EXPECT_EQ(rowTrimmed(redirected.screen, 1), "ab");
}

TEST(KeyboardInput, CtrlJDoesNothingAndEchoStaysOnTheScreenWhenOutputIsRedirected) {
  testing::TestConsole t({true, false});
  t.keys.script("ab<^J>c<Up><Enter>");
  EXPECT_EQ(editLine(t.console), "abc");
  EXPECT_EQ(rowTrimmed(t.screen, 1), "abc");
  EXPECT_EQ(t.output.bytes(), "\a");
}

}  // namespace
}  // namespace tarvelo
