/*
 * Runs programs through the test support's launcher and reads off what a plain run does not
 * report. Peak memory comes from /proc while a traced child is held just before its exit, and
 * instruction counts come from the log of a callgrind run, which itself goes through
 * runRedirected. A failure shows as status -1, a size of 0 or an empty optional.
 */
#include "process_runs.h"

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/program_launch.h"

namespace tarvelo::bench {

ProcessRun runRedirected(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& output) {
  testing::Launch launch;
  launch.command = argv;
  launch.stdinSetup = testing::StreamSetup::File;
  launch.stdinPath = input;
  launch.stdoutSetup = testing::StreamSetup::File;
  launch.stdoutPath = output;
  launch.stderrSetup = testing::StreamSetup::DevNull;
  launch.unset.clear();
  launch.deadline = std::chrono::milliseconds::max();
  ProcessRun run;
  run.status = testing::runProgram(launch).status;
  return run;
}

long peakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      long value = 0;
      status >> value;
      return value;
    }
    // Drops the rest of the line so that the next read starts at a field name. Without a VmHWM
    // line the result is 0.
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

ProcessRun runRedirectedMeasuringMemory(const std::vector<std::string>& argv,
                                        const std::string& input) {
  testing::Launch launch;
  launch.command = argv;
  launch.stdinSetup = testing::StreamSetup::File;
  launch.stdinPath = input;
  launch.stdoutSetup = testing::StreamSetup::DevNull;
  launch.stderrSetup = testing::StreamSetup::DevNull;
  launch.unset.clear();
  launch.traced = true;
  testing::StartedProgram program(launch);
  ProcessRun run;
  if (!program.started()) return run;
  program.wait();  // stopped at the exec
  const pid_t pid = program.pid();
  // The options need a stopped child, so they are set before the first continue. TRACEEXIT stops
  // it while its memory figures can still be read.
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (!program.ended()) {
    const std::optional<int> status = program.wait();
    if (!status) break;
    if (!WIFSTOPPED(*status)) continue;
    // Signals meant for the program are passed on when it resumes; trace stops resume with 0, so
    // that no SIGTRAP reaches it.
    long deliver = 0;
    if (*status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
      run.maxResidentKiB = peakResidentKiB(pid);
    else if (WSTOPSIG(*status) != SIGTRAP)
      deliver = WSTOPSIG(*status);
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(deliver));
  }
  run.status = testing::statusOf(program.waitStatus());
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
  // mkstemp fills in the X's and creates the file, which valgrind then uses for its log.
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
  // "Collected :" is 11 characters long; atoll skips the blanks after it and reads the first
  // number.
  return std::atoll(log.c_str() + at + 11);
}

}  // namespace tarvelo::bench
