// A test's code run in a child process, for what would stop, hang or end the test's own process:
// its wait status once it has ended or stopped, within a generous bound (it ends at once or
// never). A child still running at the bound, or stopped, is killed.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

namespace tarvelo {

struct ChildEnd {
  bool ended = false;  // within the bound, not stopped
  int status = 0;      // as waitpid gives it: exited, signalled or stopped
  bool exitedWith(int code) const {
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == code;
  }
};

// Waits for a forked child (WUNTRACED: a stop counts as an end that is no end).
inline ChildEnd awaitChild(pid_t child, std::chrono::seconds bound = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + bound;
  ChildEnd end;
  while (std::chrono::steady_clock::now() < until) {
    if (waitpid(child, &end.status, WNOHANG | WUNTRACED) == child) {
      end.ended = !WIFSTOPPED(end.status);
      if (!end.ended) break;
      return end;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  return end;
}

// Runs `body` in a child process, which exits with what it returns.
template <typename Body>
ChildEnd runInChild(Body body, std::chrono::seconds bound = std::chrono::seconds(20)) {
  const pid_t child = fork();
  if (child == 0) _exit(body());
  return awaitChild(child, bound);
}

}  // namespace tarvelo
