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
#include "unit/pty_pair.h"

namespace tarvelo {
namespace {

// Whether the child ends before the deadline (a generous one: it ends at once or never).
bool endsWithin(pid_t child, int& status, std::chrono::seconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(child, &status, WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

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

// With standard input the terminal and its only way to the screen (descriptor 0), an ending
// signal and a fault alike write the restore bytes and give the modes back; the fault then ends
// the process the way it would have without us (the previous action), instead of faulting again
// for ever.
TEST(TerminalModesEdges, PutBackThroughDescriptorZeroOnASignalOrAFault) {
  for (const bool fault : {false, true}) {
    SCOPED_TRACE(fault ? "a fault" : "SIGTERM");
    const Pty pty;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(pty.terminal, STDIN_FILENO);
      ::close(pty.terminal);
      ::close(pty.master);
      for (const int sig : {SIGSEGV, SIGTERM}) signal(sig, SIG_DFL);
      TerminalModes modes(STDIN_FILENO, STDIN_FILENO);
      modes.enter("<restored>");
      if (fault) {
        // A page that may not be touched: a real fault, and no null store for the undefined
        // behaviour sanitizer to stop at first.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) _exit(3);
        *static_cast<volatile int*>(page) = 1;
      } else {
        raise(SIGTERM);
      }
      _exit(0);  // not reached
    }
    // What the child wrote waits on the screen's end once it has ended.
    int status = 0;
    if (!endsWithin(child, status, std::chrono::seconds(20))) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      FAIL() << "the process did not end: the fault came again and again";
    }
    const std::string written = pty.written();
    EXPECT_NE(written.find("<restored>"), std::string::npos) << written;
    EXPECT_TRUE(canonical(pty.terminal));
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
    if (!fault) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    }
  }
}

}  // namespace
}  // namespace tarvelo
