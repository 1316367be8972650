// What a person reads at a terminal where the program does not draw its screen: a wrong command
// line, a standard output that fails beside the terminal, and a whole session on TERM=dumb.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/pty_session.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

TEST(CommandLineAtATerminal, AWrongArgumentShowsTwoLinesAndTouchesNothingElse) {
  const struct {
    const char* argument;
    const char* firstLine;
  } cases[] = {
      {"--hepl", "tarvelo: unrecognized option '--hepl'"},
      {"answers.txt", "tarvelo: unexpected argument 'answers.txt'"},
  };
  for (const auto& c : cases) {
    PtySession session({TARVELO_BINARY, c.argument});
    ASSERT_TRUE(session.waitForExit()) << c.argument << session.transcript();
    EXPECT_EQ(session.exitStatus(), 2) << c.argument;
    EXPECT_EQ(session.screen().text(),
              std::string(c.firstLine) + "\nTry 'tarvelo --help' for more information.\n")
        << session.transcript();
    EXPECT_EQ(session.screen().cursor().row, 3) << c.argument;
    EXPECT_EQ(session.screen().cursor().column, 1) << c.argument;
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos) << c.argument;
    EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "") << c.argument;
  }
}

// Standard output redirected somewhere that fails while the keyboard is the terminal: the
// person at the terminal reads why on standard error, and the terminal is as it was.
TEST(StandardOutputFailingBesideATerminal, OneLineSaysWhy) {
  const struct {
    const char* redirection;
    const char* line;
  } cases[] = {
      {">/dev/full", "tarvelo: standard output: No space left on device"},
      {">&-", "tarvelo: standard output: Bad file descriptor"},
  };
  for (const auto& c : cases) {
    PtySession session(
        {"/bin/sh", "-c", std::string("exec \"$0\" ") + c.redirection, TARVELO_BINARY});
    ASSERT_TRUE(session.waitForExit()) << c.redirection << session.transcript();
    EXPECT_EQ(session.exitStatus(), 1) << c.redirection;
    // The line alone, on a fresh row below what the program drew; the cursor under it.
    const std::string text = session.screen().text();
    EXPECT_EQ(text.substr(text.find_first_not_of('\n')), std::string(c.line) + "\n")
        << session.transcript();
    EXPECT_EQ(session.screen().rowText(session.screen().cursor().row - 1), c.line);
    EXPECT_EQ(session.screen().cursor().column, 1) << c.redirection;
    EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "")
        << c.redirection;
  }
}

struct PromptedLine {
  const char* prompt;  // how the output ends when the line is typed
  const char* line;
};

// Types each line once its prompt has come, as a person would; typed earlier, the terminal's echo
// would run ahead of the prompt.
void typeAtPrompts(PtySession& session, const std::vector<PromptedLine>& steps) {
  std::size_t typedAt = 0;
  for (const PromptedLine& step : steps) {
    ASSERT_TRUE(session.waitUntil([&] {
      return session.output().size() > typedAt && session.output().ends_with(step.prompt);
    })) << "waiting for \"" << step.prompt << "\"" << session.transcript();
    session.type(std::string(step.line) + "\r");
    typedAt = session.output().size();
  }
}

// TERM=dumb, and --plain on any terminal, leave the terminal in its own line mode, which echoes
// each line as it is typed: the session reads as any plain-line program's, each typed line once,
// after its prompt.
class PlainLines : public ::testing::TestWithParam<bool> {};

TEST_P(PlainLines, AWholeSessionShowsEachTypedLineOnce) {
  const bool byOption = GetParam();
  const std::vector<PromptedLine> steps = {
      {"To begin, push <ENTER> ", ""},
      {"blue and sad. ", "1"},
      {"used to do. ", "a,b"},
      {"used to do. ", "0"},
      {"if I were dead. ", "5"},
      {"if I were dead. ", "0"},
      {"not useful or needed.", "0"},
      {"losing weight.", "1"},
      {"through the night.", "0"},
      {"can't keep still.", "1"},
      {"used to be.", "0"},
      {"for no reason.", "1"},
      {"about the future.", ""},
      {"Press <ENTER> to EXIT.", ""},
  };
  PtyOptions options;
  options.rows = 90;  // the whole session at once, nothing scrolled away
  options.environment["TERM"] = byOption ? "xterm-256color" : "dumb";
  std::vector<std::string> command{TARVELO_BINARY};
  if (byOption) command.emplace_back("--plain");
  PtySession session(command, options);
  typeAtPrompts(session, steps);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(session.waitForExit()) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 0);
  // Row 1 is the empty row the title begins with; the last Enter's echo ends the session. Both
  // ways to plain lines show the same rows.
  EXPECT_TRUE(testing::matchesRecording(session.screen(), "plain_lines_session"))
      << session.transcript();
  EXPECT_EQ(session.output().find('\x1b'), std::string::npos);
  EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "");
}

INSTANTIATE_TEST_SUITE_P(DumbTerminalOrOption, PlainLines, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "PlainOption" : "TermDumb"; });

// With the terminal's echo turned off (stty -echo) nothing shows a typed line but the program:
// it writes each line after its prompt itself, once.
TEST(DumbTerminal, WithEchoOffTheProgramShowsEachTypedLine) {
  PtyOptions options;
  options.environment["TERM"] = "dumb";
  PtySession session({"/bin/sh", "-c", "stty -echo; exec \"$0\"", TARVELO_BINARY}, options);
  typeAtPrompts(session, {{"To begin, push <ENTER> ", ""}, {"blue and sad. ", "1"},
                          {"used to do. ", "0"}});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(session.waitForText("if I were dead. ")) << session.transcript();
  EXPECT_NE(session.screen().text().find("\n1. I feel downhearted, blue and sad. 1\n"
                                         "2. I don't enjoy the things that I used to do. 0\n"
                                         "3. I feel others would be better off if I were dead."),
            std::string::npos)
      << session.transcript();
  session.sendSignal(SIGTERM);
  EXPECT_TRUE(session.waitForExit());
}

}  // namespace
}  // namespace tarvelo::screen_test
