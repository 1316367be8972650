// The terminal resized while a line is being typed: the program draws its frame again (here the
// emulator's content is wiped first, as a terminal that loses it on resize would), the typed
// line stands where it was with the cursor after it, and typing goes on from there, drawing only
// what it changes.
#include <gtest/gtest.h>

#include <string>

#include "support/pty_session.h"

namespace tarvelo::screen_test {
namespace {

constexpr char kFrameRow[] = " For YES <ENTER> (1) ......For NO <ENTER> (0)";
constexpr char kPrompt[] = "1. I feel downhearted, blue and sad. ";

bool frameAndLineIntact(const PtySession& session, const std::string& typed) {
  const Emulator& screen = session.screen();
  const std::string line = kPrompt + typed;
  const auto visible = [&](const std::string& text) {
    return text.substr(0, static_cast<std::size_t>(screen.columns()));
  };
  const bool cursorAfterLine =
      screen.cursor().row == 4 && screen.cursor().column == static_cast<int>(line.size()) + 1;
  return screen.rowText(2) == visible(kFrameRow) && screen.rowText(4) == visible(line) &&
         (line.size() >= static_cast<std::size_t>(screen.columns()) || cursorAfterLine);
}

TEST(ResizeMidLine, FrameAndLineAreDrawnAgainAndTypingGoesOn) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\r");
  ASSERT_TRUE(session.waitForText(kPrompt)) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("1 2");
  ASSERT_TRUE(session.waitForText("sad. 1 2")) << session.transcript();
  ASSERT_TRUE(session.waitQuiet());

  struct Step {
    int rows;
    int columns;
    const char* typed;  // after the resize
  };
  const Step steps[] = {
      {30, 100, ""},
      {24, 90, " 3"},  // the fewest rows that show the frame
      {25, 80, "4"},
  };
  std::string line = "1 2";
  for (const Step& step : steps) {
    const std::string label = std::to_string(step.rows) + "x" + std::to_string(step.columns);
    session.screen().feed("\x1b[H\x1b[2J");
    session.resize(step.rows, step.columns);
    ASSERT_TRUE(session.waitUntil([&] { return frameAndLineIntact(session, line); }))
        << label << session.transcript();
    ASSERT_TRUE(session.waitQuiet()) << label;
    const std::size_t redrawn = session.output().size();
    session.type(step.typed);
    line += step.typed;
    ASSERT_TRUE(session.waitUntil([&] { return frameAndLineIntact(session, line); }))
        << label << session.transcript();
    // Drawn again once: what is typed after it writes only the change.
    ASSERT_TRUE(session.waitQuiet()) << label;
    EXPECT_EQ(session.output().find("For YES", redrawn), std::string::npos) << label;
  }
  session.type("\b\b\b\b\b0\r");  // "1", then 0 after it: 10, asked again
  ASSERT_TRUE(session.waitUntil([&] {
    return session.screen().rowText(5) == "1. I feel downhearted, blue and sad.";
  })) << session.transcript();
}

}  // namespace
}  // namespace tarvelo::screen_test
