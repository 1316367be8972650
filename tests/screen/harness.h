// Screens as a person sees them: a program runs in a pseudo-terminal of a given size, its output
// goes into libvterm, and tests read the emulator's cells back -- characters as Unicode, colours
// as CGA colour numbers, blink -- type keys, wait for texts, and read the exit status and the
// terminal's modes before and after.
//
//   PtySession session({TARVELO_BINARY});
//   ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
//   session.type("\r");
//   EXPECT_EQ(session.screen().cell(3, 5).character, U'Y');
//   EXPECT_EQ(session.screen().cell(3, 5).foreground, 14);  // yellow
//
// Waits have a generous deadline and report success; nothing is asserted about time.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/screen_rows.h"

struct VTerm;
struct VTermScreen;

namespace tarvelo::screen_test {

// A colour as the terminal holds it, and its CGA colour number (0..15) when it is one of the 16
// colours: an indexed colour of the terminal's 16-colour palette, or one of the exact CGA RGB
// values. kDefaultColour is the terminal's default colour, kOtherColour anything else.
inline constexpr int kDefaultColour = -1;
inline constexpr int kOtherColour = -2;

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ScreenCell {
  char32_t character = U' ';  // an empty cell reads as a blank
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
  bool foregroundIsRgb = false;  // set by SGR 38;2 rather than a palette index
  bool backgroundIsRgb = false;
  Rgb foregroundRgb;  // valid when ...IsRgb
  Rgb backgroundRgb;
};

struct CursorState {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = true;
  bool blinking = true;
  enum class Shape { Block, Underline, Bar } shape = Shape::Block;
};

// What an xterm sends for the keys (type them with PtySession::type). A lone Esc is told from the
// start of a sequence by a short wait: type it on its own and let the program show its next frame
// before typing more.
namespace keys {
inline constexpr std::string_view Enter = "\r";
inline constexpr std::string_view Backspace = "\x7f";
inline constexpr std::string_view Tab = "\t";
inline constexpr std::string_view Esc = "\x1b";
inline constexpr std::string_view CtrlC = "\x03";
inline constexpr std::string_view CtrlT = "\x14";
inline constexpr std::string_view Up = "\x1b[A";
inline constexpr std::string_view Down = "\x1b[B";
inline constexpr std::string_view Right = "\x1b[C";
inline constexpr std::string_view Left = "\x1b[D";
inline constexpr std::string_view Home = "\x1b[H";
inline constexpr std::string_view End = "\x1b[F";
inline constexpr std::string_view Insert = "\x1b[2~";
inline constexpr std::string_view Delete = "\x1b[3~";
inline constexpr std::string_view PageUp = "\x1b[5~";
inline constexpr std::string_view PageDown = "\x1b[6~";
inline constexpr std::string_view CtrlLeft = "\x1b[1;5D";
inline constexpr std::string_view CtrlRight = "\x1b[1;5C";
inline constexpr std::string_view CtrlHome = "\x1b[1;5H";
inline constexpr std::string_view CtrlEnd = "\x1b[1;5F";
inline constexpr std::string_view F1 = "\x1bOP";
}  // namespace keys

// The CGA colour number of a terminal's ANSI colour index (0..15), and its RGB value.
int cgaColourOfAnsiIndex(int index);
Rgb cgaRgb(int colour);

// libvterm with a screen of rows x columns.
class Emulator {
 public:
  Emulator(int rows, int columns, bool utf8 = true);
  ~Emulator();
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  ScreenCell cell(int row, int column) const;  // 1-based
  // The cell's colours as the screen model's attribute byte (blink, background 0..7, foreground
  // 0..15; 0x17 is light grey on blue), or -1 when they are not CGA colours.
  int attribute(int row, int column) const;
  CursorState cursor() const;
  int bells() const { return bells_; }
  // How often the cursor has gone from hidden to shown.
  int cursorShows() const { return cursorShows_; }
  // Where the emulator's answers to queries go (the pty master); none by default.
  void setReplySink(std::function<void(std::string_view)> sink) { replySink_ = std::move(sink); }

  // One row as UTF-8, trailing blanks removed.
  std::string rowText(int row) const;
  // Every row, joined by line ends, trailing empty rows dropped.
  std::string text() const;
  // The screen as a transcript for failure messages: numbered rows between bars, the cursor's
  // cell marked, and the cursor's state.
  std::string transcript() const;
  // True when the text occurs within one row.
  bool contains(std::string_view utf8Text) const;

 private:
  friend struct EmulatorCallbacks;

  int rows_;
  int columns_;
  VTerm* vterm_;
  VTermScreen* screen_;
  bool cursorVisible_ = true;
  bool cursorBlink_ = true;
  CursorState::Shape cursorShape_ = CursorState::Shape::Block;
  int bells_ = 0;
  int cursorShows_ = 0;
  std::function<void(std::string_view)> replySink_;
};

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
};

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

  // Each wait reads the program's output until the condition holds (true) or the deadline or the
  // program's exit comes first (false).
  bool waitUntil(const std::function<bool()>& condition,
                 std::chrono::milliseconds deadline = kDeadline);
  bool waitForText(std::string_view utf8Text, std::chrono::milliseconds deadline = kDeadline);
  // Until the cursor is shown again after the last such wait (or the start), or, for a short
  // frame that leaves a shown cursor alone, new output has come and stopped with the cursor
  // shown: the program has drawn its frame and waits for a key.
  bool waitForCursorShown(std::chrono::milliseconds deadline = kDeadline);
  // Until `total` bytes have come from the program.
  bool waitForBytes(std::uint64_t total, std::chrono::milliseconds deadline = kDeadline);
  // Until no output has come for `quiet`.
  bool waitQuiet(std::chrono::milliseconds quiet = std::chrono::milliseconds(150),
                 std::chrono::milliseconds deadline = kDeadline);
  // Until the program has ended; its whole output has been read then.
  bool waitForExit(std::chrono::milliseconds deadline = kDeadline);
  // Types the bytes again every `interval` until the program ends: for a wait that throws away
  // the keys typed before it is ready ("Hit any key" after its pause).
  bool typeUntilExit(std::string_view bytes,
                     std::chrono::milliseconds interval = std::chrono::milliseconds(200),
                     std::chrono::milliseconds deadline = kDeadline);

  bool exited() const { return exited_; }
  // The exit status, or -1 when it ended by a signal (then see terminatingSignal) or still runs.
  int exitStatus() const;
  int terminatingSignal() const;
  pid_t pid() const { return pid_; }

  Emulator& screen() { return emulator_; }
  const Emulator& screen() const { return emulator_; }
  std::string transcript() const { return emulator_.transcript(); }
  // Every byte the program has written to the terminal so far.
  const std::string& output() const { return output_; }

  // The terminal's modes when the program started, and now (after the exit: as it left them).
  const termios& modesAtStart() const { return modesAtStart_; }
  termios modesNow() const;

 private:
  // Reads what has come within `wait`; returns the number of bytes.
  std::size_t pump(std::chrono::milliseconds wait);
  void reap(bool block);
  // Reads the rest of the output: a marker written to the terminal after the program ended
  // arrives after everything the program wrote.
  void drainAfterExit();

  Emulator emulator_;
  int master_ = -1;
  int slave_ = -1;  // held open so that output stays readable after the program ends
  pid_t pid_ = -1;
  int cursorShowsSeen_ = 0;
  std::size_t outputSeen_ = 0;  // output_.size() at the end of the last waitForCursorShown
  bool exited_ = false;
  int waitStatus_ = 0;
  termios modesAtStart_{};
  std::optional<termios> modesAtExit_;
  std::string output_;
};

// The emulator's cells for a screen stated as text (support/screen_assert.h).
testing::ScreenCapture captureOf(const Emulator& emulator);

// Compares termios field by field; the names of the differing fields, empty when equal.
std::string termiosDifferences(const termios& before, const termios& after);

}  // namespace tarvelo::screen_test
