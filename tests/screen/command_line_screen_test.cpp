// A wrong command line typed at a terminal: the refusal and the hint, as a person reads them,
// and nothing of the program's screen.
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

}  // namespace
}  // namespace tarvelo::screen_test
