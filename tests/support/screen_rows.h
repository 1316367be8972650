// A screen stated as text: the expected rows of a test written as the screen shows them, with an
// optional colour mask, compared with a captured screen (the libvterm emulator's, or the in-memory
// TextScreen's). On a mismatch the actual screen is printed in the same form, ready to paste.
//
//   EXPECT_TRUE(screenShows(screen, R"(
//      2|                           DEPRESSION TEST
//      2:rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrw*
//     24|           To begin, push <ENTER>
//     24:mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmw*
//   )", {{'r', cga(CgaColor::Red, CgaColor::Blue)}, {'m', cga(CgaColor::LightGrey,
//   CgaColor::Magenta)},
//        {'w', cga(CgaColor::LightGrey, CgaColor::Blue)}}));
//
// Each line of the block is one of:
//   NN|text     row NN reads exactly `text` from column 1: every cell after it is blank. One '|'
//               just past the last column may close the row, to draw a frame.
//   NN,CC|text  only the cells that `text` covers, from column CC on.
//   NN:mask     the colours of row NN from column 1, one legend letter per cell; a blank cell of
//               the mask is not checked; a letter followed by '*' covers the rest of the row.
// NN may be a range of rows, NN-MM: the line holds for each of them.
// Lines holding only blanks are skipped, so the block may start and end on lines of its own.
// Rows not named are not checked.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "screen/text_attribute.h"

namespace tarvelo {
class TextScreen;
struct Cell;
}  // namespace tarvelo

namespace tarvelo::testing {

// Colours as CGA colour numbers (0..15); the pty harness also uses -1 for the terminal's default
// colour and -2 for any other colour.
struct CellColours {
  int foreground = 7;
  int background = 0;
  bool blink = false;
  friend bool operator==(const CellColours&, const CellColours&) = default;
};

// Colours by their names in the palette: {'w', cga(CgaColor::LightGrey, CgaColor::Blue)}.
constexpr CellColours cga(CgaColor foreground, CgaColor background, bool blink = false) {
  return {colorNumber(foreground), colorNumber(background), blink};
}

using ColourLegend = std::map<char, CellColours>;

struct CapturedCell {
  char32_t character = U' ';
  CellColours colours;
};

// A screen's cells at one moment, rows x columns, 1-based.
struct ScreenCapture {
  int rows = 0;
  int columns = 0;
  int cursorRow = 1;
  int cursorColumn = 1;
  std::vector<CapturedCell> cells;

  const CapturedCell& cell(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
};

// A model's cell as captured: the character as its code page 437 glyph, the colours from the
// attribute byte.
CapturedCell capturedCell(const Cell& cell);

// The model's cells.
ScreenCapture captureOf(const TextScreen& screen);

// Empty when the capture shows what `expected` states; otherwise the failure message: the stated
// lines, the same lines as they are, and the whole screen.
std::string screenMismatch(const ScreenCapture& capture, std::string_view expected,
                           const ColourLegend& legend = {});

// Every row as `NN|text`, trailing blanks dropped, each followed by its `NN:mask` when there is a
// legend (? for a colour not in it), then the cursor's place.
std::string screenAsRows(const ScreenCapture& capture, const ColourLegend& legend = {});

// Rows `first` to `last` of a screen, 1-based; a `last` of 0 is the screen's last row.
struct RowSpan {
  int first = 1;
  int last = 0;
};

// A recorded screen: the rows of `span` in the file `name`.rows under tests/screen/recorded/, in
// the form screenMismatch reads: first every row as `NN|text`, then, with a legend, every row's
// `NN:mask`, each run of rows that read alike as one line `NN-MM|text`. With TARVELO_RECORD_SCREENS
// set and not empty the file is written from the capture; otherwise the capture is compared with
// it. Empty when they agree; otherwise the failure message: the recording's lines that differ (-)
// beside the screen's (+), and how to record again. A colour not in the legend fails either way.
std::string recordingMismatch(const ScreenCapture& capture, std::string_view name,
                              const ColourLegend& legend = {}, RowSpan span = {});

}  // namespace tarvelo::testing
