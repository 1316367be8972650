// Runs the real program with redirected standard streams: bytes in, bytes and status out.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs TARVELO_BINARY once per call, with pipes as its standard input and output. A second thread
// feeds the input while the calling thread collects output until end of file, and then the child
// is reaped for its status. Standard error is not redirected.
extern char** environ;

namespace tarvelo::testing {

struct ProgramRun {
  std::string output;
  // Stays -1 when the pipes or the child could not be made.
  int status = -1;  // exit status, or 128 + signal
};

// environment: extra NAME=value entries; names listed in unset are removed.
inline ProgramRun runProgram(const std::string& input, std::vector<std::string> environment = {},
                             const std::vector<std::string>& unset = {"NO87"},
                             std::vector<std::string> arguments = {}) {
  int toChild[2];
  int fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);

  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string item(*entry);
    bool drop = false;
    // The equals sign is part of the match, so NO87 does not drop NO87X.
    for (const auto& name : unset) drop = drop || item.rfind(name + "=", 0) == 0;
    if (!drop) env.push_back(item);
  }
  for (auto& item : environment) env.push_back(std::move(item));
  // Taken after env is complete, because growing env can move its strings.
  std::vector<char*> envp;
  for (auto& item : env) envp.push_back(item.data());
  envp.push_back(nullptr);

  std::string binary = TARVELO_BINARY;
  std::vector<char*> argv{binary.data()};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end of the output pipe, the read loop would never see end of
  // file.
  close(toChild[0]);
  close(fromChild[1]);
  ProgramRun run;
  if (spawned != 0) {
    close(toChild[1]);
    close(fromChild[0]);
    return run;
  }
  // Writing all input before reading could block both processes, each on a full pipe.
  std::thread feeder([&] {
    std::size_t done = 0;
    while (done < input.size()) {
      const ssize_t n = write(toChild[1], input.data() + done, input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    close(toChild[1]);
  });
  char buffer[4096];
  for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, static_cast<std::size_t>(n));
  close(fromChild[0]);
  feeder.join();
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by signal 6 gives 134.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace tarvelo::testing
