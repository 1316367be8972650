#include "terminal_codec/terminal_renderer.h"

#include <algorithm>
#include <array>
#include <utility>

#include "screen/cp437.h"
#include "terminal_codec/colour_rendition.h"
#include "terminal_codec/escape_sequences.h"

namespace tarvelo {

std::string PendingBell::take() {
  if (!std::exchange(rung_, false)) return {};
  return std::string(1, escape::kBell);
}

namespace {

constexpr std::uint8_t kUnderscore = '_';
constexpr std::uint8_t kLowerHalfBlock = 220;
constexpr TextAttribute kBlinkBit = 0x80;

bool isBlankGlyph(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

// The cell's colours swapped, steady; a foreground of 8 to 15 as background shows as 0 to 7.
TextAttribute reversed(TextAttribute attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  return static_cast<TextAttribute>(((foreground & 0x07) << 4) | background);
}

TextScreen withCursorDrawn(const TextScreen& screen, CursorShape shape, bool utf8) {
  const int row = screen.cursorRow();
  const int column = std::min(screen.cursorColumn(), screen.width());
  const Cell under = screen.cell(row, column);
  Cell drawn{under.code, reversed(under.attribute)};
  if (isBlankGlyph(under.code) && (shape == CursorShape::Overwrite || utf8)) {
    drawn.code = shape == CursorShape::Insert ? kLowerHalfBlock : kUnderscore;
    drawn.attribute = static_cast<TextAttribute>(under.attribute | kBlinkBit);
  }
  TextScreen copy = screen;
  const int foreground = (drawn.attribute & 0x0F) + ((drawn.attribute & kBlinkBit) != 0 ? 16 : 0);
  copy.setColor(foreground, (drawn.attribute >> 4) & 0x07);
  copy.setCursor(row, column);
  copy.putChar(drawn.code);
  copy.setCursor(screen.cursorRow(), screen.cursorColumn());
  return copy;
}

}  // namespace

std::string TerminalRenderer::render(const TextScreen& screen, CursorView cursor,
                                     TerminalSize size) {
  if (options_.drawnCursor && cursor.visible)
    return render(withCursorDrawn(screen, cursor.shape, options_.utf8), {false, cursor.shape},
                  size);
  out_.clear();
  const bool geometryChanged = screen.width() != width_ || screen.rows() != rows_;
  if (!valid_ || size != size_ || geometryChanged) {
    startFullDraw(screen, size);
  } else if (screen.scrollCount() != scrollCount_) {
    scrollIfCheaper(screen, screen.scrollCount() - scrollCount_);
  }
  scrollCount_ = screen.scrollCount();
  drawChangedCells(screen);
  placeCursor(screen, cursor, !out_.empty());
  lastScreen_ = screen;
  lastCursor_ = cursor;
  return out_;
}

std::string TerminalRenderer::redraw(TerminalSize size) {
  if (!lastScreen_) return {};
  invalidate();
  const TextScreen screen = *lastScreen_;
  return render(screen, lastCursor_, size);
}

void TerminalRenderer::hold(const TextScreen& screen, CursorView cursor) {
  invalidate();
  lastScreen_ = screen;
  lastCursor_ = cursor;
}

// Nothing on the terminal is known: reset the pen, clear everything (also what lies outside the
// model on a larger terminal), and let every cell be written.
void TerminalRenderer::startFullDraw(const TextScreen& screen, TerminalSize size) {
  size_ = size;
  width_ = screen.width();
  rows_ = screen.rows();
  shown_.assign(static_cast<std::size_t>(width_ * rows_), ShownCell{});
  out_ += escape::kProgramMode;
  if (options_.cursorColour) out_ += escape::kLightGreyCursor;
  cursorShown_ = false;
  pen_.reset();
  if (const auto blank = clearingAttribute(screen)) {
    // Erased in the colour of most of the screen: only the other cells are left to write.
    setPen(*blank);
    out_ += escape::kCursorHome;
    out_ += escape::kEraseScreen;
    shown_.assign(shown_.size(), ShownCell{Cell{' ', *blank}, true});
  } else {
    out_ += escape::kResetAttributes;
    out_ += escape::kCursorHome;
    out_ += escape::kEraseScreen;
  }
  cursorRow_ = 1;
  cursorColumn_ = 1;
  // Only now: memory that ran out above leaves the next frame to start over, not to compare
  // against cells that were never recorded.
  valid_ = true;
}

// The steady colour most blanks of the visible screen have, when the whole terminal can be erased
// in it: nothing of the terminal may lie beside or below the model.
std::optional<TextAttribute> TerminalRenderer::clearingAttribute(const TextScreen& screen) const {
  if (!options_.eraseInBackground || size_.columns != width_ || size_.rows > rows_) return {};
  std::array<int, 256> blanks{};
  for (int row = 1; row <= visibleRows(); ++row)
    for (int column = 1; column <= visibleColumns(); ++column)
      if (const Cell& cell = screen.cell(row, column);
          cell.code == ' ' && erasableBlank(cell.attribute, options_.colours))
        ++blanks[cell.attribute];
  const auto most = std::max_element(blanks.begin(), blanks.end());
  if (*most == 0) return {};
  return static_cast<TextAttribute>(most - blanks.begin());
}

// The model's viewport scrolled: scroll the terminal's rows the same way when that leaves fewer
// cells to write than drawing the rows again (a clear in between would make it useless).
void TerminalRenderer::scrollIfCheaper(const TextScreen& screen, std::uint64_t lines) {
  const int bottom = std::min(screen.viewportBottom(), size_.rows);
  if (bottom < 2 || lines >= static_cast<std::uint64_t>(bottom)) return;
  const int n = static_cast<int>(lines);
  const int columns = visibleColumns();
  int unchanged = 0;
  int afterScroll = 0;
  for (int row = 1; row <= bottom; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& wanted = screen.cell(row, column);
      if (shown(row, column).shows(wanted)) ++unchanged;
      if (row + n <= bottom && shown(row + n, column).shows(wanted)) ++afterScroll;
    }
  }
  constexpr int kScrollCost = 20;  // bytes of the region, the move and the reset, roughly
  if (afterScroll - unchanged <= kScrollCost) return;

  const bool wholeScreen = bottom == size_.rows;
  if (!wholeScreen) {
    out_ += escape::scrollRegion(1, bottom);
    cursorRow_ = cursorColumn_ = 0;  // DECSTBM homes the cursor on some terminals, not all
  }
  if (size_.columns > width_) {
    // The rows scroll across the terminal's width, and the new ones take the current
    // background: the default colours leave the columns beside the model unpainted.
    out_ += escape::kResetAttributes;
    pen_.reset();
  }
  moveTo(bottom, 1);
  out_.append(static_cast<std::size_t>(n), escape::kLineFeed);
  if (!wholeScreen) out_ += escape::kResetScrollRegion;
  cursorRow_ = cursorColumn_ = 0;

  // The rows scrolled in are blank in the pen's background where the terminal erases so.
  ShownCell scrolledIn;
  if (options_.eraseInBackground && pen_ && erasableBlank(*pen_, options_.colours))
    scrolledIn = {Cell{' ', *pen_}, true};
  for (int row = 1; row <= bottom; ++row) {
    for (int column = 1; column <= width_; ++column) {
      shown(row, column) = row + n <= bottom ? shown(row + n, column) : scrolledIn;
    }
  }
}

std::string TerminalRenderer::leave(TerminalSize size) {
  if (!lastScreen_) return {};
  out_.clear();
  pen_.reset();
  if (size != size_) cursorRow_ = cursorColumn_ = 0;  // resized since the frame: moves absolute
  size_ = size;
  const int frameRows = std::min(rows_, size.rows);
  if (frameRows < size.rows) {
    moveTo(frameRows + 1, 1);
  } else {
    moveTo(size.rows, 1);
    out_ += escape::kLineFeed;
  }
  invalidate();
  return out_;
}

void TerminalRenderer::drawChangedCells(const TextScreen& screen) {
  const int rows = visibleRows();
  const int columns = visibleColumns();
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const Cell& wanted = screen.cell(row, column);
      ShownCell& cell = shown(row, column);
      if (cell.shows(wanted)) continue;
      if (const int erasedTo = eraseBlanks(screen, row, column); erasedTo != 0) {
        column = erasedTo;
        continue;
      }
      moveTo(row, column);
      setPen(wanted.attribute);
      writeGlyph(wanted.code);
      cell = ShownCell{wanted, true};
    }
  }
}

// A run of blanks in one steady colour that starts at a changed cell is erased rather than
// written: with EL when it reaches the end of the terminal's row and changes at least a few
// cells, with ECH when it changes enough cells to pay for the move after it. Returns the run's
// last column, or 0 when the cells are to be written.
int TerminalRenderer::eraseBlanks(const TextScreen& screen, int row, int column) {
  constexpr int kLeastForLineErase = 4;    // CSI K is 3 bytes
  constexpr int kLeastForCountErase = 10;  // CSI n X and a move over the run: about 9 bytes
  const Cell& wanted = screen.cell(row, column);
  if (!options_.eraseInBackground || wanted.code != ' ' ||
      !erasableBlank(wanted.attribute, options_.colours))
    return 0;
  const int columns = visibleColumns();
  int last = column;
  int changed = 1;
  while (last < columns && screen.cell(row, last + 1) == wanted) {
    ++last;
    if (!shown(row, last).shows(wanted)) ++changed;
  }
  const bool toLineEnd = last == columns && columns == size_.columns;
  if (changed < (toLineEnd ? kLeastForLineErase : kLeastForCountErase)) return 0;
  moveTo(row, column);
  setPen(wanted.attribute);
  out_ +=
      toLineEnd ? std::string(escape::kEraseToLineEnd) : escape::eraseCharacters(last - column + 1);
  for (int c = column; c <= last; ++c) shown(row, c) = ShownCell{wanted, true};
  return last;
}

// Moves by the cheapest means: nothing, writing the unchanged cells in between again, a relative
// move, or CUP.
void TerminalRenderer::moveTo(int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  if (writeOverGap(row, column)) return;
  out_ += cursorMove(row, column);
  cursorRow_ = row;
  cursorColumn_ = column;
}

std::string TerminalRenderer::cursorMove(int row, int column) const {
  std::string best = escape::cursorPosition(row, column);
  if (cursorRow_ == 0) return best;
  std::string vertical;
  if (row > cursorRow_) vertical = escape::cursorDown(row - cursorRow_);
  if (row < cursorRow_) vertical = escape::cursorUp(cursorRow_ - row);
  std::string horizontal = escape::cursorToColumn(column);
  if (column == 1) horizontal.assign(1, escape::kCarriageReturn);
  if (cursorColumn_ != 0 && column != cursorColumn_) {
    const int step = column - cursorColumn_;
    std::string relative = step == -1 ? std::string(1, escape::kBackspace)
                           : step > 0 ? escape::cursorForward(step)
                                      : escape::cursorBack(-step);
    if (relative.size() < horizontal.size()) horizontal = relative;
  } else if (column == cursorColumn_) {
    horizontal.clear();
  }
  if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
  // Down to column 1: CR and line feeds, which land there whether or not the tty adds a CR to
  // each LF. None is at the bottom row, so none scrolls.
  if (column == 1 && row > cursorRow_ && row <= size_.rows) {
    std::string lineFeeds = cursorColumn_ == 1 ? "" : std::string(1, escape::kCarriageReturn);
    lineFeeds.append(static_cast<std::size_t>(row - cursorRow_), escape::kLineFeed);
    if (lineFeeds.size() < best.size()) best = lineFeeds;
  }
  return best;
}

// A short run of unchanged cells between the cursor and the next change is cheaper to write again
// than to move over, when the pen already has their attribute.
bool TerminalRenderer::writeOverGap(int row, int column) {
  if (row != cursorRow_ || cursorColumn_ == 0 || column <= cursorColumn_ || !pen_) return false;
  const std::size_t moveCost = cursorMove(row, column).size();
  std::string glyphs;
  for (int c = cursorColumn_; c < column; ++c) {
    const ShownCell& cell = shown(row, c);
    if (!cell.known || cell.cell.attribute != *pen_) return false;
    appendGlyph(glyphs, cell.cell.code);
    if (glyphs.size() >= moveCost) return false;
  }
  out_ += glyphs;
  cursorColumn_ = column;
  return true;
}

void TerminalRenderer::setPen(TextAttribute attribute) {
  if (pen_ == attribute) return;
  const std::string parameters = penChange(pen_, attribute, options_.colours);
  if (!parameters.empty()) out_ += escape::graphicRendition(parameters);
  pen_ = attribute;
}

void TerminalRenderer::appendGlyph(std::string& out, std::uint8_t code) const {
  if (options_.utf8) {
    appendUtf8(out, cp437ToUnicode(code));
  } else if (code >= 32 && code <= 126) {
    out += static_cast<char>(code);
  } else {
    out += code == 0 || code == 255 ? ' ' : '?';  // 0 and 255 are blank glyphs
  }
}

void TerminalRenderer::writeGlyph(std::uint8_t code) {
  appendGlyph(out_, code);
  // In the terminal's last column the cursor stays put (autowrap off) or waits to wrap (on):
  // either way the next move must not be relative to its column.
  if (cursorColumn_ != 0 && cursorColumn_ < size_.columns) {
    ++cursorColumn_;
  } else {
    cursorColumn_ = 0;
  }
}

void TerminalRenderer::placeCursor(const TextScreen& screen, CursorView cursor, bool cellsChanged) {
  // The cursor is hidden while cells are written, so that it does not run along the text. A short
  // frame (an echoed key, a small group of them) is exempt: it reaches the terminal whole in one
  // write, and hiding and showing would cost more than the frame itself.
  constexpr std::size_t kShortFrameBytes = 80;  // about one row of text
  if (cellsChanged && out_.size() > kShortFrameBytes && cursorShown_ != false) {
    out_.insert(0, escape::kCursorHidden);
    cursorShown_ = false;
  }
  const int row = std::min(screen.cursorRow(), visibleRows());
  const int column = std::min({screen.cursorColumn(), screen.width(), visibleColumns()});
  moveTo(row, column);
  if (cursor.visible) {
    if (cursorShape_ != cursor.shape) {
      out_ += cursor.shape == CursorShape::Insert ? escape::kBlinkingBlockCursor
                                                  : escape::kBlinkingUnderlineCursor;
      cursorShape_ = cursor.shape;
    }
    if (cursorShown_ != true) out_ += escape::kCursorShown;
  } else if (cursorShown_ != false) {
    out_ += escape::kCursorHidden;
  }
  cursorShown_ = cursor.visible;
}

}  // namespace tarvelo
