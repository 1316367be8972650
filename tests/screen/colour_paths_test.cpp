// The questionnaire's screens on terminals with 16 colours, the 256-colour palette, true colour
// and no colour (NO_COLOR), cell by cell: the same characters everywhere; in the same CGA
// colours on the colour terminals, each in its own encoding; without colour, bars in reverse
// video, coloured text in bold, blink kept, all in the terminal's own colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/pty_session.h"
#include "screen/screen_model.h"

namespace tarvelo::screen_test {
namespace {

// Every cell's colours are encoded as `encoded` says.
template <typename Encoded>
::testing::AssertionResult everyCell(const Emulator& screen, Encoded encoded) {
  for (int row = 1; row <= screen.rows(); ++row)
    for (int column = 1; column <= screen.columns(); ++column)
      if (!encoded(screen.cell(row, column)))
        return ::testing::AssertionFailure() << "cell " << row << "," << column;
  return ::testing::AssertionSuccess();
}

bool inAnsiColours(const ScreenCell& cell) {
  return cell.foregroundIndex >= 0 && cell.foregroundIndex < 16 && cell.backgroundIndex >= 0 &&
         cell.backgroundIndex < 16;
}
bool inPaletteEntries(const ScreenCell& cell) {
  return cell.foregroundIndex >= 16 && cell.backgroundIndex >= 16;
}
bool inRgb(const ScreenCell& cell) { return cell.foregroundIsRgb && cell.backgroundIsRgb; }

struct Terminals {
  std::unique_ptr<PtySession> sixteen, palette, trueColour, noColour;

  Terminals() {
    auto start = [](std::map<std::string, std::optional<std::string>> environment) {
      PtyOptions options;
      options.environment = std::move(environment);
      return std::make_unique<PtySession>(std::vector<std::string>{TARVELO_BINARY}, options);
    };
    sixteen = start({{"TERM", "xterm"}});
    palette = start({{"TERM", "xterm-256color"}});
    trueColour = start({{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}});
    noColour = start({{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"NO_COLOR", "1"}});
  }
  std::vector<PtySession*> all() {
    return {sixteen.get(), palette.get(), trueColour.get(), noColour.get()};
  }

  // Types the same keys everywhere and waits until each waits for the next line.
  ::testing::AssertionResult typeEverywhere(const std::string& keys) {
    for (PtySession* session : all()) session->type(keys);
    return waitEverywhere();
  }
  ::testing::AssertionResult waitEverywhere() {
    for (PtySession* session : all())
      if (!session->waitForCursorShown())
        return ::testing::AssertionFailure() << session->transcript();
    return ::testing::AssertionSuccess();
  }

  void expectAlike(const std::string& label) {
    const Emulator& reference = sixteen->screen();
    EXPECT_TRUE(everyCell(reference, inAnsiColours)) << label << ", 16 colours";
    // What the 16-colour terminal shows, to compare the others with.
    const ScreenCapture shown = captureOf(reference);
    EXPECT_EQ(differencesFromModel(palette->screen(), shown), "") << label << ", 256 colours";
    EXPECT_TRUE(everyCell(palette->screen(), inPaletteEntries)) << label << ", 256 colours";
    EXPECT_EQ(differencesFromModel(trueColour->screen(), shown), "") << label << ", true colour";
    EXPECT_TRUE(everyCell(trueColour->screen(), inRgb)) << label << ", true colour";
    EXPECT_EQ(differencesFromModel(noColour->screen(), shown, true, true), "")
        << label << ", no colour";
    for (PtySession* session : all()) {
      EXPECT_EQ(session->screen().cursor().row, reference.cursor().row) << label;
      EXPECT_EQ(session->screen().cursor().column, reference.cursor().column) << label;
    }
  }
};

TEST(ColourPaths, EveryScreenAlikeInEachPath) {
  Terminals terminals;
  ASSERT_TRUE(terminals.waitEverywhere());
  terminals.expectAlike("title");
  const Emulator& plain = terminals.noColour->screen();
  EXPECT_TRUE(plain.cell(2, 28).bold);      // the red heading
  EXPECT_TRUE(plain.cell(24, 12).reverse);  // the prompt on magenta
  EXPECT_FALSE(plain.cell(4, 10).bold || plain.cell(4, 10).reverse);

  ASSERT_TRUE(terminals.typeEverywhere("\r"));
  terminals.expectAlike("statements");
  EXPECT_EQ(terminals.palette->screen().cell(2, 2).backgroundIndex, 130);  // brown, #AF5F00
  EXPECT_TRUE(plain.cell(2, 2).reverse);                                 // the bar on brown

  for (const char* answer : {"0\r", "0\r", "1\r", "0\r", "0\r", "0\r", "0\r", "0\r", "0\r", "0\r"})
    ASSERT_TRUE(terminals.typeEverywhere(answer));
  terminals.expectAlike("verdict");
  const ScreenCell verdict = plain.cell(5, 6);  // the blinking green verdict
  EXPECT_TRUE(verdict.bold && verdict.blink && !verdict.reverse);
  EXPECT_TRUE(plain.cell(24, 1).reverse);  // the exit prompt on brown
}

}  // namespace
}  // namespace tarvelo::screen_test
