// The pty harness when the program does not wait as a test expects: it stops (Ctrl+Z reaching a
// terminal that still signals, or a stop signal), it ends, or it has drawn another frame than the
// one awaited and waits for a key. Each wait then says so at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>

#include "support/pty_session.h"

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

// A fault that draws the wrong frame shows that frame in the failure, not the suite's time limit.
TEST(PtyHarness, AWaitForAFrameThatIsNotComingFailsOnceTheProgramWaitsForAKey) {
  struct Case {
    const char* label;
    std::map<std::string, std::optional<std::string>> environment;
    std::string_view shownText;
  };
  const Case cases[] = {
      {"the program's own key wait", {}, "To begin"},
      {"the terminal's line mode (TERM=dumb)", {{"TERM", "dumb"}}, "To begin"},
  };
  for (const Case& c : cases) {
    PtyOptions options;
    options.environment = c.environment;
    PtySession session({TARVELO_BINARY}, options);
    EXPECT_FALSE(session.waitForText("never on the screen", kForEver)) << c.label;
    EXPECT_TRUE(session.screen().contains(c.shownText)) << c.label << session.transcript();
    EXPECT_NE(session.transcript().find("the program waits for a key"), std::string::npos)
        << c.label << session.transcript();
    EXPECT_FALSE(session.waitForExit(kForEver)) << c.label;
    // A key ends that wait: the next frame comes.
    session.type("\r");
    EXPECT_TRUE(session.waitForText("1. I feel downhearted")) << c.label << session.transcript();
    EXPECT_EQ(session.transcript().find("the program waits for a key"), std::string::npos)
        << c.label << session.transcript();
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
