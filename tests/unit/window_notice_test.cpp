// The window rule and the notice's wording: the longest wording that fits the window, wrapped at
// blanks, sizes never broken.
#include "terminal_codec/window_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelo {
namespace {

TEST(WindowNotice, TheFrameNeeds24RowsAndTheModelsWidth) {
  struct Case {
    int rows, columns, modelWidth;
    bool fits;
  };
  const Case cases[] = {
      {24, 80, 80, true},  {25, 80, 80, true},   {50, 132, 80, true}, {23, 80, 80, false},
      {24, 79, 80, false}, {25, 40, 80, false},  {25, 40, 40, true},  {24, 60, 40, true},
      {23, 40, 40, false}, {25, 39, 40, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(windowShowsFrame(TerminalSize{c.rows, c.columns}, c.modelWidth), c.fits)
        << c.columns << "x" << c.rows << " for a model " << c.modelWidth << " wide";
  }
  EXPECT_EQ(leastWindowFor(80), (TerminalSize{24, 80}));
  EXPECT_EQ(leastWindowFor(40), (TerminalSize{24, 40}));
}

TEST(WindowNotice, WordedToFitTheWindow) {
  struct Case {
    int rows, columns;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {20,
       80,
       {"Tarvelo needs a window of at least 80 x 24. This one is 80 x 20. Please make it",
        "larger."}},
      {24,
       60,
       {"Tarvelo needs a window of at least 80 x 24. This one is",
        "60 x 24. Please make it larger."}},
      {20,
       70,
       {"Tarvelo needs a window of at least 80 x 24. This one is 70 x 20.",
        "Please make it larger."}},
      {5,
       20,
       {"Tarvelo needs a", "window of at least", "80 x 24. This one is", "20 x 5. Please make",
        "it larger."}},
      // Fewer rows: shorter wordings.
      {1, 80, {"Tarvelo needs a window of at least 80 x 24. This one is 80 x 1."}},
      {3, 20, {"Window too small:", "needs 80 x 24, has", "20 x 3."}},
      {1, 40, {"Too small: needs 80 x 24"}},
      {2, 10, {"80 x 24"}},
      // Narrower than a size: the size is cut, and the lines to the rows.
      {1, 5, {"80 x "}},
      {3, 3, {"80 ", "x 2", "4"}},
      {1, 1, {"8"}},  // the smallest window there is
  };
  for (const Case& c : cases) {
    const TerminalSize window{c.rows, c.columns};
    const std::vector<std::string> lines = windowNoticeLines(TerminalSize{24, 80}, window);
    EXPECT_EQ(lines, c.lines) << c.columns << "x" << c.rows;
    EXPECT_LE(lines.size(), static_cast<std::size_t>(c.rows));
    for (const std::string& line : lines)
      EXPECT_LE(line.size(), static_cast<std::size_t>(c.columns)) << line;
  }
}

TEST(WindowNotice, AFortyColumnModelAsksForFortyColumns) {
  EXPECT_EQ(windowNoticeLines(leastWindowFor(40), TerminalSize{20, 40}),
            (std::vector<std::string>{"Tarvelo needs a window of at least",
                                      "40 x 24. This one is 40 x 20. Please", "make it larger."}));
}

// At the end's wait the end's own lines stand under the notice; a narrow window wraps them, and
// where the notice leaves no room they stand alone, their last rows when even they do not fit.
TEST(WindowNotice, TheEndsLinesUnderTheNotice) {
  const std::vector<std::string> report = {"", "Overflow in module TARVELO  at address 1A2F:0240",
                                           "", "Hit any key to return to system"};
  const struct {
    int rows, columns;
    std::vector<std::string> lines;
  } cases[] = {
      {8,
       60,
       {"Tarvelo needs a window of at least 80 x 24. This one is", "60 x 8. Please make it larger.",
        "", "Overflow in module TARVELO  at address 1A2F:0240", "",
        "Hit any key to return to system"}},
      {6,  // the fullest wording in the two rows left exactly
       60,
       {"Tarvelo needs a window of at least 80 x 24. This one is", "60 x 6. Please make it larger.",
        "", "Overflow in module TARVELO  at address 1A2F:0240", "",
        "Hit any key to return to system"}},
      {5,
       60,
       {"Window too small: needs 80 x 24, has 60 x 5.", "",
        "Overflow in module TARVELO  at address 1A2F:0240", "", "Hit any key to return to system"}},
      {4,
       60,
       {"Overflow in module TARVELO  at address 1A2F:0240", "", "Hit any key to return to system"}},
      {2, 30, {"Hit any key to return to", "system"}},
      // One cell: the last letter; a window that reports no size counts as one cell.
      {1, 1, {"m"}},
      {0, 0, {"m"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windowNoticeLines(TerminalSize{24, 80}, TerminalSize{c.rows, c.columns}, report),
              c.lines)
        << c.columns << "x" << c.rows;
  }
  EXPECT_EQ(windowNoticeLines(TerminalSize{24, 80}, TerminalSize{5, 80}, {}),
            windowNoticeLines(TerminalSize{24, 80}, TerminalSize{5, 80}));
}

}  // namespace
}  // namespace tarvelo
