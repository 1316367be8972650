#include "tty/terminal_modes.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <string>

#include "tty/fd_io.h"

namespace tarvelo {
namespace {

// The entered modes, for the handlers; set before they are installed, cleared after they are
// taken away.
std::atomic<TerminalModes*> enteredModes{nullptr};
static_assert(std::atomic<TerminalModes*>::is_always_lock_free, "used by signal handlers");

// Signals that end the process: the terminal is restored, then the signal's default action runs.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT,
                                  SIGABRT, SIGSEGV, SIGBUS, SIGILL};
constexpr int kRequestSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
// Faults happen again at the faulting instruction once the handler returns.
bool isFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL; }

}  // namespace

termios rawModes(termios found) {
  termios raw = found;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

TerminalModes::TerminalModes(int modesFd, int drawFd) : modesFd_(modesFd), drawFd_(drawFd) {
  termios modes{};
  if (modesFd >= 0 && tcgetattr(modesFd, &modes) == 0) {
    found_ = modes;
    programModes_ = rawModes(modes);
  }
}

sigset_t TerminalModes::requestSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int sig : kRequestSignals) sigaddset(&signals, sig);
  return signals;
}

bool TerminalModes::echoesInput(int fd) {
  termios modes{};
  return tcgetattr(fd, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

// tcsetattr from a background process group would stop us with SIGTTOU. Async-signal-safe.
void TerminalModes::setModes(const termios& modes) const {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &previous);
  while (tcsetattr(modesFd_, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Async-signal-safe: write, tcsetattr and sigprocmask only. A terminal that cannot take the
// bytes now is not waited for.
void TerminalModes::putTerminalBack() const {
  if (drawFd_ >= 0) {
    fd_io::writeAll(drawFd_, {restoreBytes_.data(), restoreSize_}, fd_io::WhenNotReady::GiveUp);
  }
  if (found_) setModes(*found_);
}

void TerminalModes::onEndingSignal(int sig) {
  const int savedErrno = errno;
  TerminalModes* modes = enteredModes.load();
  if (modes != nullptr) modes->putTerminalBack();
  if (!isFault(sig)) {
    signal(sig, SIG_DFL);
    raise(sig);  // delivered with the default action once this handler returns
  } else if (modes != nullptr) {
    // The previous action (a sanitizer's report, or the default core dump) takes the fault.
    for (const SavedAction& saved : modes->savedActions_) {
      if (saved.installed && saved.signal == sig) sigaction(sig, &saved.action, nullptr);
    }
  }
  errno = savedErrno;
}

void TerminalModes::onStopSignal(int) {
  if (TerminalModes* modes = enteredModes.load()) modes->stopRequested_ = 1;
}

void TerminalModes::onContinueSignal(int) {
  if (TerminalModes* modes = enteredModes.load()) modes->continued_ = 1;
}

void TerminalModes::onResizeSignal(int) {
  if (TerminalModes* modes = enteredModes.load()) modes->resized_ = 1;
}

void TerminalModes::install(std::size_t slot, int sig, void (*handler)(int)) {
  SavedAction& saved = savedActions_[slot];
  saved = SavedAction{sig, {}, false};
  if (sigaction(sig, nullptr, &saved.action) != 0) return;
  // A signal ignored when the program started (nohup, background jobs) stays ignored.
  if (saved.action.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (const int blocked : kEndingSignals) sigaddset(&action.sa_mask, blocked);
  // A request is answered at the next frame or key wait; the key wait's ppoll returns for it
  // anyway, and no other system call need fail for it.
  action.sa_flags = handler == onEndingSignal ? 0 : SA_RESTART;
  saved.installed = sigaction(sig, &action, nullptr) == 0;
}

void TerminalModes::replaceRestoreBytes(std::string_view restoreBytes) {
  if (enteredModes.load() != this) return;
  sigset_t held;
  sigemptyset(&held);
  for (const int sig : kEndingSignals) sigaddset(&held, sig);
  sigaddset(&held, SIGTSTP);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &held, &previous);
  restoreSize_ = std::min(restoreBytes.size(), restoreBytes_.size());
  std::copy_n(restoreBytes.begin(), restoreSize_, restoreBytes_.begin());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void TerminalModes::enter(std::string_view restoreBytes) {
  TerminalModes* none = nullptr;
  if (!enteredModes.compare_exchange_strong(none, this)) return;
  restoreSize_ = std::min(restoreBytes.size(), restoreBytes_.size());
  std::copy_n(restoreBytes.begin(), restoreSize_, restoreBytes_.begin());
  stopRequested_ = 0;
  continued_ = 0;
  resized_ = 0;
  std::size_t slot = 0;
  for (const int sig : kEndingSignals) install(slot++, sig, onEndingSignal);
  install(slot++, SIGTSTP, onStopSignal);
  install(slot++, SIGCONT, onContinueSignal);
  install(slot++, SIGWINCH, onResizeSignal);
  static_assert(std::size(kEndingSignals) + std::size(kRequestSignals) ==
                std::tuple_size_v<decltype(savedActions_)>);
  // The first frame turns auto-wrap and the cursor off before it draws anything.
  if (found_) setModes(programModes_);
}

void TerminalModes::leave(std::string_view lastBytes) {
  if (enteredModes.load() != this) return;
  if (drawFd_ >= 0) {
    // In one write where they fit, without taking memory: running out of it may be why we leave.
    std::array<char, 2 * kLongestRestore> bytes;
    if (restoreSize_ + lastBytes.size() <= bytes.size()) {
      std::copy_n(restoreBytes_.begin(), restoreSize_, bytes.begin());
      std::copy(lastBytes.begin(), lastBytes.end(), bytes.begin() + restoreSize_);
      fd_io::writeAll(drawFd_, {bytes.data(), restoreSize_ + lastBytes.size()});
    } else {
      fd_io::writeAll(drawFd_, {restoreBytes_.data(), restoreSize_});
      fd_io::writeAll(drawFd_, lastBytes);
    }
  }
  if (found_) setModes(*found_);
  for (SavedAction& saved : savedActions_) {
    if (saved.installed) sigaction(saved.signal, &saved.action, nullptr);
    saved.installed = false;
  }
  enteredModes.store(nullptr);
}

TerminalModes::Requests TerminalModes::takeRequests() {
  Requests requests{stopRequested_ != 0, continued_ != 0, resized_ != 0};
  if (requests.stop) stopRequested_ = 0;
  if (requests.continued) continued_ = 0;
  if (requests.resized) resized_ = 0;
  return requests;
}

void TerminalModes::stopForShell() {
  if (enteredModes.load() != this) return;
  putTerminalBack();
  raise(SIGSTOP);  // returns once the process is continued
  continued_ = 1;  // whether or not SIGCONT's handler has run yet
}

void TerminalModes::reenter() {
  if (enteredModes.load() != this || !found_) return;
  if (tcgetpgrp(modesFd_) == getpgrp()) setModes(programModes_);
}

}  // namespace tarvelo
