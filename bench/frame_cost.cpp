/*
 * Prices frames by playing out whole strategies on copies of the terminal state; nothing is sent
 * anywhere, only lengths are added up. For each frame, frameCost sets up one Painter per strategy:
 * repaint in place, clear first, or scroll by one to three lines first. The cheapest one then
 * settles the cursor and hands over its state as the start for the next frame. A Painter changes
 * its state along with its cost, so a later move or colour change is priced from where the earlier
 * ones left the terminal. sessionBound chains the frames and sums their costs by burst.
 */
#include "frame_cost.h"

#include <algorithm>
#include <array>
#include <limits>

#include "terminal_codec/colour_rendition.h"

namespace tarvelo::bench {
namespace {

// Marks a choice that is not available. A quarter of the maximum leaves room to add ordinary costs
// without wrapping round to a small number that std::min would pick.
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max() / 4;

std::size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// ESC [ n X, with n left out when it is 1.
std::size_t csiCount(int n) { return 3 + (n > 1 ? digits(n) : 0); }

// SGR parameter bytes of one colour.
std::size_t colourBytes(int colour, ColourEncoding encoding) {
  // Two digits are enough: backgrounds run from 0 to 7 here, so the three-digit codes 100 to 107
  // do not come up.
  if (encoding == ColourEncoding::Ansi16) return 2;
  // "38;5;" or "48;5;" takes five bytes, so entry 19 makes seven.
  return 5 + digits(nearestXtermPaletteEntry(cgaRgb(colour)));
}

bool isBlank(std::uint8_t code) { return code == ' ' || code == 0 || code == 255; }

bool looksSame(const Cell& a, const Cell& b) {
  if (isBlank(a.code) && isBlank(b.code)) return backgroundOf(a.attribute) == backgroundOf(b.attribute);
  return a == b;
}

// Leftwards, short steps go to BS and longer ones to CUB: 3 columns cost 3 bytes, 5 columns cost
// the 4 of CSI 5 D.
std::size_t horizontalMove(int from, int to) {
  if (from == to) return 0;
  const std::size_t absolute = to == 1 ? 1 : csiCount(to);  // CR, CHA
  const std::size_t relative = to > from ? csiCount(to - from)
                                         : std::min<std::size_t>(static_cast<std::size_t>(from - to), csiCount(from - to));
  return std::min(absolute, relative);
}

// Line feeds count one byte per row and keep the column, so going down two rows costs 2, not the 4
// of CUD. From a row where a line feed scrolls they are ruled out.
std::size_t verticalMove(int from, int to, bool lineFeedScrollsAtFrom) {
  if (from == to) return 0;
  const std::size_t absolute = csiCount(to);  // VPA
  if (to > from) {
    const bool lineFeeds = !lineFeedScrollsAtFrom;
    return std::min(absolute, std::min(csiCount(to - from),
                                       lineFeeds ? static_cast<std::size_t>(to - from) : kNever));
  }
  return std::min(absolute, to == from - 1 ? std::size_t{2} : csiCount(from - to));  // RI
}

// A coordinate of 1 is left out: 1;1 takes 3 bytes, row 5 column 1 takes 4, and 12;40 takes 4 + 2
// + 2 = 8.
std::size_t cupCost(int row, int column) {
  if (row == 1 && column == 1) return 3;
  if (row == 1) return 4 + digits(column);
  if (column == 1) return 3 + digits(row);
  return 4 + digits(row) + digits(column);
}

// One attempt at painting the target. The frame is held by reference and must outlive the Painter;
// the reference also rules out assignment, so paintRun carries over cost and state separately.
class Painter {
 public:
  Painter(TerminalState state, const Frame& target) : s_(std::move(state)), t_(target) {}

  std::size_t cost() const { return cost_; }
  TerminalState&& release() { return std::move(s_); }

  void moveTo(int row, int column) {
    if (s_.positionKnown && s_.row == row && s_.column == column && !s_.pendingWrap) return;
    // CUP needs no known start, so it is the price to beat; relative moves compete only once the
    // position is known.
    std::size_t best = cupCost(row, column);
    if (s_.positionKnown) {
      const bool scrollsHere = s_.row == (s_.regionSet ? t_.rows - 1 : t_.rows);
      best = std::min(best, verticalMove(s_.row, row, scrollsHere) + horizontalMove(s_.column, column));
      // Rewriting works only forwards on the same row, and not with a wrap pending, when the next
      // character would land on the row below.
      if (row == s_.row && column > s_.column && !s_.pendingWrap) best = std::min(best, gapRewrite(column));
    }
    cost_ += best;
    s_.positionKnown = true;
    s_.pendingWrap = false;
    s_.row = row;
    s_.column = column;
  }

  // Moving right by writing again what the cells between show, where the pen already fits them.
  std::size_t gapRewrite(int column) const {
    // Three cells in the current pen cost 3 bytes, against 4 for CUF 3. One cell that needs
    // another pen ends the attempt, since SGR bytes would be due as well.
    std::size_t bytes = 0;
    for (int c = s_.column; c < column; ++c) {
      const Cell& cell = s_.cells[index(s_.row, c)];
      const bool fits = isBlank(cell.code) ? backgroundOf(cell.attribute) == s_.background
                                           : foregroundOf(cell.attribute) == s_.foreground &&
                                                 backgroundOf(cell.attribute) == s_.background &&
                                                 int{blinks(cell.attribute)} == s_.blink;
      if (!fits) return kNever;
      bytes += glyphBytes(cell.code);
    }
    return bytes;
  }

  // An argument of -1 leaves that attribute alone. A state of -1 differs from any real value, so
  // the first use is always paid for.
  void setAttributes(int foreground, int background, int blink) {
    std::size_t length = 0;
    std::size_t count = 0;
    if (foreground >= 0 && foreground != s_.foreground)
      length += colourBytes(foreground, s_.encoding), ++count;
    if (background >= 0 && background != s_.background)
      length += colourBytes(background, s_.encoding), ++count;
    if (blink >= 0 && blink != s_.blink) length += blink != 0 ? 1 : 2, ++count;
    if (count == 0) return;
    // ESC, [ and m, the parameters, and a semicolon between each two: a new foreground and
    // background in 16 colours cost 3 + 4 + 1 = 8.
    cost_ += 3 + length + (count - 1);
    if (foreground >= 0) s_.foreground = foreground;
    if (background >= 0) s_.background = background;
    if (blink >= 0) s_.blink = blink;
  }

  void writeCell(int row, int column) {
    const Cell& cell = t_.at(row, column);
    // After a write in the last column, the next character wraps to column 1 of the row below at
    // no cost. Past the bottom of the scrolling region it would scroll instead, hence the limit on
    // the row.
    const bool atWrap = s_.pendingWrap && column == 1 && row == s_.row + 1 && row <= (s_.regionSet ? t_.rows - 1 : t_.rows);
    if (!atWrap) moveTo(row, column);
    if (isBlank(cell.code))
      setAttributes(-1, backgroundOf(cell.attribute), -1);
    else
      setAttributes(foregroundOf(cell.attribute), backgroundOf(cell.attribute),
                    int{blinks(cell.attribute)});
    cost_ += glyphBytes(cell.code);
    // Kept as wanted even for a blank whose foreground was never sent, since comparisons look only
    // at a blank's background.
    s_.cells[index(row, column)] = cell;
    s_.row = row;
    s_.pendingWrap = column == t_.width;
    s_.column = s_.pendingWrap ? column : column + 1;
  }

  // Blanks from `column` to `last` with the current background; the cursor stays.
  void erase(int row, int column, int last, int background, bool toEndOfRow) {
    moveTo(row, column);
    // Must come before the erase, which fills with the background in force.
    setAttributes(-1, background, -1);
    cost_ += toEndOfRow ? 3 : csiCount(last - column + 1);
    for (int c = column; c <= last; ++c)
      s_.cells[index(row, c)] = Cell{' ', static_cast<TextAttribute>(background << 4)};
  }

  void clearAll(int background) {
    setAttributes(-1, background, -1);
    cost_ += 4;  // ED 2: the cursor stays
    s_.cells.assign(t_.cells.size(), Cell{' ', static_cast<TextAttribute>(background << 4)});
    s_.contentKnown = true;
  }

  void scrollViewport(int lines, int background) {
    if (!s_.regionSet) {
      cost_ += 4 + digits(t_.rows - 1) + 1;  // DECSTBM 1;R-1, which homes the cursor
      s_.regionSet = true;
      s_.positionKnown = true;
      s_.row = 1;
      s_.column = 1;
      s_.pendingWrap = false;
    }
    setAttributes(-1, background, -1);
    cost_ += csiCount(lines);  // SU
    const int width = t_.width;
    const int bottom = t_.rows - 1;
    // Copying from the top down reads each source row before it is overwritten. With 2 lines and
    // bottom 24, rows 1 to 22 take 3 to 24, and 23 and 24 become blank; the last screen row stays.
    for (int row = 1; row <= bottom; ++row)
      for (int c = 1; c <= width; ++c)
        s_.cells[index(row, c)] = row + lines <= bottom
                                      ? s_.cells[index(row + lines, c)]
                                      : Cell{' ', static_cast<TextAttribute>(background << 4)};
  }

  void paintChanges() {
    if (!s_.contentKnown) {
      s_.cells.assign(t_.cells.size(), Cell{0xFE, 0xFF});  // matches nothing that is wanted
      s_.contentKnown = true;
    }
    for (int row = 1; row <= t_.rows; ++row) paintRow(row);
  }

  void finishCursor() {
    if (t_.cursor.visible) {
      // A pending wrap does not matter here, as the cursor already shows on the last column.
      const bool alreadyThere = s_.positionKnown && s_.row == t_.cursorRow && s_.column == t_.cursorColumn;
      if (!alreadyThere) moveTo(t_.cursorRow, t_.cursorColumn);
      if (s_.cursorVisible != 1) cost_ += 6;
      if (s_.cursorShape != static_cast<int>(t_.cursor.shape)) cost_ += 5;  // DECSCUSR
      s_.cursorVisible = 1;
      s_.cursorShape = static_cast<int>(t_.cursor.shape);
    } else if (s_.cursorVisible != 0) {
      cost_ += 6;
      s_.cursorVisible = 0;
    }
    if (t_.bell) cost_ += 1;
  }

 private:
  std::size_t index(int row, int column) const {
    return static_cast<std::size_t>((row - 1) * t_.width + (column - 1));
  }
  bool changed(int row, int column) const {
    return !looksSame(s_.cells[index(row, column)], t_.at(row, column));
  }
  // True when target cells first..last are all blanks on one background, given back in `bg`.
  bool blankRun(int row, int first, int last, int& bg) const {
    bg = backgroundOf(t_.at(row, first).attribute);
    for (int c = first; c <= last; ++c) {
      const Cell& cell = t_.at(row, c);
      if (!isBlank(cell.code) || backgroundOf(cell.attribute) != bg) return false;
    }
    return true;
  }

  void paintRow(int row) {
    const int width = t_.width;
    int column = 1;
    while (column <= width) {
      if (!changed(row, column)) {
        ++column;
        continue;
      }
      // A run of changed cells; gaps of one or two unchanged cells are cheaper written again.
      int last = column;
      // With column 5 changed, a change at 8 still joins the run, but unchanged cells 6 to 8 end
      // it at 5.
      for (int c = column + 1; c <= width; ++c) {
        if (changed(row, c)) {
          last = c;
        } else if (c - last > 2) {
          break;
        }
      }
      paintRun(row, column, last);
      column = last + 1;
    }
  }

  void paintRun(int row, int first, int last) {
    int bg = 0;
    if (blankRun(row, first, last, bg)) {
      int toEnd = 0;
      // If the rest of the row is wanted blank on the same background, EL may run past `last`: it
      // only brings those cells to their target.
      const bool restBlank = blankRun(row, first, t_.width, toEnd);
      // Both trials start from the same state at cost zero, so their costs compare directly; a tie
      // goes to erasing.
      Painter erased(s_, t_);
      erased.erase(row, first, restBlank ? t_.width : last, bg, restBlank);
      Painter written(s_, t_);
      for (int c = first; c <= last; ++c) written.writeCell(row, c);
      Painter& best = erased.cost() <= written.cost() ? erased : written;
      cost_ += best.cost();
      s_ = best.release();
      return;
    }
    for (int c = first; c <= last; ++c) writeCell(row, c);
  }

  TerminalState s_;
  const Frame& t_;
  std::size_t cost_ = 0;
};

}  // namespace

std::size_t glyphBytes(std::uint8_t code) {
  if (code >= 32 && code <= 126) return 1;
  // Codes 0, 20 and 21 have to be taken out before the rule for the other codes below 32.
  if (code == 0) return 1;
  if (code == 20 || code == 21) return 2;  // pilcrow, section sign
  if (code < 32 || code == 127) return 3;
  if (code == 158 || code == 169) return 3;
  if (code >= 176 && code <= 223) return 3;  // box drawing and blocks
  static constexpr std::array<std::uint8_t, 12> kThreeByteSymbols = {236, 239, 240, 242, 243, 244,
                                                                      245, 247, 249, 251, 252, 254};
  return std::find(kThreeByteSymbols.begin(), kThreeByteSymbols.end(), code) != kThreeByteSymbols.end() ? 3 : 2;
}

std::size_t frameCost(TerminalState& state, const Frame& next) {
  std::vector<Painter> candidates;
  // Painting in place needs known content. Without it only the clearing strategies remain, and
  // these come from the backgrounds in `next`, which therefore must have cells.
  if (state.contentKnown) {
    candidates.emplace_back(state, next);
    candidates.back().paintChanges();
  }
  std::array<bool, 8> backgrounds{};
  for (const Cell& cell : next.cells) backgrounds[static_cast<std::size_t>(backgroundOf(cell.attribute))] = true;
  for (int bg = 0; bg < 8; ++bg) {
    if (!backgrounds[static_cast<std::size_t>(bg)]) continue;
    candidates.emplace_back(state, next);
    candidates.back().clearAll(bg);
    candidates.back().paintChanges();
    if (!state.contentKnown) continue;
    for (int lines = 1; lines <= 3; ++lines) {
      candidates.emplace_back(state, next);
      candidates.back().scrollViewport(lines, bg);
      candidates.back().paintChanges();
    }
  }
  auto best = std::min_element(candidates.begin(), candidates.end(),
                               [](const Painter& a, const Painter& b) { return a.cost() < b.cost(); });
  // Only the winner pays for the cursor, so that cost has no say in the choice.
  best->finishCursor();
  const std::size_t cost = best->cost();
  state = best->release();
  return cost;
}

SessionBound sessionBound(const std::vector<Frame>& frames, std::size_t bursts,
                          ColourEncoding encoding) {
  SessionBound bound;
  // One entry more than there are bursts, as index 0 holds the frames before the first key. Larger
  // stamps are clamped: with 3 bursts, a stamp of 5 counts towards entry 3.
  bound.perBurst.assign(bursts + 1, 0);
  TerminalState state;
  state.encoding = encoding;
  for (const Frame& frame : frames) {
    const std::size_t cost = frameCost(state, frame);
    bound.total += cost;
    bound.perBurst[std::min(frame.burst, bursts)] += cost;
  }
  return bound;
}

}  // namespace tarvelo::bench
