// Draws frames of the screen model on an ECMA-48 / xterm terminal. Pure: it turns a model and a
// cursor into bytes and keeps a shadow copy of what the terminal shows, so that each frame writes
// only what changed. It knows no file descriptor; the terminal layer writes the bytes.
//
// Every sequence the program ever writes to the terminal (ESC is 0x1B, CSI is ESC [):
//
//   CSI ? 7 l          DECAWM off for the run: a cell written in the last column never wraps or
//                      scrolls the terminal.
//   CSI ? 7 h          DECAWM on again when the program ends.
//   CSI ? 25 l / h     DECTCEM: cursor hidden while the program writes (frames longer than a row),
//                      shown while a prompt waits for a key, and shown again at the end.
//   CSI n SP q         DECSCUSR: 3 blinking underline (overwrite mode), 1 blinking block (insert
//                      mode), 0 the terminal's default shape at the end.
//   CSI 0 m            SGR reset: before the first frame, and at the end.
//   CSI ... m          SGR colours: 30-37 / 90-97 foreground, 40-47 background, 5 blink and
//                      25 steady; with a true-colour terminal 38;2;r;g;b and 48;2;r;g;b instead.
//   CSI H, CSI 2 J     Home and erase the whole screen: only when the terminal's content is
//                      unknown (first frame, resize); in the screen's most common blank colour
//                      when the terminal erases in the current background and shows nothing
//                      beside the model.
//   CSI K, CSI n X     EL, ECH: a run of blanks in one steady colour, to the end of the row or
//                      long enough to pay for the move after it, is erased instead of written
//                      (only where the terminal erases in the current background).
//   CSI r ; c H        CUP, and the shorter relative moves when they are cheaper:
//   CSI n A / B / C / D   CUU, CUD, CUF, CUB; CSI n G (CHA); CR (0x0D); BS (0x08).
//   CSI t ; b r        DECSTBM: the scrolling rows for a scroll, and CSI r to reset them after;
//   LF (0x0A)          at the bottom of that region, scrolls it up one row; elsewhere, after CR,
//                      moves down to column 1 of a later row.
//   BEL (0x07)         the bell.
//   Text               cell glyphs: UTF-8 for code page 437 where the locale is UTF-8 (so codes
//                      below 32 and 127 are drawn as glyphs, never sent as controls), else ASCII
//                      32-126 with '?' standing in for the other codes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "screen/text_screen.h"

namespace tarvelo {

struct TerminalSize {
  int rows = 24;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

struct RenderOptions {
  bool utf8 = true;        // glyphs as UTF-8; otherwise ASCII with stand-ins
  bool trueColor = false;  // the exact CGA colours through 24-bit SGR
  bool eraseInBackground = true;  // erased cells take the current background colour (bce)
};

class TerminalRenderer {
 public:
  explicit TerminalRenderer(RenderOptions options = {}) : options_(options) {}

  // The bytes that bring the terminal from what it shows to the model, with the cursor as asked.
  // Empty when nothing changed. Cells outside the terminal are not drawn.
  std::string render(const TextScreen& screen, CursorView cursor, TerminalSize size);
  // The last frame again in full, for a terminal whose size or content changed while the
  // program waited. Empty before the first frame.
  std::string redraw(TerminalSize size);
  // The terminal's content is unknown: the next frame draws everything.
  void invalidate() { valid_ = false; }

  const RenderOptions& options() const { return options_; }

  // Written when the run starts: autowrap off, cursor hidden.
  static constexpr std::string_view kProgramModeBytes = "\x1b[?7l\x1b[?25l";
  // Written on every way out: colours reset, autowrap on, default cursor shape, cursor shown.
  // The cursor stays where the last frame left it.
  static constexpr std::string_view kRestoreBytes = "\x1b[0m\x1b[?7h\x1b[0 q\x1b[?25h";

 private:
  struct ShownCell {
    Cell cell;
    bool known = false;
    bool shows(const Cell& wanted) const { return known && cell == wanted; }
  };

  ShownCell& shown(int row, int column) {
    return shown_[static_cast<std::size_t>((row - 1) * width_ + (column - 1))];
  }
  void startFullDraw(const TextScreen& screen, TerminalSize size);
  void scrollIfCheaper(const TextScreen& screen, std::uint64_t lines);
  void drawChangedCells(const TextScreen& screen);
  int eraseBlanks(const TextScreen& screen, int row, int column);
  std::optional<TextAttribute> clearingAttribute(const TextScreen& screen) const;
  void moveTo(int row, int column);
  std::string cursorMove(int row, int column) const;
  bool writeOverGap(int row, int column);
  void setPen(TextAttribute attribute);
  void appendGlyph(std::string& out, std::uint8_t code) const;
  void writeGlyph(std::uint8_t code);
  void placeCursor(const TextScreen& screen, CursorView cursor, bool cellsChanged);
  int visibleRows() const { return std::min(size_.rows, rows_); }
  int visibleColumns() const { return std::min(size_.columns, width_); }

  RenderOptions options_;
  bool valid_ = false;
  TerminalSize size_{};
  int width_ = 0;
  int rows_ = 0;
  std::vector<ShownCell> shown_;
  std::uint64_t scrollCount_ = 0;
  // The last frame, for redraw().
  std::optional<TextScreen> lastScreen_;
  CursorView lastCursor_{};

  // What the terminal is known to be in; 0 / nullopt for unknown.
  int cursorRow_ = 0;
  int cursorColumn_ = 0;
  std::optional<TextAttribute> pen_;
  std::optional<bool> cursorShown_;
  std::optional<CursorShape> cursorShape_;

  std::string out_;
};

}  // namespace tarvelo
