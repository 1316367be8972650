// Signals from outside while a prompt waits, with a half-typed line: the program dies of the
// signal, and between the signal and its end it writes nothing but the restore bytes (colours
// reset, autowrap on, the default cursor shape, the cursor shown, the terminal's own cursor
// colour); the terminal's modes are as they were before it started, every field; what it drew
// stays on the screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "terminal_codec/escape_sequences.h"
#include "support/pty_session.h"

namespace tarvelo::screen_test {
namespace {

void expectTerminalAsBefore(const PtySession& session, const std::string& label) {
  EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "") << label;
  EXPECT_EQ(session.modesAtStart().c_line, session.modesNow().c_line) << label;
  EXPECT_TRUE(session.screen().cursor().visible) << label;
}

// The restore bytes on a terminal that takes a cursor colour (the harness's xterm-256color).
std::string restoreBytes() {
  return std::string(escape::kRestore) + std::string(escape::kDefaultCursorColour);
}

TEST(SignalWhileWaiting, OnlyTheRestoreBytesFollowTheSignal) {
  // What the restore has to do, whatever bytes it uses.
  const std::string restore = restoreBytes();
  ASSERT_NE(restore.find("\x1b[0m"), std::string_view::npos);
  ASSERT_NE(restore.find("\x1b[?25h"), std::string_view::npos);
  ASSERT_NE(restore.find("\x1b[?7h"), std::string_view::npos);
  ASSERT_NE(restore.find("\x1b]112\x1b\\"), std::string_view::npos);

  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const std::string label = strsignal(sig);
    PtySession session({TARVELO_BINARY});
    ASSERT_TRUE(session.waitForText("To begin")) << label << session.transcript();
    ASSERT_TRUE(session.waitForCursorShown()) << label;
    session.type("\r");
    ASSERT_TRUE(session.waitForText("1. I feel downhearted")) << label << session.transcript();
    ASSERT_TRUE(session.waitForCursorShown()) << label;
    session.type("1 ");
    ASSERT_TRUE(session.waitForText("sad. 1")) << label << session.transcript();
    ASSERT_TRUE(session.waitQuiet()) << label;
    const std::size_t before = session.output().size();

    session.sendSignal(sig);
    ASSERT_TRUE(session.waitForExit()) << label;
    EXPECT_EQ(session.terminatingSignal(), sig) << label;
    EXPECT_EQ(session.output().substr(before), restore) << label;
    EXPECT_TRUE(session.screen().contains("1. I feel downhearted, blue and sad. 1"))
        << label << session.transcript();
    expectTerminalAsBefore(session, label);
  }
}

// Standard output redirected, the screen on the controlling terminal: the same restore there, and
// the output file ends with what was written before the signal.
TEST(SignalWhileWaiting, RedirectedOutputKeepsWhatWasWritten) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const std::string label = strsignal(sig);
    char path[] = "/tmp/tarvelo-signal-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    PtyOptions options;
    options.stdoutPath = path;
    {
      PtySession session({TARVELO_BINARY}, options);
      ASSERT_TRUE(session.waitForCursorShown()) << label;
      session.type("x");
      ASSERT_TRUE(session.waitForCursorShown()) << label;
      ASSERT_TRUE(session.waitQuiet()) << label;
      const std::size_t before = session.output().size();
      session.sendSignal(sig);
      ASSERT_TRUE(session.waitForExit()) << label;
      EXPECT_EQ(session.terminatingSignal(), sig) << label;
      EXPECT_EQ(session.output().substr(before), restoreBytes()) << label;
      expectTerminalAsBefore(session, label);
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream written;
    written << file.rdbuf();
    unlink(path);
    const std::string text = written.str();
    const std::string prompt = "To begin, push <ENTER> ";
    EXPECT_TRUE(text.size() >= prompt.size() &&
                text.compare(text.size() - prompt.size(), prompt.size(), prompt) == 0)
        << label << ": " << text;
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
