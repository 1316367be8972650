// The tty layer at its edges: redirected output reaching a reader in whole blocks, redirected
// input that has not ended, a one-row or one-column window, and the terminal on a
// pseudo-terminal -- keys seen as waiting, the descriptor it was lent left open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "screen/text_screen.h"
#include "tty/redirected_streams.h"
#include "tty/terminal.h"
#include "tty/terminal_capabilities.h"
#include "unit/pty_pair.h"

namespace tarvelo {
namespace {

// Both ends of a pipe, closed at the end of the test.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  int readEnd() const { return fds[0]; }
  int writeEnd() const { return fds[1]; }
  void closeWriteEnd() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  // What has come through so far, without waiting for more.
  std::size_t bytesWaiting() const {
    int count = 0;
    EXPECT_EQ(::ioctl(fds[0], FIONREAD, &count), 0);
    return static_cast<std::size_t>(count);
  }
  int fds[2] = {-1, -1};
};

// Redirected output is written in blocks of 8 KiB: a reader of the pipe gets the first block as
// soon as it is full, and nothing before.
TEST(DescriptorOutput, AReaderGetsEachFullBlockAtOnce) {
  constexpr std::size_t kBlock = 8192;
  struct Case {
    std::size_t written;
    std::size_t arrived;
  };
  for (const Case c :
       {Case{1, 0}, Case{kBlock - 1, 0}, Case{kBlock, kBlock}, Case{kBlock + 1, kBlock}}) {
    SCOPED_TRACE(c.written);
    Pipe pipe;
    DescriptorOutput output(pipe.writeEnd());
    if (c.written > kBlock) {
      output.write(std::string(kBlock, 'x'));  // one full block, then one byte more
      output.write("y");
    } else {
      output.write(std::string(c.written, 'x'));
    }
    EXPECT_EQ(pipe.bytesWaiting(), c.arrived);
    output.flush();
    EXPECT_EQ(pipe.bytesWaiting(), c.written);
  }
}

// Until the input ends there is always a key to come without a person to wait for: before the
// first byte has come, after a line has been read, and never once the pipe is closed and empty.
TEST(RedirectedInput, AKeyIsWaitingUntilTheInputHasEnded) {
  Pipe pipe;
  RedirectedInput input(pipe.readEnd());
  EXPECT_TRUE(input.keyWaiting());
  ASSERT_EQ(::write(pipe.writeEnd(), "y\n", 2), 2);
  EXPECT_EQ(input.readKey(), Key::character('y'));
  EXPECT_TRUE(input.keyWaiting());
  input.readKey();  // the line end
  EXPECT_TRUE(input.keyWaiting());
  pipe.closeWriteEnd();
  EXPECT_EQ(input.readKey(), Key::endOfInput());
  EXPECT_FALSE(input.keyWaiting());
}

// One row or one column is a size like any other; only 0 (a terminal that gives none) is not.
TEST(TerminalSize, OneRowOrOneColumnIsTheWindowsSize) {
  struct Case {
    unsigned short rows, columns;
    std::optional<TerminalSize> size;
  };
  const Case cases[] = {
      {1, 80, TerminalSize{1, 80}}, {25, 1, TerminalSize{25, 1}}, {1, 1, TerminalSize{1, 1}},
      {0, 80, std::nullopt},        {25, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rows << " x " << c.columns);
    const Pty pty(c.rows, c.columns);
    EXPECT_EQ(terminalSize(pty.terminal), c.size);
  }
}

// The cursor colour taken as settable, so that the start asks the terminal nothing.
constexpr RenderOptions kNoCursorQuestion{.cursorColour = true};

// A key typed on the keyboard is waiting, whole or as the start of a sequence, without a read
// that would wait for it.
TEST(TerminalOnAPty, TypedKeysAreWaiting) {
  for (const std::string typed : {"a", "\x1b[A", "\x1b["}) {
    SCOPED_TRACE(testing::PrintToString(typed));
    const Pty pty;
    Terminal terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, true);
    terminal.enterProgramMode();
    EXPECT_FALSE(terminal.keyWaiting());
    pty.type(typed);
    EXPECT_TRUE(terminal.keyWaiting());
    terminal.restore();
  }
}

// Two keys typed at once: after the first is read, the second is still waiting, though nothing
// more is left to read from the terminal; after it, nothing is.
TEST(TerminalOnAPty, TheSecondOfTwoKeysTypedAtOnceIsStillWaiting) {
  const Pty pty;
  Terminal terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, true);
  terminal.enterProgramMode();
  pty.type("ab");
  EXPECT_EQ(terminal.readKey(), Key::character('a'));
  EXPECT_TRUE(terminal.keyWaiting());
  EXPECT_EQ(terminal.readKey(), Key::character('b'));
  EXPECT_FALSE(terminal.keyWaiting());
  terminal.restore();
}

// The descriptor the terminal was lent stays open after it; the one it owns is closed.
TEST(TerminalOnAPty, ClosesOnlyTheDescriptorItOwns) {
  for (const bool owned : {false, true}) {
    SCOPED_TRACE(owned ? "owned" : "lent");
    Pty pty;
    const int drawFd = ::dup(pty.terminal);
    ASSERT_GE(drawFd, 0);
    { Terminal terminal(drawFd, owned, pty.terminal, kNoCursorQuestion, true); }
    const bool open = ::fcntl(drawFd, F_GETFD) != -1;
    EXPECT_EQ(open, !owned);
    if (open) ::close(drawFd);
  }
}

// A terminal simply destroyed ends as one restored first: below its last frame, in the modes
// it found.
TEST(TerminalOnAPty, DestroyedItLeavesTheScreenAsRestoreDoes) {
  std::string ends[2];
  for (const bool restoredFirst : {true, false}) {
    const Pty pty;
    {
      Terminal terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, true);
      terminal.enterProgramMode();
      TextScreen screen;
      screen.printLine("DEPRESSION TEST");
      terminal.present(screen, CursorView{});
      if (restoredFirst) terminal.restore();
    }
    termios modes{};
    ASSERT_EQ(tcgetattr(pty.terminal, &modes), 0);
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    ends[restoredFirst ? 0 : 1] = pty.written();
  }
  EXPECT_NE(ends[0].find("DEPRESSION TEST"), std::string::npos);
  EXPECT_EQ(testing::PrintToString(ends[1]), testing::PrintToString(ends[0]));
}

// The terminal's own erase character is Backspace (the key Ctrl+H gives): '#' where the terminal
// erases with it; where the keyboard is no terminal (no modes to read), DEL, and '~' stays a
// character.
TEST(TerminalOnAPty, TheTerminalsEraseCharacterIsBackspace) {
  for (const char eraseCharacter : {'#', '\x01'}) {  // '#' as on old terminals, Ctrl+A
    SCOPED_TRACE(static_cast<int>(eraseCharacter));
    Pty pty;
    termios modes{};
    ASSERT_EQ(tcgetattr(pty.terminal, &modes), 0);
    modes.c_cc[VERASE] = static_cast<cc_t>(eraseCharacter);
    ASSERT_EQ(tcsetattr(pty.terminal, TCSANOW, &modes), 0);
    Terminal terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, true);
    terminal.enterProgramMode();
    pty.type(std::string{eraseCharacter, '\x08'});
    const Key erase = terminal.readKey();
    EXPECT_EQ(erase, terminal.readKey());
    EXPECT_NE(erase, Key::character(static_cast<std::uint8_t>(eraseCharacter)));
    terminal.restore();
  }
  {
    const Pty pty;
    Pipe keyboard;
    Terminal terminal(pty.terminal, false, keyboard.readEnd(), kNoCursorQuestion, true);
    ASSERT_EQ(::write(keyboard.writeEnd(), "~\x7f\x08", 3), 3);
    EXPECT_EQ(terminal.readKey(), Key::character('~'));
    const Key erase = terminal.readKey();
    EXPECT_EQ(erase, terminal.readKey());
  }
}

// A terminal that gives no size is taken as 80 x 24: the end is the one of a 24-row window.
TEST(TerminalOnAPty, NoSizeIsTakenAsTwentyFourRows) {
  std::string ends[2];
  for (const int rows : {24, 0}) {
    const Pty pty(static_cast<unsigned short>(rows),
                  static_cast<unsigned short>(rows == 0 ? 0 : 80));
    {
      Terminal terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, false);
      terminal.enterProgramMode();
      TextScreen screen;
      for (int row = 1; row <= 25; ++row) screen.printLine("line " + std::to_string(row));
      terminal.present(screen, CursorView{});
      terminal.restore();
    }
    ends[rows == 0 ? 1 : 0] = pty.written();
  }
  EXPECT_EQ(testing::PrintToString(ends[1]), testing::PrintToString(ends[0]));
}

// What Terminal::open made of the standard streams, seen from a child process without a
// controlling terminal (so that /dev/tty cannot be opened), one bit a finding.
enum Finding : int {
  kOpened = 1,
  kReadsKeys = 2,
  kDraws = 4,
  kKeyboardInRawMode = 8,
  kStandardOutputOpenAfter = 16,
};

int openInChild(const Pty& pty, int stdinMode, bool stdoutIsConsole) {
  const pid_t child = fork();
  if (child != 0) {
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  setsid();
  const int keyboard = ::open(ptsname(pty.master), stdinMode | O_NOCTTY);
  ::dup2(keyboard, STDIN_FILENO);
  ::dup2(stdoutIsConsole ? keyboard : ::open("/dev/null", O_WRONLY), STDOUT_FILENO);
  setenv("TERM", "xterm", 1);  // its cursor colour can be set: the start asks the terminal nothing
  unsetenv("NO_COLOR");
  int found = 0;
  {
    std::unique_ptr<Terminal> terminal =
        Terminal::open(ConsoleStreams{.stdinIsConsole = true, .stdoutIsConsole = stdoutIsConsole});
    if (terminal != nullptr) {
      found |= kOpened;
      if (terminal->canReadKeys()) found |= kReadsKeys;
      if (terminal->canDraw()) found |= kDraws;
      terminal->enterProgramMode();
      termios modes{};
      if (tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ICANON) == 0)
        found |= kKeyboardInRawMode;
    }
  }
  if (::fcntl(STDOUT_FILENO, F_GETFD) != -1) found |= kStandardOutputOpenAfter;
  _exit(found);
}

// Standard input the terminal: the keyboard is read in raw mode whatever the screen; the screen
// is standard output when that is the terminal, else standard input itself when it is open for
// writing, else there is none. Standard output is the program's, left open at the end.
TEST(TerminalOpen, TheKeyboardAlwaysAndTheScreenWhereItCanBeWritten) {
  struct Case {
    const char* name;
    int stdinMode;
    bool stdoutIsConsole;
    int found;
  };
  constexpr int kKeyboard = kOpened | kReadsKeys | kKeyboardInRawMode | kStandardOutputOpenAfter;
  const Case cases[] = {
      {"both the terminal", O_RDWR, true, kKeyboard | kDraws},
      {"output redirected, input read-write", O_RDWR, false, kKeyboard | kDraws},
      {"output redirected, input read-only", O_RDONLY, false, kKeyboard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pty pty;
    EXPECT_EQ(openInChild(pty, c.stdinMode, c.stdoutIsConsole), c.found);
  }
}

}  // namespace
}  // namespace tarvelo
