// What the program itself says at a terminal, outside its screen: a wrong command line, and a
// standard output that fails beside the terminal.
#include <gtest/gtest.h>

#include "screen/harness.h"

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
    EXPECT_EQ(session.screen().text(), std::string(c.line) + "\n") << session.transcript();
    EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "")
        << c.redirection;
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
