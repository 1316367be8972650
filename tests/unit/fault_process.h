// Starts a program with its standard streams arranged by the test (a pipe, /dev/full, a closed
// descriptor, a directory), collects what it writes to standard output and error, and kills it
// if it has not ended within a deadline, so that a hang fails the test instead of stalling the
// suite.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace tarvelo::testing {

enum class StreamSetup {
  Pipe,          // stdin: fed from `input` then closed; stdout and stderr: collected
  Closed,        // the descriptor is closed in the child
  DevFull,       // stdout, stderr: every write fails with ENOSPC
  BrokenPipe,    // stdout only: a pipe whose read end is already closed
  Directory,     // stdin only: a directory, whose read fails with EISDIR
};

struct FaultRun {
  std::string output;  // what arrived on the stdout pipe (StreamSetup::Pipe only)
  std::string errors;  // what was written to stderr (StreamSetup::Pipe only)
  int status = -1;     // exit status, or 128 + signal
  bool timedOut = false;
};

struct FaultSpawn {
  std::vector<std::string> command{TARVELO_BINARY};
  std::string input;
  StreamSetup stdinSetup = StreamSetup::Pipe;
  StreamSetup stdoutSetup = StreamSetup::Pipe;
  StreamSetup stderrSetup = StreamSetup::Pipe;
  std::vector<std::string> environment;  // extra NAME=value entries
  std::vector<std::string> unset{"NO87"};
  std::chrono::milliseconds deadline{20000};
};

inline std::vector<std::string> childEnvironment(const FaultSpawn& launch) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string item(*entry);
    bool drop = false;
    for (const auto& name : launch.unset) drop = drop || item.rfind(name + "=", 0) == 0;
    if (!drop) env.push_back(item);
  }
  for (const auto& item : launch.environment) env.push_back(item);
  return env;
}

inline FaultRun spawnWithFaults(const FaultSpawn& launch) {
  FaultRun run;
  int toChild[2] = {-1, -1};
  int fromChild[2] = {-1, -1};
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return run;
  // Standard error goes to a file in memory, read once the child has ended: no second pipe to
  // keep drained.
  const int errorsFile = memfd_create("stderr", MFD_CLOEXEC);
  if (errorsFile < 0) return run;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  switch (launch.stdinSetup) {
    case StreamSetup::Closed: posix_spawn_file_actions_addclose(&actions, STDIN_FILENO); break;
    case StreamSetup::Directory:
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/", O_RDONLY | O_DIRECTORY, 0);
      break;
    default: posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO); break;
  }
  switch (launch.stdoutSetup) {
    case StreamSetup::Closed: posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO); break;
    case StreamSetup::DevFull:
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    case StreamSetup::BrokenPipe:
    case StreamSetup::Pipe:
    default: posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO); break;
  }
  switch (launch.stderrSetup) {
    case StreamSetup::Closed: posix_spawn_file_actions_addclose(&actions, STDERR_FILENO); break;
    case StreamSetup::DevFull:
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/full", O_WRONLY, 0);
      break;
    default: posix_spawn_file_actions_adddup2(&actions, errorsFile, STDERR_FILENO); break;
  }
  // The child starts with every signal at its default action, SIGPIPE included: ignoring it is
  // the program's own job.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  auto env = childEnvironment(launch);
  std::vector<char*> envp;
  for (auto& item : env) envp.push_back(item.data());
  envp.push_back(nullptr);
  auto command = launch.command;
  std::vector<char*> argv;
  for (auto& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  if (launch.stdoutSetup == StreamSetup::BrokenPipe) close(fromChild[0]);
  pid_t pid = -1;
  const int spawned =
      posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(toChild[0]);
  close(fromChild[1]);
  if (spawned != 0) {
    close(errorsFile);
    close(toChild[1]);
    if (launch.stdoutSetup != StreamSetup::BrokenPipe) close(fromChild[0]);
    return run;
  }

  std::thread feeder([fd = toChild[1], &input = launch.input] {
    signal(SIGPIPE, SIG_IGN);  // a child that stops reading early must not kill the test
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(fd, input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(fd);
  });

  const auto deadline = std::chrono::steady_clock::now() + launch.deadline;
  const auto remainingMs = [&] {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
  };
  if (launch.stdoutSetup != StreamSetup::BrokenPipe) {
    char buffer[4096];
    for (;;) {
      pollfd ready{fromChild[0], POLLIN, 0};
      const int polled = poll(&ready, 1, remainingMs());
      if (polled < 0 && errno == EINTR) continue;
      if (polled <= 0) {
        run.timedOut = true;
        break;
      }
      const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
      if (n <= 0) break;
      run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fromChild[0]);
  }
  int status = 0;
  while (!run.timedOut && waitpid(pid, &status, WNOHANG) == 0) {
    if (remainingMs() == 0) run.timedOut = true;
    else std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (run.timedOut) {
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  feeder.join();
  char buffer[4096];
  for (ssize_t n; (n = pread(errorsFile, buffer, sizeof buffer,
                             static_cast<off_t>(run.errors.size()))) > 0;)
    run.errors.append(buffer, static_cast<std::size_t>(n));
  close(errorsFile);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace tarvelo::testing
