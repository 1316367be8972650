// The questionnaire run in-process on the real console and screen model, with scripted keys, and
// every frame the console hands to its display recorded: the frames a terminal has to show.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "console/display.h"
#include "console/key.h"
#include "screen/text_screen.h"

namespace tarvelo::bench {

struct Frame {
  int width = 80;
  int rows = 25;
  std::vector<Cell> cells;  // row-major, rows 1..R
  int cursorRow = 1;
  int cursorColumn = 1;  // where the cursor shows: min(cursorColumn, W)
  CursorView cursor{};
  bool bell = false;
  // Bursts begun when this frame was presented: 0 for the frames before the first key.
  std::size_t burst = 0;

  const Cell& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * width + (column - 1))];
  }
};

// One step of a session as a terminal sends it: the bytes of one key, or of many at once (a paste).
using Burst = std::string;

// The keys the key decoder makes of a burst of plain keyboard bytes (printable characters,
// Enter, Backspace, Esc, Tab).
std::vector<Key> keysOf(const Burst& burst);

// Runs the questionnaire until it returns (or the keys run out), then the console's end step.
std::vector<Frame> recordModelSession(const std::vector<Burst>& bursts);

}  // namespace tarvelo::bench
