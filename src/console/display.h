// What the console needs of a terminal to show the screen model: a frame drawn from the model
// with the cursor in a given state, and the bell.
#pragma once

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
};

}  // namespace tarvelo
