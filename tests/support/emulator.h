// libvterm as a terminal that tests and benchmarks read back cell by cell: characters as
// Unicode, colours as CGA colour numbers, blink, the cursor's place and shape, bells.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/screen_rows.h"
#include "support/terminal_output.h"

struct VTerm;
struct VTermScreen;

namespace tarvelo::screen_test {

// A colour as the terminal holds it, and its CGA colour number (0..15) when it is one of the 16
// colours: an indexed colour of the terminal's 16-colour palette, the 256-colour palette's entry
// for it (kPaletteEntryOfCga), or one of the exact CGA RGB values. kDefaultColour is the
// terminal's default colour, kOtherColour anything else.
inline constexpr int kDefaultColour = -1;
inline constexpr int kOtherColour = -2;

// The xterm 256-colour palette's entries nearest the 16 CGA colours (squared distance in RGB):
// brown #AA5500 is 130, #AF5F00.
inline constexpr std::array<int, 16> kPaletteEntryOfCga = {16,  19, 34, 37, 124, 127, 130, 248,
                                                           240, 63, 83, 87, 203, 207, 227, 231};

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct ScreenCell {
  char32_t character = U' ';  // an empty cell reads as a blank
  int foreground = kDefaultColour;
  int background = kDefaultColour;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
  int foregroundIndex = -1;  // the palette entry of an indexed colour, else -1
  int backgroundIndex = -1;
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

// The CGA colour number of a terminal's palette entry (0..15, or one of kPaletteEntryOfCga), and
// its RGB value.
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
  // From now on erased, inserted and scrolled-in cells take the default colours rather than the
  // pen's background, as on a terminal without background colour erase (kitty, tmux, screen).
  // Cells a wrap at the bottom row scrolls in are not covered.
  void withoutBackgroundColourErase() { backgroundColourErase_ = false; }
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
  void feedRaw(std::string_view bytes);
  static bool erases(const testing::TerminalToken& token);
  std::string backgroundRendition() const;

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
  bool backgroundColourErase_ = true;
  std::string unparsed_;  // the start of a sequence the last feed cut off
};

// The emulator's cells for a screen stated as text (support/screen_assert.h).
testing::ScreenCapture captureOf(const Emulator& emulator);

}  // namespace tarvelo::screen_test
