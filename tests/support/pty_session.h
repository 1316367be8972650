// A program in a pseudo-terminal of a given size, for the screen tests and the benchmarks: its
// output goes into libvterm (support/emulator.h), and the caller reads the emulator's cells back
// -- characters as Unicode, colours as CGA colour numbers, blink -- types keys, waits for texts,
// and reads the exit status and the terminal's modes before and after.
//
//   PtySession session({TARVELO_BINARY});
//   ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
//   session.type("\r");
//   EXPECT_EQ(session.screen().cell(3, 5).character, U'Y');
//   EXPECT_EQ(session.screen().cell(3, 5).foreground, 14);  // yellow
//
// Waits have a generous deadline and report success; nothing is asserted about time. A wait that
// cannot succeed any more fails at once: the program has ended or stopped, or it waits for a key
// with every typed byte read and nothing written for a while (see waitsForKey).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/emulator.h"
#include "support/key_names.h"
#include "support/program_launch.h"

namespace tarvelo::screen_test {

// What an xterm sends for the keys, from the key list of the support library (type them with
// PtySession::type). A lone Esc is told from the
// start of a sequence by a short wait: type it on its own and let the program show its next frame
// before typing more.
namespace keys {
inline const std::string Enter = testing::xtermBytes("Enter");
inline const std::string Backspace = testing::xtermBytes("BS");
inline const std::string Tab = testing::xtermBytes("Tab");
inline const std::string Esc = testing::xtermBytes("Esc");
inline const std::string CtrlC = testing::xtermBytes("^C");
inline const std::string CtrlT = testing::xtermBytes("^T");
inline const std::string Up = testing::xtermBytes("Up");
inline const std::string Down = testing::xtermBytes("Down");
inline const std::string Right = testing::xtermBytes("Right");
inline const std::string Left = testing::xtermBytes("Left");
inline const std::string Home = testing::xtermBytes("Home");
inline const std::string End = testing::xtermBytes("End");
inline const std::string Insert = testing::xtermBytes("Ins");
inline const std::string Delete = testing::xtermBytes("Del");
inline const std::string PageUp = testing::xtermBytes("PgUp");
inline const std::string PageDown = testing::xtermBytes("PgDn");
inline const std::string CtrlLeft = testing::xtermBytes("Ctrl+Left");
inline const std::string CtrlRight = testing::xtermBytes("Ctrl+Right");
inline const std::string CtrlHome = testing::xtermBytes("Ctrl+Home");
inline const std::string CtrlEnd = testing::xtermBytes("Ctrl+End");
inline const std::string F1 = testing::xtermBytes("F1");
}  // namespace keys

struct PtyOptions {
  int rows = 25;
  int columns = 80;
  // Variables set (value) or removed (nullopt) on top of the base environment: PATH, the
  // sanitizers' options, TERM=xterm-256color and LANG=C.UTF-8.
  std::map<std::string, std::optional<std::string>> environment;
  // Standard input / output redirected to files instead of the terminal.
  std::optional<std::string> stdinPath;
  std::optional<std::string> stdoutPath;
  bool utf8Emulator = true;
  // The emulator erases and scrolls in with the pen's background (bce), as most terminals do;
  // false: in the default colours.
  bool backgroundColourErase = true;
  // The pty reports no size (0 by 0, as a serial line or a bare container console does), the
  // emulator keeping rows by columns.
  bool sizeUnknown = false;
  // The terminal answers the question for its cursor colour (OSC 12 ; ?) with this one, as
  // kitty, st and xterm do; libvterm answers only the device attributes.
  std::optional<std::string> cursorColourAnswer;
};

// How long the program must have written nothing, after the last key, signal or resize, before a
// wait takes its waiting for a key as final.
inline constexpr std::chrono::milliseconds kQuietBeforeGivingUp{400};

class PtySession {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kDeadline{20000};

  explicit PtySession(std::vector<std::string> argv, PtyOptions options = {});
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Keys as the terminal sends them: "\r" Enter, "\x1b[A" Up, "\x03" Ctrl+C.
  void type(std::string_view bytes);
  void sendSignal(int signal);
  // Changes the terminal's size (and the emulator's); the kernel tells the program with SIGWINCH.
  void resize(int rows, int columns);

  // Each wait reads the program's output until the condition holds (true) or the deadline, the
  // program's exit, its stop or its idle wait for a key comes first (false): a wait that nothing
  // but the test could end fails at once instead of holding the test to its deadline.
  bool waitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds deadline = kDeadline);
  bool waitForText(std::string_view utf8Text, std::chrono::milliseconds deadline = kDeadline);
  // Until the cursor is shown again after the last such wait (or the start), or, for a short
  // frame that leaves a shown cursor alone, new output has come and stopped with the cursor
  // shown: the program has drawn its frame and waits for a key.
  bool waitForCursorShown(std::chrono::milliseconds deadline = kDeadline);
  // Reads everything the program has written so far: a marker written to the terminal now
  // comes out after it. False when the marker did not come back in time.
  bool catchUp(std::chrono::milliseconds deadline = kDeadline);
  // Until no output has come for `quiet`; false when the program has ended or stopped first.
  bool waitQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                 std::chrono::milliseconds deadline = kDeadline);
  // Until the program has ended; its whole output has been read then.
  bool waitForExit(std::chrono::milliseconds deadline = kDeadline);
  // Reads until no output has come for `settle` after some came, or for `patience` when none
  // came, without taking the program's end: the bytes read. For measuring a key's frame.
  std::size_t readUntilSettled(std::chrono::milliseconds settle,
                               std::chrono::milliseconds patience);
  // Types the bytes again every `interval` until the program ends: for a wait that throws away
  // the keys typed before it is ready ("Hit any key" after its pause).
  bool typeUntilExit(std::string_view bytes,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(200),
                     std::chrono::milliseconds deadline = kDeadline);

  bool exited() const { return program_->ended(); }
  // Idle in a wait for a key that has no time limit, with no typed byte left unread: nothing
  // will change on the screen until a key, a signal or a resize comes.
  bool waitsForKey() const;
  // Stopped (SIGSTOP, SIGTSTP...) and not continued since; stopSignal() says by which signal.
  bool stopped() const { return stopSignal_ != 0; }
  int stopSignal() const { return stopSignal_; }
  // The exit status, or -1 when it ended by a signal (then see terminatingSignal) or still runs.
  int exitStatus() const;
  int terminatingSignal() const;
  // The status as waitpid gave it, once the program has ended.
  int waitStatus() const { return program_->waitStatus(); }
  pid_t pid() const { return program_->pid(); }
  // The terminal's foreground process group: the job a shell started, or -1.
  pid_t foregroundProcessGroup() const;

  Emulator& screen() { return emulator_; }
  const Emulator& screen() const { return emulator_; }
  // The screen and the program's state, for failure messages.
  std::string transcript() const;
  // Every byte the program has written to the terminal so far.
  const std::string& output() const { return output_; }

  // The terminal's modes when the program started, and now (after the exit: as it left them).
  const termios& modesAtStart() const { return modesAtStart_; }
  termios modesNow() const;

 private:
  // Reads what has come within `wait`; returns the number of bytes.
  std::size_t pump(std::chrono::milliseconds wait);
  // Takes the program's end, stop or continuation if one has come.
  void reap();
  // After a quiet spell since the last output or action: the program waits for a key for good.
  bool idleForGood();

  Emulator emulator_;
  std::optional<std::string> cursorColourAnswer_;
  int master_ = -1;
  int slave_ = -1;  // held open so that output stays readable after the program ends
  std::unique_ptr<testing::StartedProgram> program_;
  int stopSignal_ = 0;
  int cursorShowsSeen_ = 0;
  Clock::time_point lastActivity_ = Clock::now();  // the last output, key, signal or resize
  bool gaveUpIdle_ = false;     // the last failed wait found the program waiting for a key
  std::size_t outputSeen_ = 0;  // output_.size() at the end of the last waitForCursorShown
  termios modesAtStart_{};
  std::optional<termios> modesAtExit_;
  std::string output_;
};

// Compares termios field by field; the names of the differing fields, empty when equal.
std::string termiosDifferences(const termios& before, const termios& after);

}  // namespace tarvelo::screen_test
