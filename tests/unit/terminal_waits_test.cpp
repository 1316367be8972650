// The tty back end's waits and the system calls around them: the clock arithmetic of the waits;
// the start's wait for answers on a terminal that answers nothing; keys read in blocks, a
// sequence cut at a block's end; a key wait whose poll fails; and the modes switched from the
// background or taken again after a continue, in a pseudo-terminal session of a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "errors/run_time_error.h"
#include "screen/text_screen.h"
#include "terminal_codec/escape_sequences.h"
#include "tty/monotonic_time.h"
#include "tty/terminal.h"
#include "tty/terminal_modes.h"
#include "unit/child_process.h"
#include "unit/pty_pair.h"

namespace tarvelo {
namespace {

constexpr RenderOptions kNoCursorQuestion{.cursorColour = true};

TEST(MonotonicTime, MillisecondsBetweenTwoTimes) {
  struct Case {
    timespec earlier, later;
    long milliseconds;
  };
  const Case cases[] = {
      {{10, 0}, {10, 0}, 0},
      {{10, 0}, {10, 999'999}, 0},  // under a millisecond
      {{10, 0}, {10, 1'000'000}, 1},
      {{10, 900'000'000}, {11, 100'000'000}, 200},  // across a second, the nanoseconds borrowed
      {{10, 0}, {12, 500'000'000}, 2500},
      {{10, 0}, {11, 999'999}, 1000},  // a second and not quite a millisecond
      {{11, 100'000'000}, {10, 900'000'000}, -200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.milliseconds);
    EXPECT_EQ(millisecondsBetween(c.earlier, c.later), c.milliseconds);
  }
  const timespec now = monotonicNow();
  EXPECT_GE(millisecondsBetween(now, monotonicNow()), 0);
  EXPECT_GT(now.tv_sec + now.tv_nsec, 0);
}

TEST(MonotonicTime, AWaitAsPpollTakesIt) {
  struct Case {
    int milliseconds;
    timespec wait;
  };
  for (const Case c : {Case{0, {0, 0}}, Case{25, {0, 25'000'000}}, Case{999, {0, 999'000'000}},
                       Case{1000, {1, 0}}, Case{1500, {1, 500'000'000}}}) {
    SCOPED_TRACE(c.milliseconds);
    const timespec wait = durationOf(c.milliseconds);
    EXPECT_EQ(wait.tv_sec, c.wait.tv_sec);
    EXPECT_EQ(wait.tv_nsec, c.wait.tv_nsec);
  }
}

// A terminal that answers neither the cursor colour nor the device attributes (a serial line, a
// bare console): the start asks, waits its bounded time and goes on, without a key typed.
TEST(TerminalStart, GoesOnWhenTheTerminalAnswersNothing) {
  const Pty pty;
  const ChildEnd end = runInChild([&] {
    Terminal terminal(pty.terminal, false, pty.terminal, RenderOptions{}, true);
    terminal.enterProgramMode();
    terminal.restore();
    return 0;
  });
  EXPECT_TRUE(end.exitedWith(0)) << "the start waited for a key";
  const std::string written = pty.written();
  EXPECT_NE(written.find(escape::kCursorColourQuery), std::string::npos);
  EXPECT_NE(written.find(escape::kDeviceAttributesQuery), std::string::npos);
}

// Keys come faster than one read takes them (a paste, a slow machine): a read stops after 256
// bytes, and an arrow key cut at a read's end, twice over, is still the arrow key.
TEST(TerminalOnAPty, AKeyCutAtTheEndOfEachReadIsJoined) {
  const Pty pty;
  Terminal terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, true);
  terminal.enterProgramMode();
  const std::string typed =
      std::string(255, 'a') + "\x1b" + "[A" + std::string(253, 'b') + "\x1b" + "[B";
  ASSERT_EQ(typed.size(), 2 * 256u + 2u);
  ASSERT_EQ(::write(pty.master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // Every byte in the terminal's queue before the first read, so that the reads are cut where
  // the test says (a bound only, for a slow machine).
  for (int waited = 0; waited < 20000; waited += 5) {
    int queued = 0;
    ASSERT_EQ(::ioctl(pty.terminal, FIONREAD, &queued), 0);
    if (queued == static_cast<int>(typed.size())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<Key> expected(255, Key::character('a'));
  expected.push_back(Key::named(BaseKey::Up));
  expected.insert(expected.end(), 253, Key::character('b'));
  expected.push_back(Key::named(BaseKey::Down));
  std::vector<Key> keys;
  while (keys.size() < expected.size()) keys.push_back(terminal.readKey());
  EXPECT_EQ(keys, expected);
  EXPECT_FALSE(terminal.keyWaiting());
  terminal.restore();
}

// Whether this build runs under AddressSanitizer (with UndefinedBehaviorSanitizer beside it).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// A key wait whose poll fails (here: a limit of no open files at all, which poll refuses) is a
// device error, not a wait spun or blocked on for ever.
TEST(TerminalOnAPty, AKeyWaitThatCannotPollIsAnError) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizers' runtime opens descriptors of its own, which the limit refuses";
  const Pty pty;
  const ChildEnd end = runInChild([&] {
    Terminal terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, true);
    terminal.enterProgramMode();
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NOFILE, &none) != 0) return 3;
    try {
      terminal.readKey();
    } catch (const RaisedRunTimeError&) {
      return 0;
    }
    return 1;
  });
  EXPECT_TRUE(end.exitedWith(0)) << (end.ended ? "no error" : "the wait did not end");
}

// A child process leading a session of its own on the pseudo-terminal (its controlling
// terminal, in the foreground), for what a shell's job control does to the program.
template <typename Body>
ChildEnd runInSession(const Pty& pty, Body body) {
  return runInChild([&] {
    if (setsid() < 0) return 10;
    const int tty = ::open(ptsname(pty.master), O_RDWR);  // the session's controlling terminal
    if (tty < 0 || tcgetpgrp(tty) != getpgrp()) return 11;
    return body(tty);
  });
}

bool canonical(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
}

// A job the shell has put in the background (Ctrl+Z, then bg) and that is then ended gives the
// terminal back in the modes it found: switching modes from the background neither stops the
// program nor fails.
TEST(TerminalModesInASession, GivenBackFromTheBackground) {
  const Pty pty;
  const ChildEnd end = runInSession(pty, [](int tty) {
    TerminalModes modes(tty, tty);
    modes.enter("");
    if (canonical(tty)) return 12;
    const pid_t foreground = fork();  // another job, given the foreground
    if (foreground == 0) {
      setpgid(0, 0);
      pause();
      _exit(0);
    }
    setpgid(foreground, foreground);
    const bool inBackground = tcsetpgrp(tty, foreground) == 0;
    modes.leave("");
    const bool given = canonical(tty);
    kill(foreground, SIGKILL);
    return !inBackground ? 13 : given ? 0 : 1;
  });
  EXPECT_TRUE(end.exitedWith(0)) << (end.ended ? "not given back" : "stopped or hung");
}

// Continued after a stop from outside (SIGSTOP, then SIGCONT), in the foreground, whatever the
// shell made of the modes meanwhile: raw mode again at the next frame.
TEST(TerminalModesInASession, RawAgainAfterAContinue) {
  const Pty pty;
  const ChildEnd end = runInSession(pty, [](int tty) {
    Terminal terminal(tty, false, tty, kNoCursorQuestion, true);
    terminal.enterProgramMode();
    termios shells{};
    tcgetattr(tty, &shells);
    shells.c_lflag |= ICANON | ECHO;  // as the shell sets them while the program is stopped
    tcsetattr(tty, TCSANOW, &shells);
    raise(SIGCONT);
    TextScreen screen;
    terminal.present(screen, CursorView{});
    const bool raw = !canonical(tty);
    terminal.restore();
    return raw ? 0 : 1;
  });
  EXPECT_TRUE(end.exitedWith(0)) << end.status;
}

}  // namespace
}  // namespace tarvelo
