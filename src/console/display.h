// What the console needs of a terminal to show the screen model: a frame drawn from the model
// with the cursor in a given state, and the bell.
#pragma once

#include <string>
#include <vector>

#include "screen/text_screen.h"

namespace tarvelo {

struct CursorView {
  bool visible = false;
  CursorShape shape = CursorShape::Overwrite;
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings the terminal up to date with the model: only changed cells, then the cursor at
  // (cursorRow, min(cursorColumn, W)) shown or hidden as asked, in one write.
  virtual void present(const TextScreen& screen, CursorView cursor) = 0;
  // Sounds the bell with the next frame.
  virtual void bell() = 0;
  // The lifecycle's own lines that the frame ends with while the program waits for its last key
  // ("*Break*" or a fatal report, then "Hit any key to return to system"): a display that shows
  // something else in place of the frame shows these, for the frames to come.
  virtual void showEndLines(const std::vector<std::string>& /*lines*/) {}
};

}  // namespace tarvelo
