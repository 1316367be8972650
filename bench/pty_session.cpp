#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "process_runs.h"
#include "support/emulator.h"
#include "support/pipes.h"
#include "support/program_launch.h"

namespace tarvelo::bench {
namespace {

// The number of write-class system calls the process has made so far, or -1.
long writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

class Session {
 public:
  // The emulator answers the terminal's queries on the master side.
  Session(int master, pid_t pid, int rows, int columns)
      : master_(master), pid_(pid), emulator_(rows, columns) {
    emulator_.setReplySink([this](std::string_view bytes) { testing::writeAll(master_, bytes); });
  }

  // Reads until the output has been quiet for `settle` ms after some arrived (or `patience` ms
  // with none), or until the terminal closes. Returns the bytes read.
  std::size_t readUntilSettled(int settle, int patience) {
    std::size_t got = 0;
    char buffer[8192];
    while (!closed_) {
      pollfd ready{master_, POLLIN, 0};
      const int n = ::poll(&ready, 1, got > 0 ? settle : patience);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const ssize_t r = ::read(master_, buffer, sizeof buffer);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        closed_ = true;
        break;
      }
      output_.append(buffer, static_cast<std::size_t>(r));
      emulator_.feed(std::string_view(buffer, static_cast<std::size_t>(r)));
      got += static_cast<std::size_t>(r);
    }
    return got;
  }

  PtyStep step(const std::string& keys, int settle) {
    const long before = writeCalls(pid_);
    testing::writeAll(master_, keys);
    PtyStep result;
    result.bytes = readUntilSettled(settle, 3000);
    const long after = writeCalls(pid_);
    result.writesKnown = before >= 0 && after >= 0;
    if (result.writesKnown) result.writes = static_cast<std::size_t>(after - before);
    return result;
  }

  // Each row as ASCII, '?' for any other character.
  std::vector<std::string> screenRows() const {
    std::vector<std::string> text;
    for (int row = 1; row <= emulator_.rows(); ++row) {
      std::string line;
      for (int column = 1; column <= emulator_.columns(); ++column) {
        const char32_t c = emulator_.cell(row, column).character;
        line.push_back(c < 128 ? static_cast<char>(c) : '?');
      }
      text.push_back(line);
    }
    return text;
  }

  std::string& output() { return output_; }
  bool closed() const { return closed_; }

 private:
  int master_;
  pid_t pid_;
  screen_test::Emulator emulator_;
  std::string output_;
  bool closed_ = false;
};

}  // namespace

PtyRun runInPty(const PtyOptions& options, const std::vector<std::string>& bursts) {
  PtyRun run;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  testing::Launch launch;
  launch.command = options.argv;
  launch.terminal = slave;
  launch.stdinSetup = launch.stdoutSetup = launch.stderrSetup = testing::StreamSetup::Terminal;
  launch.unset = {"COLORTERM", "NO87", "LC_ALL", "LC_CTYPE", "LINES", "COLUMNS"};
  launch.environment = {"TERM=xterm-256color", "LANG=C.UTF-8"};
  launch.environment.insert(launch.environment.end(), options.environment.begin(),
                            options.environment.end());
  testing::StartedProgram program(launch);
  close(slave);
  if (!program.started()) {
    close(master);
    return run;
  }
  const pid_t pid = program.pid();
  run.started = true;
  {
    Session session(master, pid, options.rows, options.columns);
    run.start.bytes = session.readUntilSettled(options.settleMilliseconds, 5000);
    const long startWrites = writeCalls(pid);
    run.start.writesKnown = startWrites >= 0;
    run.start.writes = startWrites >= 0 ? static_cast<std::size_t>(startWrites) : 0;
    for (const auto& burst : bursts) {
      if (session.closed()) break;
      run.maxResidentKiB = std::max(run.maxResidentKiB, peakResidentKiB(pid));
      run.steps.push_back(session.step(burst, options.settleMilliseconds));
    }
    while (!session.closed()) {
      const std::size_t late = session.readUntilSettled(options.settleMilliseconds, 2000);
      if (!run.steps.empty()) run.steps.back().bytes += late;
      if (late == 0) break;
    }
    run.screenRows = session.screenRows();
    run.output = std::move(session.output());
  }
  // A program that does not end within a second is stopped; its status then says so.
  for (int tries = 0; tries < 50 && !program.ended(); ++tries) {
    program.wait(WNOHANG);
    if (!program.ended()) usleep(20'000);
  }
  if (!program.ended()) {
    program.kill(SIGKILL);
    program.wait();
  }
  close(master);
  run.status = testing::statusOf(program.waitStatus());
  return run;
}

}  // namespace tarvelo::bench
