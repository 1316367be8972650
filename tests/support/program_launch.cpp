/*
 * Starts a child with its standard streams, environment, signals and session arranged, then feeds
 * and drains it until it ends or its deadline passes. The StartedProgram constructor turns the
 * launch into an ordered list of stream steps, which either posix_spawn or a fork path carries out
 * in the child. runProgram drives the parent's ends in one poll loop. The child is reaped only
 * through wait, whose ended_ flag keeps later waits and kills from a pid the system may have
 * reused.
 */
#include "support/program_launch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "support/pipes.h"

extern char** environ;

namespace tarvelo::testing {
namespace {

using Clock = std::chrono::steady_clock;

bool named(std::string_view entry, const std::string& name) {
  return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

// Filters the parent's entries first and adds the launch's own last, so a name in unset can still
// be given a value. An inheritOnly that is present but empty lets nothing through.
std::vector<std::string> environmentOf(const Launch& launch) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view item(*entry);
    const auto nameIn = [&](const std::vector<std::string>& names) {
      return std::any_of(names.begin(), names.end(), [&](const auto& n) { return named(item, n); });
    };
    if (launch.inheritOnly && !nameIn(*launch.inheritOnly)) continue;
    if (!nameIn(launch.unset)) entries.emplace_back(item);
  }
  for (const std::string& added : launch.environment) {
    const std::string name = added.substr(0, added.find('='));
    std::erase_if(entries, [&](const std::string& entry) { return named(entry, name); });
    entries.push_back(added);
  }
  return entries;
}

// Looks the command up in the parent's PATH, not in the environment composed for the child. A
// command found in no directory comes back unchanged, and the exec takes it as a relative path.
std::string pathOf(const std::string& command) {
  if (command.find('/') != std::string::npos) return command;
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/bin:/bin";
  while (!directories.empty()) {
    // Both clamps handle the last directory: for /a:/b the first turn removes 3 characters and
    // leaves /b; there find gives npos, colon becomes 2 and both characters are removed, which
    // ends the loop.
    const std::size_t colon = std::min(directories.find(':'), directories.size());
    const std::string candidate = std::string(directories.substr(0, colon)) + "/" + command;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    directories.remove_prefix(std::min(colon + 1, directories.size()));
  }
  return command;
}

// One step the child takes on a standard descriptor `fd`: take `source`, open `path`, or close.
struct StreamStep {
  int fd = 0;
  enum { Duplicate, Open, Close } action = Duplicate;
  int source = -1;
  const char* path = nullptr;
  int flags = 0;
};
using StreamSteps = std::vector<StreamStep>;

// A child that needs what posix_spawn cannot give (tracing, signals left ignored), between fork
// and exec: only async-signal-safe calls.
[[noreturn]] void becomeProgram(const Launch& launch, const StreamSteps& steps, const char* path,
                                char* const* argv, char* const* envp) {
  if (launch.terminal >= 0) setsid();  // the terminal opened below becomes the controlling one
  for (const StreamStep& step : steps) {
    // dup2 gives a copy without close-on-exec, so the stream survives the exec while the pipe's
    // own descriptor does not. Status 126 tells a stream that could not be set up from 127, a
    // failed exec.
    if (step.action == StreamStep::Duplicate && dup2(step.source, step.fd) < 0) _exit(126);
    if (step.action == StreamStep::Close) close(step.fd);
    if (step.action == StreamStep::Open) {
      const int opened = open(step.path, step.flags, 0600);
      // open takes the lowest free number, which can be step.fd itself when that stream was
      // closed; then there is nothing to copy, and closing it would lose the stream.
      if (opened < 0 || (opened != step.fd && dup2(opened, step.fd) < 0)) _exit(126);
      if (opened != step.fd) close(opened);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  // The signal mask and ignored signals outlive an exec, so both are reset here. The launch's
  // ignored signals come after the defaults, or the loop would undo them.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  for (const int sig : launch.ignoredSignals) signal(sig, SIG_IGN);
  if (launch.traced) ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
  execve(path, argv, envp);
  _exit(127);
}

// posix_spawn makes the child without copying the parent's memory, which keeps a start cheap from
// a large (sanitized) parent. In a new session the first terminal opened becomes the session's
// controlling terminal.
pid_t spawnProgram(const StreamSteps& steps, bool newSession, const char* path, char* const* argv,
                   char* const* envp) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (const StreamStep& step : steps) {
    if (step.action == StreamStep::Duplicate)
      posix_spawn_file_actions_adddup2(&actions, step.source, step.fd);
    if (step.action == StreamStep::Close) posix_spawn_file_actions_addclose(&actions, step.fd);
    if (step.action == StreamStep::Open)
      posix_spawn_file_actions_addopen(&actions, step.fd, step.path, step.flags, 0600);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (newSession) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);
  pid_t pid = -1;
  // With glibc a failed stream step or exec is reported here too, so the program counts as not
  // started, where the fork path has a started child that exits with 126 or 127.
  if (posix_spawn(&pid, path, &actions, &attributes, argv, envp) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return pid;
}

std::vector<char*> pointersTo(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// SIGKILL, number 9, gives 137, as a shell reports it. A status that tells of a stop gives -1.
int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

StartedProgram::StartedProgram(const Launch& launch) {
  if (launch.command.empty()) return;
  const StreamSetup setups[3] = {launch.stdinSetup, launch.stdoutSetup, launch.stderrSetup};
  const std::string* paths[3] = {&launch.stdinPath, &launch.stdoutPath, &launch.stderrPath};
  int toChild[2] = {-1, -1};
  int fromChild[2] = {-1, -1};
  int inputFile = -1;
  bool ready = true;
  if (launch.stdinSetup == StreamSetup::Pipe) ready = ready && pipe2(toChild, O_CLOEXEC) == 0;
  if (launch.stdoutSetup == StreamSetup::Pipe || launch.stdoutSetup == StreamSetup::BrokenPipe)
    ready = ready && pipe2(fromChild, O_CLOEXEC) == 0;
  if (launch.stdinSetup == StreamSetup::InputFile) {
    inputFile = memfd_create("input", MFD_CLOEXEC);
    // The child's copy shares this file's offset, so without the seek back to 0 it would start at
    // the end and read nothing.
    ready = ready && inputFile >= 0 && writeAll(inputFile, launch.input) &&
            lseek(inputFile, 0, SEEK_SET) == 0;
  }
  // Standard error goes to a file in memory, read once the child has ended: no second pipe to
  // keep drained.
  if (launch.stderrSetup == StreamSetup::Pipe) {
    errors_ = memfd_create("errors", MFD_CLOEXEC);
    ready = ready && errors_ >= 0;
  }
  // The terminal is opened by name onto the first descriptor that takes it; the others copy it.
  std::string terminalPath;
  int terminalFd = -1;
  if (launch.terminal >= 0) {
    char name[256];
    ready = ready && ttyname_r(launch.terminal, name, sizeof name) == 0;
    terminalPath = name;
  }

  StreamSteps steps;
  for (int fd = 0; fd < 3; ++fd) {
    const int direction = fd == 0 ? O_RDONLY : O_WRONLY;
    switch (setups[fd]) {
      case StreamSetup::Pipe:
        steps.push_back({fd, StreamStep::Duplicate,
                         fd == 0   ? toChild[0]
                         : fd == 1 ? fromChild[1]
                                   : errors_});
        break;
      case StreamSetup::BrokenPipe:
        steps.push_back({fd, StreamStep::Duplicate, fromChild[1]});
        break;
      case StreamSetup::InputFile: steps.push_back({fd, StreamStep::Duplicate, inputFile}); break;
      case StreamSetup::Terminal:
        if (terminalFd < 0) {
          terminalFd = fd;
          // At the front, no other file opened by a step can become the controlling terminal
          // first, and the copies come after it. With stdin a File and the rest Terminal, the
          // steps are: open the terminal on 1, open the file on 0, copy 1 to 2.
          steps.insert(steps.begin(), {fd, StreamStep::Open, -1, terminalPath.c_str(), O_RDWR});
        } else {
          steps.push_back({fd, StreamStep::Duplicate, terminalFd});
        }
        break;
      case StreamSetup::File:
        steps.push_back({fd, StreamStep::Open, -1, paths[fd]->c_str(),
                         fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC});
        break;
      case StreamSetup::DevNull:
        steps.push_back({fd, StreamStep::Open, -1, "/dev/null", direction});
        break;
      case StreamSetup::DevFull:
        steps.push_back({fd, StreamStep::Open, -1, "/dev/full", direction});
        break;
      case StreamSetup::Directory:
        steps.push_back({fd, StreamStep::Open, -1, "/", O_RDONLY | O_DIRECTORY});
        break;
      case StreamSetup::Closed: steps.push_back({fd, StreamStep::Close}); break;
      case StreamSetup::Inherit: break;
    }
  }
  if (launch.stdoutSetup == StreamSetup::BrokenPipe && fromChild[0] >= 0) {
    close(fromChild[0]);
    fromChild[0] = -1;
  }

  std::vector<std::string> words = launch.command;
  std::vector<std::string> entries = environmentOf(launch);
  const std::string path = pathOf(words[0]);
  const std::vector<char*> argv = pointersTo(words);
  const std::vector<char*> envp = pointersTo(entries);
  if (ready && (launch.traced || !launch.ignoredSignals.empty())) {
    pid_ = fork();
    if (pid_ == 0) becomeProgram(launch, steps, path.c_str(), argv.data(), envp.data());
  } else if (ready) {
    pid_ = spawnProgram(steps, launch.terminal >= 0, path.c_str(), argv.data(), envp.data());
  }
  // The child is not reaped yet, so its pid still names it. Where the kernel lacks this call the
  // result is -1, and runProgram has to look for the end by itself.
  if (pid_ > 0) exitWatch_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));

  // The parent must drop the child's ends: while it held a writing end of stdout, reading would
  // never reach the end of file.
  for (int fd : {toChild[0], fromChild[1], inputFile})
    if (fd >= 0) close(fd);
  input_ = toChild[1];
  output_ = fromChild[0];
  if (pid_ <= 0) {
    pid_ = -1;
    closeInput();
    closeOutput();
  }
}

StartedProgram::~StartedProgram() {
  if (started() && !ended_) {
    kill(SIGKILL);
    // A traced child may report a stop before its end, so this waits until the end is recorded or
    // waitpid has nothing to give.
    while (!ended_ && wait(0)) {
    }
  }
  closeInput();
  closeOutput();
  if (errors_ >= 0) close(errors_);
  if (exitWatch_ >= 0) close(exitWatch_);
}

void StartedProgram::closeInput() {
  if (input_ >= 0) close(input_);
  input_ = -1;
}

void StartedProgram::closeOutput() {
  if (output_ >= 0) close(output_);
  output_ = -1;
}

std::optional<int> StartedProgram::wait(int options) {
  // After the reaping the pid may belong to another process, so it is neither waited for nor, in
  // kill, signalled.
  if (!started() || ended_) return std::nullopt;
  int status = 0;
  pid_t done = -1;
  do {
    done = waitpid(pid_, &status, options);
  } while (done < 0 && errno == EINTR);
  if (done != pid_) return std::nullopt;
  if (WIFEXITED(status) || WIFSIGNALED(status)) {
    ended_ = true;
    waitStatus_ = status;
  }
  return status;
}

void StartedProgram::kill(int signal) {
  if (started() && !ended_) ::kill(pid_, signal);
}

ProgramRun runProgram(const Launch& launch) {
  ProgramRun run;
  // A child that stops reading early must not end the test with SIGPIPE.
  signal(SIGPIPE, SIG_IGN);
  StartedProgram program(launch);
  if (!program.started()) return run;
  run.started = true;
  const bool forEver = launch.deadline == std::chrono::milliseconds::max();
  const auto deadline = forEver ? Clock::time_point::max() : Clock::now() + launch.deadline;
  std::string_view pending = launch.input;
  // poll promises room for only some bytes. A blocking write of a long input could hang here while
  // the child hangs on a full output pipe that nobody drains.
  if (program.input() >= 0) fcntl(program.input(), F_SETFL, O_NONBLOCK);
  for (;;) {
    if (pending.empty() || program.ended()) program.closeInput();
    if (!program.ended()) program.wait(WNOHANG);
    // The child's end alone is not enough: the pipe can still hold output, so the loop goes on
    // until that has been read to its end.
    if (program.ended() && program.output() < 0) break;
    const auto now = Clock::now();
    if (now >= deadline) {
      run.timedOut = true;
      break;
    }
    pollfd streams[3];
    nfds_t count = 0;
    if (program.input() >= 0) streams[count++] = {program.input(), POLLOUT, 0};
    if (program.output() >= 0) streams[count++] = {program.output(), POLLIN, 0};
    // Left out once the child is reaped: it would stay readable and make poll return without
    // waiting.
    if (program.exitWatch() >= 0 && !program.ended())
      streams[count++] = {program.exitWatch(), POLLIN, 0};
    // Without a descriptor that tells of the end, the loop looks for it every millisecond.
    const bool watched = program.exitWatch() >= 0 || program.output() >= 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // 20000 ms left gives a wait of 100, or 1 when unwatched. Taking the minimum as long long
    // keeps an endless deadline from overflowing int.
    const int wait = static_cast<int>(std::min<long long>(left.count(), watched ? 100 : 1));
    if (poll(streams, count, wait) <= 0) continue;
    for (nfds_t i = 0; i < count; ++i) {
      if (streams[i].revents == 0 || streams[i].fd == program.exitWatch()) continue;
      if (streams[i].fd == program.input()) {
        const ssize_t written = write(program.input(), pending.data(), pending.size());
        if (written > 0)
          pending.remove_prefix(static_cast<std::size_t>(written));
        else if (errno != EAGAIN && errno != EINTR)
          pending = {};
        continue;
      }
      char buffer[65536];
      const ssize_t got = read(program.output(), buffer, sizeof buffer);
      if (got > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
      else if (got == 0 || (errno != EAGAIN && errno != EINTR))
        program.closeOutput();
    }
  }
  if (run.timedOut) {
    // When the child has already ended and only its output stayed open, both calls do nothing and
    // its own status is kept.
    program.kill(SIGKILL);
    program.wait(0);
  }
  if (program.errors() >= 0) {
    // The child wrote through the same offset, which now stands after its last byte.
    lseek(program.errors(), 0, SEEK_SET);
    readAll(program.errors(), run.errors);
  }
  run.status = statusOf(program.waitStatus());
  return run;
}

}  // namespace tarvelo::testing
