#include "support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/pipes.h"

namespace tarvelo::screen_test {
namespace {

std::vector<std::string> environmentFor(const PtyOptions& options) {
  std::map<std::string, std::string> variables;
  for (const char* inherited : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(inherited)) variables[inherited] = value;
  }
  variables["TERM"] = "xterm-256color";
  variables["LANG"] = "C.UTF-8";
  for (const auto& [name, value] : options.environment) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

// The system call the process is blocked in and its arguments, from /proc/<pid>/syscall; empty
// when it runs or the file cannot be read.
std::vector<unsigned long long> blockedSystemCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::vector<unsigned long long> values;
  std::string word;
  while (file >> word) {
    if (word == "running") return {};
    values.push_back(std::stoull(word, nullptr, 0));
  }
  return values;
}

}  // namespace

PtySession::PtySession(std::vector<std::string> argv, PtyOptions options)
    : emulator_(options.rows, options.columns, options.utf8Emulator),
      cursorColourAnswer_(options.cursorColourAnswer) {
  if (!options.backgroundColourErase) emulator_.withoutBackgroundColourErase();
  winsize size{};
  if (!options.sizeUnknown) {
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
  }
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &modesAtStart_);
  emulator_.setReplySink([this](std::string_view bytes) { type(bytes); });
  testing::Launch launch;
  launch.command = std::move(argv);
  launch.terminal = slave_;
  using testing::StreamSetup;
  launch.stdinSetup = options.stdinPath ? StreamSetup::File : StreamSetup::Terminal;
  launch.stdinPath = options.stdinPath.value_or("");
  launch.stdoutSetup = options.stdoutPath ? StreamSetup::File : StreamSetup::Terminal;
  launch.stdoutPath = options.stdoutPath.value_or("");
  launch.stderrSetup = StreamSetup::Terminal;
  launch.inheritOnly.emplace();
  launch.environment = environmentFor(options);
  program_ = std::make_unique<testing::StartedProgram>(launch);
  if (!program_->started()) throw std::runtime_error("fork failed");
}

PtySession::~PtySession() {
  program_.reset();  // kills a program still running
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

void PtySession::type(std::string_view bytes) {
  lastActivity_ = Clock::now();
  testing::writeAll(master_, bytes);
}

void PtySession::sendSignal(int signal) {
  lastActivity_ = Clock::now();
  program_->kill(signal);
  if (signal == SIGCONT) stopSignal_ = 0;
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  emulator_.resize(rows, columns);
  lastActivity_ = Clock::now();
  ioctl(master_, TIOCSWINSZ, &size);
}

std::size_t PtySession::pump(std::chrono::milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  const int result = poll(&ready, 1, static_cast<int>(wait.count()));
  if (result <= 0 || (ready.revents & POLLIN) == 0) return 0;
  char buffer[65536];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) return 0;
  const std::string_view bytes(buffer, static_cast<std::size_t>(got));
  output_.append(bytes);
  // Before libvterm answers the device attributes asked next, as a terminal answers in order.
  if (cursorColourAnswer_ && bytes.find("\x1b]12;?\a") != std::string_view::npos)
    type("\x1b]12;" + *cursorColourAnswer_ + "\x1b\\");
  emulator_.feed(bytes);
  lastActivity_ = Clock::now();
  return bytes.size();
}

// The key waits of the program: ppoll with no time limit (the terminal's), poll with none, or a
// blocking read (the terminal's own line mode). A timed wait (the lone Esc's) or a sleep (the
// any-key pause) ends by itself, so it is not final.
bool PtySession::waitsForKey() const {
  if (program_->ended() || stopped()) return false;
  int unread = 0;
  if (ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) return false;
  const std::vector<unsigned long long> call = blockedSystemCall(program_->pid());
  if (call.size() < 4) return false;
  switch (call[0]) {
    case SYS_ppoll: return call[3] == 0;
#ifdef SYS_poll
    case SYS_poll: return static_cast<int>(call[3]) < 0;
#endif
    case SYS_read: return true;
    default: return false;
  }
}

bool PtySession::idleForGood() {
  if (Clock::now() - lastActivity_ < kQuietBeforeGivingUp || !waitsForKey()) return false;
  // Whatever it wrote before it began to wait is on the screen now.
  catchUp();
  gaveUpIdle_ = true;
  return true;
}

void PtySession::reap() {
  const std::optional<int> status = program_->wait(WNOHANG | WUNTRACED | WCONTINUED);
  if (status && WIFSTOPPED(*status)) stopSignal_ = WSTOPSIG(*status);
  if (status && WIFCONTINUED(*status)) stopSignal_ = 0;
}

bool PtySession::catchUp(std::chrono::milliseconds deadline) {
  static constexpr std::string_view kMarker = "\x1b_tarvelo-harness-caught-up\x1b\\";
  const ssize_t written = write(slave_, kMarker.data(), kMarker.size());
  if (written != static_cast<ssize_t>(kMarker.size())) return false;
  std::string tail;
  const auto end = Clock::now() + deadline;
  while (Clock::now() < end) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    tail.append(buffer, static_cast<std::size_t>(got));
    if (const auto at = tail.find(kMarker); at != std::string::npos) {
      tail.erase(at, kMarker.size());
      output_ += tail;
      emulator_.feed(tail);
      return true;
    }
  }
  output_ += tail;
  emulator_.feed(tail);
  return false;
}

bool PtySession::waitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  gaveUpIdle_ = false;
  for (;;) {
    if (condition()) return true;
    if (program_->ended() || stopped() || Clock::now() >= end) return false;
    if (pump(std::chrono::milliseconds(10)) == 0) {
      reap();
      if (program_->ended()) {
        catchUp();
        return condition();
      }
      if (idleForGood()) return condition();
    }
  }
}

bool PtySession::waitForText(std::string_view utf8Text, std::chrono::milliseconds deadline) {
  return waitUntil([&] { return emulator_.contains(utf8Text); }, deadline);
}

// A frame that hid the cursor shows it again at its end. A short frame (an echoed key) leaves a
// shown cursor alone: then new output with the cursor shown, and a pause after it, marks the end.
bool PtySession::waitForCursorShown(std::chrono::milliseconds deadline) {
  constexpr auto kFramePause = std::chrono::milliseconds(60);
  std::size_t sizeAtLastLook = output_.size();
  auto lastOutput = Clock::now();
  const bool shown = waitUntil(
      [&] {
        if (emulator_.cursorShows() > cursorShowsSeen_ && emulator_.cursor().visible) return true;
        if (output_.size() != sizeAtLastLook) {
          sizeAtLastLook = output_.size();
          lastOutput = Clock::now();
        }
        return emulator_.cursor().visible && output_.size() > outputSeen_ &&
               Clock::now() - lastOutput >= kFramePause;
      },
      deadline);
  cursorShowsSeen_ = emulator_.cursorShows();
  outputSeen_ = output_.size();
  return shown;
}

bool PtySession::waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  auto lastOutput = Clock::now();
  while (Clock::now() < end) {
    if (pump(std::chrono::milliseconds(10)) > 0) {
      lastOutput = Clock::now();
      continue;
    }
    // A program that has ended or stopped is not waiting quietly for a key.
    reap();
    if (program_->ended()) {
      catchUp();
      return false;
    }
    if (stopped()) return false;
    if (Clock::now() - lastOutput >= quiet) return true;
  }
  return false;
}

bool PtySession::waitForExit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  gaveUpIdle_ = false;
  while (!program_->ended() && !stopped() && Clock::now() < end) {
    if (pump(std::chrono::milliseconds(10)) == 0) {
      reap();
      if (!program_->ended() && idleForGood()) return false;
    }
  }
  if (!program_->ended()) return false;
  catchUp();
  return true;
}

std::size_t PtySession::readUntilSettled(std::chrono::milliseconds settle,
                                         std::chrono::milliseconds patience) {
  std::size_t got = 0;
  while (const std::size_t bytes = pump(got > 0 ? settle : patience)) got += bytes;
  return got;
}

bool PtySession::typeUntilExit(std::string_view bytes, std::chrono::milliseconds interval,
                               std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!program_->ended() && !stopped() && Clock::now() < end) {
    type(bytes);
    waitForExit(interval);
  }
  return program_->ended();
}

int PtySession::exitStatus() const {
  const int status = program_->waitStatus();
  return program_->ended() && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int PtySession::terminatingSignal() const {
  const int status = program_->waitStatus();
  return program_->ended() && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

std::string PtySession::transcript() const {
  std::string state = "    the program ";
  if (!program_->ended()) {
    state += stopped() ? "is stopped by signal " + std::to_string(stopSignal_) + " (" +
                             strsignal(stopSignal_) + ")"
             : gaveUpIdle_ ? "waits for a key, and nothing came for " +
                                 std::to_string(kQuietBeforeGivingUp.count()) + " ms"
                           : "runs";
  } else if (terminatingSignal() != 0) {
    state += "was ended by signal " + std::to_string(terminatingSignal()) + " (" +
             strsignal(terminatingSignal()) + ")";
  } else {
    state += "exited with status " + std::to_string(exitStatus());
  }
  return emulator_.transcript() + state + "\n";
}

pid_t PtySession::foregroundProcessGroup() const {
  pid_t group = -1;
  return ioctl(master_, TIOCGPGRP, &group) == 0 ? group : -1;
}

termios PtySession::modesNow() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

std::string termiosDifferences(const termios& before, const termios& after) {
  std::string differences;
  auto compare = [&](const char* name, unsigned long a, unsigned long b) {
    if (a == b) return;
    std::ostringstream line;
    line << name << ": " << std::hex << a << " -> " << b << "\n";
    differences += line.str();
  };
  compare("c_iflag", before.c_iflag, after.c_iflag);
  compare("c_oflag", before.c_oflag, after.c_oflag);
  compare("c_cflag", before.c_cflag, after.c_cflag);
  compare("c_lflag", before.c_lflag, after.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    compare(("c_cc[" + std::to_string(i) + "]").c_str(), before.c_cc[i], after.c_cc[i]);
  }
  compare("ispeed", cfgetispeed(&before), cfgetispeed(&after));
  compare("ospeed", cfgetospeed(&before), cfgetospeed(&after));
  return differences;
}

}  // namespace tarvelo::screen_test
