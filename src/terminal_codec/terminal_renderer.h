// Draws frames of the screen model on an ECMA-48 / xterm terminal. Pure: it turns a model and a
// cursor into bytes and keeps a shadow copy of what the terminal shows, so that each frame writes
// only what changed. It knows no file descriptor; the back end writes the bytes. The
// sequences it writes are those of escape_sequences.h: cursor moves (CUP, or CUU, CUD, CUF, CUB,
// CHA, CR, BS and line feeds when shorter), SGR renditions (colour_rendition.h), erasing (ED 2
// only when the terminal's content is unknown, EL and ECH for runs of blanks, only where the
// terminal erases in the current background and the blanks show no more than it), the scrolling
// region for a scroll, the cursor's visibility and shape, glyphs as UTF-8 for code page 437
// where the locale is UTF-8 (so codes below 32 and 127 are drawn, never sent as controls), else
// ASCII 32-126 with '?' standing in for the others.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "screen/text_screen.h"
#include "terminal_codec/colour_rendition.h"

namespace tarvelo {

// The window as the terminal reports it; a report of no rows or columns is not taken.
struct TerminalSize {
  int rows = 24;
  int columns = 80;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

struct RenderOptions {
  bool utf8 = true;  // glyphs as UTF-8; otherwise ASCII with stand-ins
  ColourPath colours = ColourPath::Sixteen;
  bool eraseInBackground = true;  // erased cells take the current background colour (bce)
  bool cursorColour = false;      // the cursor in the text's light grey (OSC 12)
  // Where the cursor's colour can be neither set nor given back, so that the terminal's own
  // cursor may not show on the screen's colours: the cursor is drawn in its cell (see render),
  // the terminal's own hidden.
  bool drawnCursor = false;
};

// The bell of a back end that draws frames: rung between frames, it sounds once, ahead of the
// next frame's bytes.
class PendingBell {
 public:
  void ring() { rung_ = true; }
  // BEL when rung since the last call, else nothing.
  std::string take();

 private:
  bool rung_ = false;
};

class TerminalRenderer {
 public:
  explicit TerminalRenderer(RenderOptions options = {}) : options_(options) {}

  // The bytes that bring the terminal from what it shows to the model, with the cursor as asked.
  // Empty when nothing changed. Cells outside the terminal are not drawn. A drawn cursor is its
  // cell written in the cell's own colours as the PC draws its cursor -- on a blank, a blinking
  // underline ('_') or, in insert mode, a blinking lower half block (where glyphs are UTF-8) --
  // and otherwise, a character under it, in reverse colours.
  std::string render(const TextScreen& screen, CursorView cursor, TerminalSize size);
  // The last frame again in full, for a terminal whose size or content changed while the
  // program waited. Empty before the first frame.
  std::string redraw(TerminalSize size);
  // The terminal's content is unknown: the next frame draws everything.
  void invalidate() { valid_ = false; }
  // Keeps a frame the terminal cannot show now, for redraw() once it can.
  void hold(const TextScreen& screen, CursorView cursor);
  // Moves the cursor from the last frame to column 1 of the row below it; when the frame reaches
  // the terminal's last row, a line feed there scrolls it up one row (into the scroll-back) to
  // make that row. Written after the restore bytes, whose default colours the new row takes.
  // Empty before the first frame.
  std::string leave(TerminalSize size);

  const RenderOptions& options() const { return options_; }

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
