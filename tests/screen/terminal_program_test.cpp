// The terminal layer under the real program: what a whole run costs in bytes, and the terminal
// left as it was found on every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <iostream>

#include "screen/harness.h"

namespace tarvelo::screen_test {
namespace {

void expectModesAsFound(const PtySession& session, const std::string& label) {
  EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "") << label;
  EXPECT_TRUE(session.screen().cursor().visible) << label;
  EXPECT_EQ(session.screen().cursor().shape, CursorState::Shape::Block) << label;
}

// Answers every statement with 0 and leaves the program at its exit prompt.
void answerAllStatements(PtySession& session) {
  for (int statement = 1; statement <= 10; ++statement) {
    const std::string number = std::to_string(statement) + ". ";
    ASSERT_TRUE(session.waitUntil([&] {
      for (int row = 1; row <= session.screen().rows(); ++row) {
        if (session.screen().rowText(row).starts_with(number)) return true;
      }
      return false;
    })) << session.transcript();
    ASSERT_TRUE(session.waitForCursorShown()) << "statement " << statement << session.transcript();
    session.type("0\r");
  }
}

TEST(TerminalUnderTheProgram, AWholeRunWritesOnlyWhatChanges) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForText("To begin, push <ENTER>")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  const std::size_t titleFrame = session.output().size();
  session.type("\r");
  ASSERT_TRUE(session.waitForText("1. I feel downhearted")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  const std::size_t beforeEcho = session.output().size();
  session.type("1");
  ASSERT_TRUE(session.waitForCursorShown());
  const std::size_t echo = session.output().size() - beforeEcho;
  session.type("\r");
  ASSERT_TRUE(session.waitForText("2. I don't enjoy")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  const std::size_t enterAndNextPrompt = session.output().size() - beforeEcho - echo;

  std::cout << "[ bytes    ] title screen " << titleFrame << ", one-key echo " << echo
            << ", Enter and the next prompt " << enterAndNextPrompt << "\n";
  EXPECT_LE(titleFrame, 2600u);  // one full draw of 2000 cells with its colours and moves
  EXPECT_LE(echo, 16u);
  EXPECT_LE(enterAndNextPrompt, 120u);
  EXPECT_EQ(session.screen().cell(4, 1).background, 1) << session.transcript();  // blue
}

TEST(TerminalUnderTheProgram, NormalEndLeavesTheLastScreenAndTheModes) {
  for (int rows : {25, 24}) {
    PtyOptions options;
    options.rows = rows;
    PtySession session({TARVELO_BINARY}, options);
    ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
    ASSERT_TRUE(session.waitForCursorShown());
    session.type("\r");
    answerAllStatements(session);
    ASSERT_TRUE(session.waitForText("Press <ENTER> to EXIT.")) << session.transcript();
    session.type("\r");
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_TRUE(session.screen().contains("Thank you for taking this test."))
        << session.transcript();
    expectModesAsFound(session, std::to_string(rows) + " rows");
  }
}

TEST(TerminalUnderTheProgram, SignalsWhileWaitingRestoreTheModes) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    PtySession session({TARVELO_BINARY});
    ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
    ASSERT_TRUE(session.waitForCursorShown());
    session.sendSignal(sig);
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.terminatingSignal(), sig);
    EXPECT_TRUE(session.screen().contains("DEPRESSION TEST"));  // no alternate screen
    expectModesAsFound(session, strsignal(sig));
  }
}

TEST(TerminalUnderTheProgram, BreakKeyEndLeavesTheModes) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\x03");
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  ASSERT_TRUE(session.typeUntilExit("x"));
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_TRUE(session.screen().contains("*Break*"));
  expectModesAsFound(session, "break key");
}

}  // namespace
}  // namespace tarvelo::screen_test
