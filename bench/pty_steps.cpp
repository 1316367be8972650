#include "pty_steps.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "process_runs.h"
#include "support/pty_session.h"

namespace tarvelo::bench {
namespace {

using std::chrono::milliseconds;

// The number of write-class system calls the process has made so far, or -1.
long writeCalls(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscw:") return value;
  return -1;
}

// Each row as ASCII, '?' for any other character.
std::vector<std::string> screenRows(const screen_test::Emulator& emulator) {
  std::vector<std::string> text;
  for (int row = 1; row <= emulator.rows(); ++row) {
    std::string line;
    for (int column = 1; column <= emulator.columns(); ++column) {
      const char32_t c = emulator.cell(row, column).character;
      line.push_back(c < 128 ? static_cast<char>(c) : '?');
    }
    text.push_back(line);
  }
  return text;
}

}  // namespace

PtyRun runInPty(const PtyOptions& options, const std::vector<std::string>& bursts) {
  PtyRun run;
  screen_test::PtyOptions sessionOptions;
  sessionOptions.rows = options.rows;
  sessionOptions.columns = options.columns;
  for (const std::string& entry : options.environment) {
    const auto equals = entry.find('=');
    sessionOptions.environment[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  std::unique_ptr<screen_test::PtySession> started;
  try {
    started = std::make_unique<screen_test::PtySession>(options.argv, sessionOptions);
  } catch (const std::runtime_error&) {
    return run;
  }
  screen_test::PtySession& session = *started;
  const pid_t pid = session.pid();
  run.started = true;
  const milliseconds settle(options.settleMilliseconds);
  run.start.bytes = session.readUntilSettled(settle, milliseconds(5000));
  const long startWrites = writeCalls(pid);
  run.start.writesKnown = startWrites >= 0;
  run.start.writes = startWrites >= 0 ? static_cast<std::size_t>(startWrites) : 0;
  for (const auto& burst : bursts) {
    if (session.exited()) break;
    run.maxResidentKiB = std::max(run.maxResidentKiB, peakResidentKiB(pid));
    const long before = writeCalls(pid);
    session.type(burst);
    PtyStep step;
    step.bytes = session.readUntilSettled(settle, milliseconds(3000));
    const long after = writeCalls(pid);
    step.writesKnown = before >= 0 && after >= 0;
    if (step.writesKnown) step.writes = static_cast<std::size_t>(after - before);
    run.steps.push_back(step);
  }
  // A program that does not end within two seconds is stopped; its status then says so.
  const std::size_t beforeEnd = session.output().size();
  if (!session.waitForExit(milliseconds(2000))) {
    session.sendSignal(SIGKILL);
    session.waitForExit(milliseconds(2000));
  }
  if (!run.steps.empty()) run.steps.back().bytes += session.output().size() - beforeEnd;
  run.screenRows = screenRows(session.screen());
  run.output = session.output();
  run.status = testing::statusOf(session.waitStatus());
  return run;
}

}  // namespace tarvelo::bench
