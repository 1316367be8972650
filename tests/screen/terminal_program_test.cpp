// The tty back end under the real program: what a whole run costs in bytes, and the terminal
// left as it was found on every way out.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <tuple>

#include "screen/end_bytes.h"
#include "screen/screen_model.h"
#include "support/pty_session.h"
#include "terminal_codec/escape_sequences.h"

namespace tarvelo::screen_test {
namespace {

void expectModesAsFound(const PtySession& session, const std::string& label) {
  EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "") << label;
  EXPECT_TRUE(session.screen().cursor().visible) << label;
  EXPECT_EQ(session.screen().cursor().shape, CursorState::Shape::Block) << label;
}

// Answers every statement with 0 (the first with `firstAnswer`) and leaves the program at its
// exit prompt.
void answerAllStatements(PtySession& session, const std::string& firstAnswer = "0") {
  for (int statement = 1; statement <= 10; ++statement) {
    const std::string number = std::to_string(statement) + ". ";
    ASSERT_TRUE(session.waitUntil([&] {
      for (int row = 1; row <= session.screen().rows(); ++row) {
        if (session.screen().rowText(row).starts_with(number)) return true;
      }
      return false;
    })) << session.transcript();
    ASSERT_TRUE(session.waitForCursorShown()) << "statement " << statement << session.transcript();
    session.type((statement == 1 ? firstAnswer : "0") + "\r");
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

// The signals the program ignores while it runs, from /proc/<pid>/status.
std::uint64_t ignoredSignals(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("SigIgn:")) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

// Started with signals ignored, as nohup and a shell's background jobs start programs, the
// program keeps them ignored: they neither end it nor make it draw again.
TEST(TerminalUnderTheProgram, SignalsIgnoredAtTheStartStayIgnored) {
  PtySession session(
      {"/bin/sh", "-c", "trap '' HUP INT QUIT TERM TSTP WINCH; exec \"$0\"", TARVELO_BINARY});
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  const std::uint64_t ignored = ignoredSignals(session.pid());
  for (const int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGWINCH}) {
    EXPECT_NE(ignored & (std::uint64_t{1} << (sig - 1)), 0u) << strsignal(sig);
    const std::size_t before = session.output().size();
    session.sendSignal(sig);
    EXPECT_TRUE(session.waitQuiet()) << strsignal(sig) << session.transcript();
    EXPECT_EQ(session.output().size(), before) << strsignal(sig);
  }
  session.type("\x03");
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  ASSERT_TRUE(session.typeUntilExit("x"));
  EXPECT_EQ(session.exitStatus(), 0);
  expectModesAsFound(session, "signals ignored");
}

TEST(TerminalUnderTheProgram, BreakKeyEndLeavesTheModes) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  // A key typed in one go after the break key dies with it; keys pressed in haste as the prompt
  // comes (one held down, repeating) are thrown away after the pause; only the next ends the wait.
  session.type("\x03y");
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  session.type(std::string(300, 'x'));
  EXPECT_FALSE(session.waitForExit()) << session.transcript();
  session.type("x");
  ASSERT_TRUE(session.waitForExit()) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_TRUE(session.screen().contains("*Break*"));
  expectModesAsFound(session, "break key");
}

// With standard output redirected and no controlling terminal (a new session, as setsid leaves
// it), the screen is drawn on standard input, the terminal the keys come from: the typed line
// shows there, the printed text goes to the file, and the terminal is given back as found.
TEST(TerminalUnderTheProgram, WithoutAControllingTerminalTheScreenIsStandardInput) {
  PtyOptions options;
  options.stdoutPath =
      ::testing::TempDir() + "tarvelo-no-controlling-terminal-" + std::to_string(getpid());
  PtySession session({"setsid", "-w", TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  EXPECT_NE(termiosDifferences(session.modesAtStart(), session.modesNow()), "");  // raw mode
  session.type("12");
  ASSERT_TRUE(session.waitForText("12")) << session.transcript();
  session.type("\x03");
  ASSERT_TRUE(session.waitForExit()) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 0);
  expectModesAsFound(session, "no controlling terminal");
  std::ifstream file(*options.stdoutPath);
  const std::string printed((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
  EXPECT_NE(printed.find("To begin, push <ENTER>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("*Break*"), std::string::npos) << printed;
  std::remove(options.stdoutPath->c_str());
}

// At the bottom of the screen the any-key wait's line breaks scroll it: after its key, the prompt
// stands one row higher and the bottom row of the screen is empty.
TEST(TerminalUnderTheProgram, TheAnyKeyWaitEndsWithALineBreak) {
  PtyOptions options;
  options.rows = 26;  // the whole frame stays in view after the end
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\r");
  for (int refusal = 0; refusal < 8; ++refusal) {  // each one takes three rows
    ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
    ASSERT_TRUE(session.waitQuiet()) << session.transcript();
    session.type("a\r");
  }
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  ASSERT_TRUE(session.waitQuiet()) << session.transcript();
  session.type("\x03");
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  ASSERT_TRUE(session.typeUntilExit("x"));
  EXPECT_EQ(session.screen().rowText(22), "1. I feel downhearted, blue and sad. *Break*")
      << session.transcript();
  EXPECT_EQ(session.screen().rowText(23), "Hit any key to return to system");
  EXPECT_EQ(session.screen().rowText(24), "");
}

// A key typed as soon as "Hit any key" shows is thrown away with the pause, which lasts half a
// second from the frame on: only a key after it ends the program.
TEST(TerminalUnderTheProgram, AKeyTypedDuringTheAnyKeyPauseIsThrownAway) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\x03");
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  const auto shown = std::chrono::steady_clock::now();
  session.type("x");
  ASSERT_TRUE(session.waitUntil([&] { return session.waitsForKey(); })) << session.transcript();
  EXPECT_FALSE(session.exited());
  EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(450));
  ASSERT_TRUE(session.typeUntilExit("y"));
  EXPECT_EQ(session.exitStatus(), 0);
}

// The text cursor was set to the screen's light grey with the first frame, before any text, and
// given back to the terminal's own colour after the last setting.
void expectCursorColourGivenBack(const std::string& output, const std::string& label,
                                 std::string_view givenBackAs = escape::kDefaultCursorColour) {
  const std::size_t set = output.find(escape::kLightGreyCursor);
  ASSERT_NE(set, std::string::npos) << label;
  EXPECT_LT(set, output.find("DEPRESSION TEST")) << label;
  const std::size_t givenBack = output.rfind(givenBackAs);
  ASSERT_NE(givenBack, std::string::npos) << label;
  EXPECT_GT(givenBack, output.rfind(escape::kLightGreyCursor)) << label;
}

enum class Ending { Normal, Break, FatalReport };

// From the title screen to the process's exit, by one of the ways out.
void endTheRun(PtySession& session, Ending ending) {
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  if (ending == Ending::Break) {
    session.type("\x03");
    ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
    ASSERT_TRUE(session.typeUntilExit("x"));
    return;
  }
  session.type("\r");
  if (ending == Ending::Normal) {
    answerAllStatements(session);
    ASSERT_TRUE(session.waitForText("Press <ENTER> to EXIT.")) << session.transcript();
    ASSERT_TRUE(session.waitForCursorShown());
    session.type("\r");
    ASSERT_TRUE(session.waitForExit());
    return;
  }
  answerAllStatements(session, "-40000");  // a score that does not fit 16 bits: "Overflow"
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  ASSERT_TRUE(session.typeUntilExit("x"));
}

// After every way out the shell's prompt comes at column 1 of a fresh row below the last frame,
// in the terminal's own colours; the frame stays in view (one row higher where it filled the
// terminal), and nothing beside or below the 80 x 25 screen has a colour. Every OSC is ended by
// BEL, and after the restore only line feeds and the move to column 1 are written. On a terminal
// whose entry has no bce and no cursor colour reset (kitty) the same, without a cursor colour.
// One case a way out on one terminal, so that the cases run side by side.
struct EndCase {
  Ending ending;
  const char* name;
  const char* lastText;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

// Each way out, on a terminal with bce and a cursor colour reset (false) or on kitty (true),
// which names its cursor colour when asked.
class EveryEnd : public ::testing::TestWithParam<std::tuple<EndCase, bool>> {};

TEST_P(EveryEnd, LeavesAFreshRowBelowTheFrame) {
  const auto& [c, kitty] = GetParam();
  const std::string restore(escape::kRestore.view());
  for (const auto& [rows, columns] : {std::pair{40, 120}, std::pair{25, 80}, std::pair{24, 80}}) {
    const std::string label = std::string(c.name) + " at " + std::to_string(columns) + "x" +
                              std::to_string(rows) + (kitty ? " on xterm-kitty" : "");
    PtyOptions options;
    options.rows = rows;
    options.columns = columns;
    if (kitty) {
      options.environment["TERM"] = "xterm-kitty";
      options.backgroundColourErase = false;
      options.cursorColourAnswer = "rgb:cccc/cccc/cccc";
    }
    PtySession session({TARVELO_BINARY}, options);
    endTheRun(session, c.ending);
    if (HasFatalFailure()) return;
    Emulator& screen = session.screen();
    const int freshRow = rows > 25 ? 26 : rows;
    EXPECT_EQ(screen.cursor().row, freshRow) << label << session.transcript();
    EXPECT_EQ(screen.cursor().column, 1) << label;
    EXPECT_EQ(screen.rowText(freshRow), "") << label;
    EXPECT_TRUE(screen.contains(c.lastText)) << label << session.transcript();
    EXPECT_EQ(paintedOutsideTheScreen(screen), "") << label << session.transcript();
    // What the shell writes now, and the rest of its row, have the terminal's own colours.
    screen.feed("$ ");
    for (int column = 1; column <= columns; ++column) {
      const ScreenCell cell = screen.cell(freshRow, column);
      ASSERT_EQ(cell.foreground, kDefaultColour) << label << ", column " << column;
      ASSERT_EQ(cell.background, kDefaultColour) << label << ", column " << column;
    }
    EXPECT_EQ(screen.rowText(freshRow), "$") << label;
    expectModesAsFound(session, label);
    if (kitty) {
      // Its entry has no cursor colour reset; asked, kitty names its colour and gets it back.
      const std::string own = escape::cursorColour("rgb:cccc/cccc/cccc");
      expectCursorColourGivenBack(session.output(), label, own);
      EXPECT_EQ(endBytesFaults(session.output(), restore + own), "") << label;
    } else {
      expectCursorColourGivenBack(session.output(), label);
      EXPECT_EQ(
          endBytesFaults(session.output(), restore + std::string(escape::kDefaultCursorColour)), "")
          << label;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    TerminalUnderTheProgram, EveryEnd,
    ::testing::Combine(::testing::Values(EndCase{Ending::Normal, "NormalEnd",
                                                 "Thank you for taking this test."},
                                         EndCase{Ending::Break, "Break", "*Break*"},
                                         EndCase{Ending::FatalReport, "FatalReport", "Overflow"}),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<EndCase, bool>>& end) {
      return std::string(std::get<0>(end.param).name) + (std::get<1>(end.param) ? "OnKitty" : "");
    });

// The Linux console does not parse the cursor colour sequences, and without colour the text is
// in the terminal's own colours: neither is sent them.
TEST(TerminalUnderTheProgram, NoCursorColourOnTheLinuxConsoleOrWithoutColour) {
  for (const auto& [name, value] : {std::pair{"TERM", "linux"}, std::pair{"NO_COLOR", "1"}}) {
    PtyOptions options;
    options.environment = {{name, value}};
    PtySession session({TARVELO_BINARY}, options);
    // The Linux console names no cursor colour: the cursor is drawn in its cell, the terminal's
    // own hidden, so the prompt is known by its text.
    ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
    ASSERT_TRUE(session.waitUntil([&] { return session.waitsForKey(); }));
    session.type("\x03");
    ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
    ASSERT_TRUE(session.typeUntilExit("x"));
    EXPECT_TRUE(session.screen().contains("*Break*")) << name << session.transcript();
    // Nothing sets the cursor's colour; where there are colours, the terminal is asked for it.
    std::string output = session.output();
    if (const std::size_t asked = output.find(escape::kCursorColourQuery); asked != std::string::npos)
      output.erase(asked, escape::kCursorColourQuery.size());
    EXPECT_EQ(output.find("\x1b]"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
