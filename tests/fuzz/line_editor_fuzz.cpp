// The line editor fed arbitrary keys, typed one at a time or pasted: after every key whose effect
// has reached the screen, the line holds at most 255 characters, the cursor is within it, the
// cells from the line's first cell show the buffer, the cells it gave up are blank, and the
// screen cursor stands on the cell of the cursor. Several lines follow one another, so the
// viewport scrolls under them. Enter, the break key and the end of the keys all end a line.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/key_source.h"
#include "console/output_stream.h"
#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "fuzz_check.h"
#include "fuzz_keys.h"
#include "input/line_editor_internals.h"
#include "screen/text_screen.h"
#include "support/fakes.h"

namespace {

using namespace tarvelo;
using fuzz::FuzzKeys;
using testing::NullOutput;

// Where the line's cells are: its first cell when editing began, moved up by every scroll since.
struct LineOnScreen {
  const TextScreen& screen;
  int firstRow;
  int firstColumn;
  std::uint64_t scrolls;
  std::size_t highWater = 0;  // cells the line has ever covered

  void cellOf(std::size_t index, int& row, int& column) const {
    const long width = screen.width();
    const long moved = static_cast<long>(screen.scrollCount() - scrolls);
    const long linear =
        (firstRow - 1 - moved) * width + (firstColumn - 1) + static_cast<long>(index);
    FUZZ_REQUIRE(linear >= 0);
    row = static_cast<int>(linear / width) + 1;
    column = static_cast<int>(linear % width) + 1;
  }

  // finished: Enter, the break key or the end of input moved the cursor to the end of the line
  // by writing the characters passed, so after a full row it may wait past the right edge (the
  // line end, or the program's end, comes next).
  void check(const LineEditor& editor, bool finished = false) {
    const std::string_view line = editor.line();
    FUZZ_REQUIRE(line.size() <= kMaxLineLength);
    FUZZ_REQUIRE(editor.cursor() <= line.size());
    if (editor.pendingCount() != 0) return;  // typed ahead, not on the screen yet
    if (line.size() > highWater) highWater = line.size();
    for (std::size_t i = 0; i < highWater; ++i) {
      int row = 0;
      int column = 0;
      cellOf(i, row, column);
      FUZZ_REQUIRE(row <= screen.viewportBottom());
      const std::uint8_t shown = screen.cell(row, column).code;
      FUZZ_REQUIRE(i < line.size() ? shown == static_cast<std::uint8_t>(line[i]) : shown == ' ');
    }
    int row = 0;
    int column = 0;
    cellOf(editor.cursor(), row, column);
    const bool pastEdge = finished && column == 1 && screen.cursorRow() == row - 1 &&
                          screen.cursorColumn() == screen.width() + 1;
    FUZZ_REQUIRE(pastEdge || (screen.cursorRow() == row && screen.cursorColumn() == column));
  }
};

}  // namespace

// Byte 0: the width (bit 0: 40 or 80 columns) and where the first line starts (the row from bits
// 1 to 5, the column from byte 1, past the right edge included); the rest are keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int width = (data[0] & 1) != 0 ? 40 : 80;
  TextScreen screen(width, 25);
  NullOutput output;
  FuzzKeys keys(std::string_view(reinterpret_cast<const char*>(data + 2), size - 2));
  Console console(screen, ConsoleStreams{true, true}, &output, keys, nullptr);
  screen.setCursor(1 + (data[0] >> 1) % 24, 1 + data[1] % (width + 1));

  for (int lines = 0; lines < 64 && !keys.exhausted(); ++lines) {
    LineEditor editor(console);
    // The line's first cell is where the cursor stands at the first wait.
    std::optional<LineOnScreen> shown;
    keys.onWait = [&] {
      if (!shown) {
        shown.emplace(
            LineOnScreen{screen, screen.cursorRow(), screen.cursorColumn(), screen.scrollCount()});
        FUZZ_REQUIRE(screen.cursorColumn() <= width);
      }
      shown->check(editor);
    };
    bool ended = false;
    try {
      editor.edit();
      shown->check(editor, true);
    } catch (const BreakKeyPressed&) {
      ended = true;  // the cursor was moved to the end of the line first
    } catch (const RaisedRunTimeError& failure) {
      FUZZ_REQUIRE(failure.number == error::InputPastEndOfFile);
      ended = true;
    }
    if (ended) {
      shown->check(editor, true);
      FUZZ_REQUIRE(editor.pendingCount() != 0 || editor.cursor() == editor.line().size());
      break;
    }
    FUZZ_REQUIRE(editor.cursor() == editor.line().size());
    console.newLine();
  }
  return 0;
}
