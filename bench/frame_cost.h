// The fewest bytes a terminal program could write to bring an xterm-class terminal from one frame
// to the next, under a fixed menu of operations: writing characters (autowrap included), the
// shortest cursor move (CUP, CHA, VPA, CUU/CUD/CUF/CUB, CR, LF, BS, RI), the SGR parameters that
// actually change, erasing with the current background (ED 2, EL, ECH), scrolling rows 1..24 (SU
// after one DECSTBM), showing and hiding the cursor and setting its shape only when they change.
// Cells compare as they look: a blank shows only its background.
#pragma once

#include <cstddef>
#include <vector>

#include "model_session.h"

namespace tarvelo::bench {

// How the terminal is given a colour: the 16 ANSI colours ("34", "94"), or the entries of the
// 256-colour palette nearest the CGA colours ("38;5;19").
enum class ColourEncoding { Ansi16, Palette256 };

// What the terminal is known to show and be set to; starts unknown, as for any program.
struct TerminalState {
  ColourEncoding encoding = ColourEncoding::Ansi16;
  bool contentKnown = false;
  std::vector<Cell> cells;
  bool positionKnown = false;
  int row = 1;
  int column = 1;
  bool pendingWrap = false;  // the last write went into column W
  int foreground = -1;       // -1: unknown
  int background = -1;
  int blink = -1;
  bool regionSet = false;  // scrolling region 1..R-1 in force
  int cursorVisible = -1;
  int cursorShape = -1;
};

// Bytes the least costly program would write to go from `state` to `next`; updates `state`.
std::size_t frameCost(TerminalState& state, const Frame& next);

// The bound for a whole run of frames from an unknown terminal, and per burst (index = burst).
struct SessionBound {
  std::size_t total = 0;
  std::vector<std::size_t> perBurst;
};
SessionBound sessionBound(const std::vector<Frame>& frames, std::size_t bursts,
                          ColourEncoding encoding);

// The UTF-8 length of the glyph of a code page 437 character.
std::size_t glyphBytes(std::uint8_t code);

}  // namespace tarvelo::bench
