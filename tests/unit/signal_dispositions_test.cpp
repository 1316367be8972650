// The signal handlers around the program's run: whatever handled a signal before the modes were
// entered handles it again once they are left (a shell, a test harness or a sanitizer that set
// its own stays in charge afterwards), and a signal ignored at the start (nohup, a background
// job) stays ignored throughout.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>

#include "tty/terminal_modes.h"

namespace tarvelo {
namespace {

void foundHandler(int) {}

using Handler = void (*)(int);

Handler handlerOf(int sig) {
  struct sigaction action {};
  sigaction(sig, nullptr, &action);
  return action.sa_handler;
}

void setHandler(int sig, Handler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

TEST(SignalDispositions, LeavingPutsBackEveryHandlerFound) {
  const int handled[] = {SIGTERM, SIGINT,  SIGQUIT, SIGABRT, SIGSEGV,
                         SIGBUS,  SIGILL,  SIGTSTP, SIGCONT, SIGWINCH};
  for (const int sig : handled) setHandler(sig, foundHandler);
  setHandler(SIGHUP, SIG_IGN);

  TerminalModes modes(-1, -1);
  modes.enter("");
  for (const int sig : handled) EXPECT_NE(handlerOf(sig), foundHandler) << strsignal(sig);
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
  modes.leave();
  for (const int sig : handled) EXPECT_EQ(handlerOf(sig), foundHandler) << strsignal(sig);
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);

  for (const int sig : handled) setHandler(sig, SIG_DFL);
  setHandler(SIGHUP, SIG_DFL);
}

}  // namespace
}  // namespace tarvelo
