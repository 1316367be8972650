// The tty's modes for the run and the signals around them: raw input, so that Ctrl+C, Ctrl+S,
// Ctrl+Q, Ctrl+Z and Ctrl+V arrive as keys, and no output processing, so that the bytes written
// are the bytes shown. What the program changes is put back on every way out. The handlers only
// note a signal for the terminal to answer at its next frame or key wait (a stop, a continue, a
// resize), except for the signals that end the process: those restore the terminal themselves,
// async-signal-safely, then let the signal take its default course.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tarvelo {

class TerminalModes {
 public:
  // modesFd: the tty whose modes are switched (-1 or not a tty: none); drawFd: where the restore
  // bytes go (-1: nowhere).
  TerminalModes(int modesFd, int drawFd);
  ~TerminalModes() { leave(); }
  TerminalModes(const TerminalModes&) = delete;
  TerminalModes& operator=(const TerminalModes&) = delete;

  // The tty's modes as found, or nothing when it is not a tty.
  const std::optional<termios>& found() const { return found_; }

  // Raw mode and the handlers; `restoreBytes` (at most kLongestRestore) are written on every
  // way out. Only one TerminalModes of a process can be entered at a time.
  void enter(std::string_view restoreBytes);
  // Other restore bytes for an entered TerminalModes, with the signals that write them held.
  void replaceRestoreBytes(std::string_view restoreBytes);
  // Writes the restore bytes, then `lastBytes`, puts the modes found back and reinstates the
  // previous signal dispositions. Does nothing when not entered; safe to call more than once.
  void leave(std::string_view lastBytes = {});

  // What the signals asked for since the last call.
  struct Requests {
    bool stop = false;       // SIGTSTP from outside (Ctrl+Z itself is a key)
    bool continued = false;  // SIGCONT: what the terminal shows is unknown
    bool resized = false;    // SIGWINCH
  };
  Requests takeRequests();
  // Gives the shell its terminal as found and stops the process; returns once it is continued.
  void stopForShell();
  // After a continue: raw mode again when the process is in the foreground.
  void reenter();
  // The signals that make a request: held between the check for requests and a wait, which
  // lets them in again atomically (ppoll).
  static sigset_t requestSignals();
  // Whether the tty `fd` echoes what is typed (its own line mode); false when it is not a tty.
  static bool echoesInput(int fd);

  static constexpr std::size_t kLongestRestore = 64;

 private:
  static void onEndingSignal(int sig);
  static void onStopSignal(int sig);
  static void onContinueSignal(int sig);
  static void onResizeSignal(int sig);
  void install(std::size_t slot, int sig, void (*handler)(int));
  void putTerminalBack() const;
  void setModes(const termios& modes) const;

  struct SavedAction {
    int signal = 0;
    struct sigaction action {};
    bool installed = false;
  };

  int modesFd_;
  int drawFd_;
  std::optional<termios> found_;
  termios programModes_{};
  std::array<char, kLongestRestore> restoreBytes_{};
  std::size_t restoreSize_ = 0;
  std::array<SavedAction, 11> savedActions_{};
  // Set by the handlers.
  volatile sig_atomic_t stopRequested_ = 0;
  volatile sig_atomic_t continued_ = 0;
  volatile sig_atomic_t resized_ = 0;
};

// The raw modes made from the modes found.
termios rawModes(termios found);

}  // namespace tarvelo
