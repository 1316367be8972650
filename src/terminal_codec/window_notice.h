// What the terminal shows instead of the frame while its window is too small to show the frame
// whole: a short notice with the size needed and the size it has, in the terminal's own colours.
#pragma once

#include <string>
#include <vector>

#include "terminal_codec/terminal_renderer.h"

namespace tarvelo {

// The smallest window that shows the whole frame of a model `modelWidth` columns wide: that many
// columns and 24 rows (the questionnaire writes nothing on row 25).
TerminalSize leastWindowFor(int modelWidth);
bool windowShowsFrame(TerminalSize window, int modelWidth);

// The notice's lines, none wider than the window and no more than it has rows: the longest of
// its wordings that fits when wrapped at blanks, the shortest cut to fit otherwise. A size such as
// "80 x 24" is never broken, unless it is wider than the window itself.
std::vector<std::string> windowNoticeLines(TerminalSize needed, TerminalSize window);

// At the end's wait for its last key: the end's own lines ("*Break*" or a report, then "Hit any
// key to return to system", leading empty lines left out) wrapped at blanks, under the notice
// with an empty line between, the notice in the rows they leave; where they leave none, the
// end's lines alone, their last rows if even they do not fit. No end lines: the notice alone.
std::vector<std::string> windowNoticeLines(TerminalSize needed, TerminalSize window,
                                           const std::vector<std::string>& endLines);

// The bytes that show the notice (with the end's lines, if any): the terminal's colours, every
// cell blank, the lines from the top-left, the cursor hidden after the last one.
std::string windowNoticeBytes(TerminalSize needed, TerminalSize window,
                              const std::vector<std::string>& endLines = {});

}  // namespace tarvelo
