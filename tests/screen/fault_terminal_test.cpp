// Terminals that are not what the program is drawn for: too small, without a usable TERM, in a
// locale that is not UTF-8, and one that hangs up. Each run ends the ordinary way or with a
// device error, never hangs, and leaves the terminal's modes as it found them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/pipes.h"
#include "support/pty_session.h"

namespace tarvelo::screen_test {
namespace {

constexpr char kAnswers[] = "0\r";

void expectModesAsFound(const PtySession& session, const std::string& label) {
  EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "") << label;
}

// Enter at the title, 0 to each statement, Enter at the exit prompt, each typed when the program
// waits for it (a prompt shows the cursor), so nothing depends on what is visible.
void answerBlindly(PtySession& session, const std::string& label) {
  ASSERT_TRUE(session.waitForCursorShown()) << label << session.transcript();
  session.type("\r");
  for (int statement = 1; statement <= 10; ++statement) {
    ASSERT_TRUE(session.waitForCursorShown()) << label << " statement " << statement;
    session.type(kAnswers);
  }
  ASSERT_TRUE(session.waitForCursorShown()) << label << " exit prompt";
  session.type("\r");
}

// A terminal that reports no size is taken to be 24 by 80: on one that is, the screen is cell for
// cell the screen of one that says so.
TEST(HostileTerminal, NoSizeReportedDrawsFor24By80) {
  PtyOptions options;
  options.rows = 24;
  options.columns = 80;
  PtySession told({TARVELO_BINARY}, options);
  options.sizeUnknown = true;
  PtySession untold({TARVELO_BINARY}, options);
  for (PtySession* session : {&told, &untold}) {
    ASSERT_TRUE(session->waitForText("To begin")) << session->transcript();
    ASSERT_TRUE(session->waitForCursorShown());
    session->type("\r");
    ASSERT_TRUE(session->waitForText("1. I feel downhearted")) << session->transcript();
    ASSERT_TRUE(session->waitForCursorShown());
    ASSERT_TRUE(session->waitQuiet());
  }
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(untold.screen().rowText(row), told.screen().rowText(row)) << "row " << row;
    for (int column = 1; column <= 80; ++column)
      EXPECT_EQ(untold.screen().attribute(row, column), told.screen().attribute(row, column))
          << "row " << row << ", column " << column;
  }
  EXPECT_EQ(untold.screen().cursor().row, told.screen().cursor().row);
  EXPECT_EQ(untold.screen().cursor().column, told.screen().cursor().column);
}

// Too small for the frame: the notice in its place, every key but the break key refused with
// the bell, and the break key ending the run the ordinary way ("*Break*", then the wait after it,
// which any key ends).
TEST(HostileTerminal, TwentyByFiveShowsTheNoticeAndBreaksNormally) {
  PtyOptions options;
  options.rows = 5;
  options.columns = 20;
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForText("it larger.")) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());
  session.type("\r");
  ASSERT_TRUE(session.waitUntil([&] { return session.screen().bells() == 1; }))
      << session.transcript();
  ASSERT_TRUE(session.typeUntilExit(keys::CtrlC)) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 0);
  expectModesAsFound(session, "20x5");
}

// TERM=dumb: plain lines through the terminal's own line editing, no escape sequence at all, the
// modes untouched. TERM unset: an xterm-like terminal is assumed and the screen is drawn.
TEST(HostileTerminal, DumbOrMissingTermEndsNormally) {
  {
    PtyOptions options;
    options.environment["TERM"] = "dumb";
    PtySession session({TARVELO_BINARY}, options);
    ASSERT_TRUE(session.waitForText("To begin, push <ENTER>")) << session.transcript();
    session.type("\r0\r0\r0\r0\r0\r0\r0\r0\r0\r0\r\r");  // the terminal buffers whole lines
    ASSERT_TRUE(session.waitForExit()) << session.transcript();
    EXPECT_EQ(session.exitStatus(), 0) << session.transcript();
    EXPECT_NE(session.output().find("Press <ENTER> to EXIT."), std::string::npos);
    EXPECT_EQ(session.output().find('\x1b'), std::string::npos);
    expectModesAsFound(session, "TERM=dumb");
  }
  {
    PtyOptions options;
    options.environment["TERM"] = std::nullopt;
    PtySession session({TARVELO_BINARY}, options);
    ASSERT_TRUE(session.waitForText("DEPRESSION TEST")) << session.transcript();
    answerBlindly(session, "TERM unset");
    ASSERT_TRUE(session.waitForExit());
    EXPECT_EQ(session.exitStatus(), 0);
    EXPECT_TRUE(session.screen().contains("Thank you for taking this test."))
        << session.transcript();
    expectModesAsFound(session, "TERM unset");
  }
}

// LANG=C: every byte written is ASCII, even for typed characters outside it, which the terminal
// sends as Latin-1 and the screen shows through a stand-in.
TEST(HostileTerminal, NonUtf8LocaleWritesOnlyAscii) {
  PtyOptions options;
  options.environment["LANG"] = "C";
  options.environment["LC_ALL"] = std::nullopt;
  options.environment["LC_CTYPE"] = std::nullopt;
  options.utf8Emulator = false;
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\r");
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\xe9\xb0\xdb");
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\x7f\x7f\x7f");
  ASSERT_TRUE(session.waitForCursorShown());
  session.type(kAnswers);
  for (int statement = 2; statement <= 10; ++statement) {
    ASSERT_TRUE(session.waitForCursorShown()) << "statement " << statement;
    session.type(kAnswers);
  }
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\r");
  ASSERT_TRUE(session.waitForExit());
  EXPECT_EQ(session.exitStatus(), 0);
  const std::string& written = session.output();
  for (std::size_t i = 0; i < written.size(); ++i)
    ASSERT_LT(static_cast<unsigned char>(written[i]), 0x80u) << "byte " << i << " of the output";
  expectModesAsFound(session, "LANG=C");
}

// Standard output closed by the caller while standard input is the terminal: what was meant for
// standard output fails (status 1) instead of reaching the terminal, which the program opens for
// its screen and which must not take the closed descriptor's number.
TEST(HostileTerminal, ClosedStandardOutputBesideATerminalEndsWithStatusOne) {
  PtySession session({"/bin/sh", "-c", "exec \"$0\" >&-", TARVELO_BINARY});
  ASSERT_TRUE(session.waitForExit(std::chrono::seconds(10))) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 1) << session.transcript();
  EXPECT_EQ(session.output().find("DEPRESSION TEST"), std::string::npos) << session.output();
  EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "");
}

// The terminal goes away (its master side closed) while a prompt waits, with SIGHUP ignored as
// under nohup: reading the keyboard fails, or, with the answers coming from a pipe, drawing the
// next screen does; either way the program ends with a device error, status 1.
TEST(HostileTerminal, HangUpWithSighupIgnoredEndsWithStatusOne) {
  for (const bool keysFromThePipe : {false, true}) {
    const std::string label = keysFromThePipe ? "answers from a pipe" : "keys from the terminal";
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    testing::Launch launch;
    launch.terminal = slave;
    using testing::StreamSetup;
    launch.stdinSetup = keysFromThePipe ? StreamSetup::Pipe : StreamSetup::Terminal;
    launch.stdoutSetup = launch.stderrSetup = testing::StreamSetup::Terminal;
    launch.inheritOnly.emplace();
    launch.environment = {"TERM=xterm", "LANG=C.UTF-8"};
    launch.ignoredSignals = {SIGHUP};
    testing::StartedProgram program(launch);
    close(slave);
    ASSERT_TRUE(program.started()) << label;
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (seen.find("To begin") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd ready{master, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<std::size_t>(n));
    }
    ASSERT_NE(seen.find("To begin"), std::string::npos) << label;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    close(master);
    // A whole run's answers, which the program could finish with had it not lost its screen.
    if (keysFromThePipe) {
      testing::writeAll(program.input(), "\n0\n0\n0\n0\n0\n0\n0\n0\n0\n0\n\n");
      program.closeInput();
    }

    while (!program.ended() && std::chrono::steady_clock::now() < deadline) {
      program.wait(WNOHANG);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!program.ended()) FAIL() << label << ": the program did not end after the hang-up";
    const int status = program.waitStatus();
    ASSERT_TRUE(WIFEXITED(status)) << label << ": ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1) << label;
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
