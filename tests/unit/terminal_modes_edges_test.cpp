// The terminal's modes given back at their edges: the signal mask as it was found, and the
// terminal put back when the program ends by a signal or a fault with standard input as its only
// way to the screen (descriptor 0).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tty/terminal_modes.h"
#include "unit/child_process.h"
#include "unit/pty_pair.h"

namespace tarvelo {
namespace {

bool canonical(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ICANON) != 0;
}

// Switching the modes holds SIGTTOU for a moment (a background job is not to stop there) and
// lets it through again: the mask after enter and leave is the one found.
TEST(TerminalModesEdges, TheSignalMaskIsLeftAsFound) {
  const Pty pty;
  sigset_t before;
  ASSERT_EQ(sigprocmask(SIG_SETMASK, nullptr, &before), 0);
  ASSERT_EQ(sigismember(&before, SIGTTOU), 0);
  TerminalModes modes(pty.terminal, pty.terminal);
  modes.enter("");
  sigset_t during;
  ASSERT_EQ(sigprocmask(SIG_SETMASK, nullptr, &during), 0);
  EXPECT_EQ(sigismember(&during, SIGTTOU), 0);
  EXPECT_FALSE(canonical(pty.terminal));
  modes.leave("");
  sigset_t after;
  ASSERT_EQ(sigprocmask(SIG_SETMASK, nullptr, &after), 0);
  EXPECT_EQ(sigismember(&after, SIGTTOU), 0);
  EXPECT_TRUE(canonical(pty.terminal));
}

// The previous action of a fault, a handler of its own (as a sanitizer's report or a crash
// reporter has): ends the process with a status of its own.
constexpr int kReportedFault = 42;
void reportFault(int) { _exit(kReportedFault); }

// With standard input the terminal and its only way to the screen (descriptor 0), an ending
// signal and a fault alike write the restore bytes and give the modes back; the fault then ends
// the process the way it would have without us (the previous action: the default, or a handler
// of the fault's own), instead of faulting again for ever.
TEST(TerminalModesEdges, PutBackThroughDescriptorZeroOnASignalOrAFault) {
  struct Case {
    const char* name;
    bool fault;
    void (*previous)(int);
  };
  for (const Case& c : {Case{"SIGTERM", false, SIG_DFL}, Case{"a fault", true, SIG_DFL},
                        Case{"a fault with a handler before", true, reportFault}}) {
    SCOPED_TRACE(c.name);
    const Pty pty;
    const ChildEnd end = runInChild([&] {
      ::dup2(pty.terminal, STDIN_FILENO);
      ::close(pty.terminal);
      ::close(pty.master);
      signal(SIGTERM, SIG_DFL);
      signal(SIGSEGV, c.previous);
      TerminalModes modes(STDIN_FILENO, STDIN_FILENO);
      modes.enter("<restored>");
      if (c.fault) {
        // A page that may not be touched: a real fault, and no null store for the undefined
        // behaviour sanitizer to stop at first.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return 3;
        *static_cast<volatile int*>(page) = 1;
      } else {
        raise(SIGTERM);
      }
      return 0;  // not reached
    });
    // What the child wrote waits on the screen's end once it has ended.
    ASSERT_TRUE(end.ended) << "the process did not end: the fault came again and again";
    const std::string written = pty.written();
    EXPECT_NE(written.find("<restored>"), std::string::npos) << written;
    EXPECT_TRUE(canonical(pty.terminal));
    if (c.previous == reportFault) {
      EXPECT_TRUE(end.exitedWith(kReportedFault)) << end.status;
    } else if (c.fault) {
      EXPECT_TRUE(WIFSIGNALED(end.status) || !end.exitedWith(0)) << end.status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == SIGTERM) << end.status;
    }
  }
}

}  // namespace
}  // namespace tarvelo
