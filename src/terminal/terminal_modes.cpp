#include "terminal/terminal_modes.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

#include "terminal/escape_sequences.h"

namespace tarvelo::terminal_modes {
namespace {

// Shared with the signal handlers; set before the handlers are installed.
int modesFd = -1;
int drawFd = -1;
termios savedModes{};
termios programModes{};
volatile sig_atomic_t entered = 0;
volatile sig_atomic_t redrawRequested = 0;

// Signals that end the process: the terminal is restored, then the signal's default action runs.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGINT, SIGQUIT,
                                  SIGABRT, SIGSEGV, SIGBUS, SIGILL};
// Faults happen again at the faulting instruction once the handler returns.
bool isFault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGILL; }

struct SavedAction {
  int signal;
  struct sigaction action;
  bool installed;
};
SavedAction savedActions[std::size(kEndingSignals) + 3];

void writeFully(int fd, const char* bytes, std::size_t size) {
  while (fd >= 0 && size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

// tcsetattr from a background process group would stop us with SIGTTOU.
void setModes(const termios& modes) {
  sigset_t block, previous;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &previous);
  while (tcsetattr(modesFd, TCSADRAIN, &modes) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Async-signal-safe: write, tcsetattr, sigprocmask only.
void putTerminalBack() {
  const std::string_view bytes = escape::kRestore;
  writeFully(drawFd, bytes.data(), bytes.size());
  if (modesFd >= 0) setModes(savedModes);
}

void reinstatePreviousAction(int sig) {
  for (const SavedAction& saved : savedActions) {
    if (saved.installed && saved.signal == sig) sigaction(sig, &saved.action, nullptr);
  }
}

void onEndingSignal(int sig) {
  const int savedErrno = errno;
  if (entered != 0) putTerminalBack();
  if (isFault(sig)) {
    reinstatePreviousAction(sig);  // e.g. a sanitizer's report, or the default core dump
  } else {
    signal(sig, SIG_DFL);
    raise(sig);  // delivered with the default action as soon as this handler returns
  }
  errno = savedErrno;
}

bool inForeground() { return modesFd >= 0 && tcgetpgrp(modesFd) == getpgrp(); }

// Stop requested from outside (Ctrl+Z is a key): the shell gets its terminal back as it was.
void onStopSignal(int) {
  const int savedErrno = errno;
  if (entered != 0) putTerminalBack();
  kill(getpid(), SIGSTOP);
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  if (entered != 0 && inForeground()) {
    setModes(programModes);
    const std::string_view bytes = escape::kProgramMode;
    writeFully(drawFd, bytes.data(), bytes.size());
  }
  redrawRequested = 1;
  errno = savedErrno;
}

void onResize(int) { redrawRequested = 1; }

void install(std::size_t slot, int sig, void (*handler)(int)) {
  SavedAction& saved = savedActions[slot];
  saved = SavedAction{sig, {}, false};
  if (sigaction(sig, nullptr, &saved.action) != 0) return;
  // A signal ignored when the program started (nohup, background jobs) stays ignored.
  if (saved.action.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int blocked : kEndingSignals) sigaddset(&action.sa_mask, blocked);
  action.sa_flags = sig == SIGWINCH || sig == SIGCONT ? SA_RESTART : 0;
  saved.installed = sigaction(sig, &action, nullptr) == 0;
}

}  // namespace

std::optional<termios> currentModes(int fd) {
  termios modes{};
  if (fd < 0 || tcgetattr(fd, &modes) != 0) return std::nullopt;
  return modes;
}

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

void enter(int terminalFd, int screenFd) {
  if (entered != 0) return;
  drawFd = screenFd;
  if (auto found = currentModes(terminalFd)) {
    modesFd = terminalFd;
    savedModes = *found;
    programModes = rawModes(*found);
  }
  std::size_t slot = 0;
  for (int sig : kEndingSignals) install(slot++, sig, onEndingSignal);
  install(slot++, SIGTSTP, onStopSignal);
  install(slot++, SIGCONT, onContinue);
  install(slot++, SIGWINCH, onResize);
  entered = 1;
  // The renderer's first frame turns auto-wrap and the cursor off before it draws anything.
  if (modesFd >= 0) setModes(programModes);
}

void leave() {
  if (entered == 0) return;
  putTerminalBack();
  entered = 0;
  for (SavedAction& saved : savedActions) {
    if (saved.installed) sigaction(saved.signal, &saved.action, nullptr);
    saved.installed = false;
  }
}

bool takeRedrawRequest() {
  if (redrawRequested == 0) return false;
  redrawRequested = 0;
  return true;
}

}  // namespace tarvelo::terminal_modes
