// The pty harness when the program does not wait as a test expects: it stops (Ctrl+Z reaching a
// terminal that still signals, or a stop signal) or it ends. Each wait then says so at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <string>

#include "screen/harness.h"

namespace tarvelo::screen_test {
namespace {

// A wait that missed the stop or the end would last until the suite's time limit ends the test.
constexpr auto kForEver = std::chrono::hours(1);
constexpr auto kQuiet = std::chrono::milliseconds(150);

TEST(PtyHarness, AStoppedProgramFailsEveryWaitAtOnce) {
  for (int stop : {SIGSTOP, SIGTSTP}) {
    const std::string label = strsignal(stop);
    PtySession session({TARVELO_BINARY});
    ASSERT_TRUE(session.waitForCursorShown()) << label << session.transcript();
    session.sendSignal(stop);
    EXPECT_FALSE(session.waitForText("never on the screen", kForEver)) << label;
    EXPECT_TRUE(session.stopped()) << label;
    EXPECT_FALSE(session.waitQuiet(kQuiet, kForEver)) << label;
    EXPECT_FALSE(session.waitForExit(kForEver)) << label;
    EXPECT_FALSE(session.exited()) << label;
    EXPECT_NE(session.transcript().find("the program is stopped by signal"), std::string::npos)
        << label << session.transcript();
    // Continued, it draws its frame again and waits for its key.
    session.sendSignal(SIGCONT);
    EXPECT_FALSE(session.stopped()) << label;
    ASSERT_TRUE(session.waitForCursorShown()) << label << session.transcript();
    session.type("\r");
    EXPECT_TRUE(session.waitForText("1. I feel downhearted")) << label << session.transcript();
  }
}

TEST(PtyHarness, WaitingForQuietNoticesThatTheProgramHasEnded) {
  PtySession session({TARVELO_BINARY, "--version"});  // writes one line and ends
  EXPECT_FALSE(session.waitQuiet(kQuiet, kForEver));
  EXPECT_TRUE(session.exited());
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_TRUE(session.screen().contains("tarvelo")) << session.transcript();  // all of it read
  EXPECT_NE(session.transcript().find("the program exited with status 0"), std::string::npos)
      << session.transcript();
}

}  // namespace
}  // namespace tarvelo::screen_test
