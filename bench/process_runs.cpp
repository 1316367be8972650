#include "process_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace tarvelo::bench {

ProcessRun runRedirected(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const auto& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
  args.push_back(nullptr);
  ProcessRun run;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.maxResidentKiB = usage.ru_maxrss;
  return run;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<long long> countInstructions(const std::vector<std::string>& argv,
                                           const std::string& input) {
  char logPath[] = "/tmp/tarvelo-callgrind-XXXXXX";
  const int fd = mkstemp(logPath);
  if (fd < 0) return std::nullopt;
  close(fd);
  std::vector<std::string> command = {"/usr/bin/valgrind", "--tool=callgrind",
                                      "--callgrind-out-file=/dev/null",
                                      std::string("--log-file=") + logPath};
  command.insert(command.end(), argv.begin(), argv.end());
  const ProcessRun run = runRedirected(command, input);
  const std::string log = readFile(logPath);
  unlink(logPath);
  if (run.status < 0) return std::nullopt;
  const auto at = log.find("Collected :");
  if (at == std::string::npos) return std::nullopt;
  return std::atoll(log.c_str() + at + 11);
}

}  // namespace tarvelo::bench
