// The one way tests, benchmarks and fuzz targets start a program: its standard streams arranged
// (bytes, a file, a collected pipe, /dev/full, closed, a terminal...), its environment composed
// from the parent's, every signal at its default action and none blocked (ignoring SIGPIPE is the
// program's own job), optionally on a terminal of its own or traced.
//
//   Launch launch;                       // the program under test, as the build names it
//   launch.input = "1\r0\r";
//   launch.stdoutSetup = StreamSetup::DevFull;
//   const ProgramRun run = runProgram(launch);   // killed if not ended within launch.deadline
//   EXPECT_EQ(run.status, 1);
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::testing {

enum class StreamSetup {
  Pipe,       // stdin: `input` fed through a pipe, then closed; stdout, stderr: collected
  InputFile,  // stdin: `input` in a file in memory, whole from the start
  File,       // the launch's stdinPath / stdoutPath / stderrPath (an output is truncated)
  DevNull,
  DevFull,     // stdout, stderr: every write fails with ENOSPC
  BrokenPipe,  // stdout: a pipe whose read end is already closed
  Directory,   // stdin: a directory, whose read fails with EISDIR
  Closed,      // the descriptor is closed in the child
  Terminal,    // the launch's terminal
  Inherit,     // the parent's own descriptor
};

struct Launch {
  std::vector<std::string> command{TARVELO_BINARY};  // a name without '/' is looked up in PATH
  std::string input{};
  StreamSetup stdinSetup = StreamSetup::Pipe;
  StreamSetup stdoutSetup = StreamSetup::Pipe;
  StreamSetup stderrSetup = StreamSetup::Pipe;
  std::string stdinPath{}, stdoutPath{}, stderrPath{};
  // The parent's environment (only the names in inheritOnly, when given) without the names in
  // `unset`, then the NAME=value entries of `environment`, each replacing its name.
  std::optional<std::vector<std::string>> inheritOnly{};
  std::vector<std::string> unset{"NO87"};
  std::vector<std::string> environment{};
  // A pseudo-terminal's slave: the child runs in a session of its own with it as its controlling
  // terminal (the streams set to Terminal use it).
  int terminal = -1;
  // PTRACE_TRACEME: the child stops at its exec for the parent to trace (not in a new session).
  bool traced = false;
  // For runProgram; std::chrono::milliseconds::max() waits for ever.
  std::chrono::milliseconds deadline{20000};
};

// A started child and the ends of its streams the parent holds. Destroying it kills and reaps a
// child that has not been reaped.
class StartedProgram {
 public:
  explicit StartedProgram(const Launch& launch);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  int input() const { return input_; }          // writing end of a Pipe stdin
  int output() const { return output_; }        // reading end of a Pipe stdout
  int errors() const { return errors_; }        // the file a Pipe stderr goes to
  int exitWatch() const { return exitWatch_; }  // readable once the child has ended, or -1
  void closeInput();
  void closeOutput();

  // waitpid on the child with these options (WNOHANG, WUNTRACED...): what it reported, or nullopt
  // when nothing was. An end is recorded; the child is not waited for again after it.
  std::optional<int> wait(int options = 0);
  bool ended() const { return ended_; }
  int waitStatus() const { return waitStatus_; }
  void kill(int signal);

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  int exitWatch_ = -1;
  bool ended_ = false;
  int waitStatus_ = 0;
};

struct ProgramRun {
  bool started = false;
  std::string output;  // what came through a Pipe stdout
  std::string errors;  // what was written to a Pipe stderr
  int status = -1;     // exit status, or 128 + signal
  bool timedOut = false;
};

// Starts the program, feeds its input, collects its output until it ends, and kills it when it
// has not ended within the deadline.
ProgramRun runProgram(const Launch& launch);

// An exit status, or 128 + the signal that ended the process.
int statusOf(int waitStatus);

}  // namespace tarvelo::testing
