// The peer: the same frames the console presents in the measured session, drawn through ncurses.
// The session runs in-process on the screen model; each recorded frame goes to curses' virtual
// screen cell by cell and out with one refresh, which sends only what curses finds changed.
#include <curses.h>

#include <array>

#include "model_session.h"
#include "session_script.h"

namespace {

// Colour numbers of the screen model in the terminal's ANSI order.
constexpr std::array<short, 8> kAnsiOf = {0, 4, 2, 6, 1, 5, 3, 7};

short terminalColor(int color) {
  return static_cast<short>(kAnsiOf[static_cast<std::size_t>(color & 7)] + (color & 8));
}

chtype cellOf(const tarvelo::Cell& cell) {
  const int pair = 1 + tarvelo::foregroundOf(cell.attribute) + 16 * tarvelo::backgroundOf(cell.attribute);
  chtype glyph = cell.code >= 32 && cell.code < 127 ? cell.code : static_cast<chtype>('?');
  glyph |= static_cast<chtype>(COLOR_PAIR(pair));
  if (tarvelo::blinks(cell.attribute)) glyph |= A_BLINK;
  return glyph;
}

}  // namespace

int main() {
  const auto frames = tarvelo::bench::recordModelSession(tarvelo::bench::plainSession());
  initscr();
  typeahead(-1);
  start_color();
  for (int background = 0; background < 8; ++background)
    for (int foreground = 0; foreground < 16; ++foreground)
      init_pair(static_cast<short>(1 + foreground + 16 * background), terminalColor(foreground),
                terminalColor(background));
  for (const auto& frame : frames) {
    for (int row = 1; row <= frame.rows && row <= LINES; ++row)
      for (int column = 1; column <= frame.width && column <= COLS; ++column)
        mvaddch(row - 1, column - 1, cellOf(frame.at(row, column)));
    move(frame.cursorRow - 1, frame.cursorColumn - 1);
    curs_set(frame.cursor.visible ? 1 : 0);
    if (frame.bell) beep();
    refresh();
  }
  endwin();
  return 0;
}
