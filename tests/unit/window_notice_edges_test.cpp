// The notice in the least windows there are: one cell, and the sizes a terminal reports as 0
// when it does not know them. It ends, and it shows what fits: a line of at most one cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_codec/window_notice.h"

namespace tarvelo {
namespace {

TEST(WindowNoticeEdges, TheLeastWindowsShowOneLineOfWhatFits) {
  const struct {
    int rows, columns;
    std::vector<std::string> lines;
  } cases[] = {
      {1, 1, {"8"}},
      {0, 0, {"8"}},  // no size known: one cell's worth
      {0, 80, {"Tarvelo needs a window of at least 80 x 24. This one is 80 x 0."}},
      {3, 0, {"8", "0", " "}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowNoticeLines(TerminalSize{24, 80}, TerminalSize{c.rows, c.columns}), c.lines)
        << c.columns << "x" << c.rows;
  }
}

}  // namespace
}  // namespace tarvelo
