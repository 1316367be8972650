#include "questionnaire/verdict_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_consoles.h"

namespace tarvelo {
namespace {

constexpr int kBlue = colorNumber(CgaColor::Blue);
constexpr TextAttribute kLightGreyOnBlue = attributeFor(colorNumber(CgaColor::LightGrey), kBlue);

// The results screen as the script leaves it before the verdict: cleared in light grey on blue.
class VerdictDrawing : public ::testing::Test {
 protected:
  VerdictDrawing() {
    console_.setColor(CgaColor::LightGrey, CgaColor::Blue);
    console_.clearScreen();
  }

  // Everything except `text` at (row, column) in `attribute` is the cleared screen.
  void expectOnlyLine(int row, int column, const std::string& text, TextAttribute attribute) {
    for (int r = 1; r <= screen_.rows(); ++r) {
      for (int c = 1; c <= screen_.width(); ++c) {
        const bool inText = r == row && c >= column && c < column + static_cast<int>(text.size());
        const Cell expected{
            inText ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(c - column)])
                   : std::uint8_t{' '},
            inText ? attribute : kLightGreyOnBlue};
        if (screen_.cell(r, c) != expected) {
          ADD_FAILURE() << "cell (" << r << ", " << c << ") is '" << screen_.cell(r, c).code
                        << "' 0x" << std::hex << int{screen_.cell(r, c).attribute};
          return;
        }
      }
    }
    EXPECT_EQ(screen_.cursorRow(), row + 1);
    EXPECT_EQ(screen_.cursorColumn(), 1);
    EXPECT_EQ(screen_.colorSetting().foreground, colorNumber(CgaColor::LightGrey));
    EXPECT_EQ(screen_.colorSetting().background, colorNumber(CgaColor::Blue));
    EXPECT_EQ(screen_.currentAttribute(), kLightGreyOnBlue);
    EXPECT_EQ(test_.output.bytes(), "");
  }

  testing::TestConsole test_;
  Console& console_ = test_.console;
  const TextScreen& screen_ = test_.screen;
};

TEST_F(VerdictDrawing, NotDepressedInLightGreyAtRowThree) {
  drawVerdict(console_, Verdict::NotDepressed);
  expectOnlyLine(3, 1, "             You do not seem to be suffering from serious depression.",
                 kLightGreyOnBlue);
}

TEST_F(VerdictDrawing, MaySufferInYellowAtRowThree) {
  drawVerdict(console_, Verdict::MaySuffer);
  expectOnlyLine(3, 1, "               You may be suffering from serious depression.",
                 attributeFor(colorNumber(CgaColor::Yellow), kBlue));
}

TEST_F(VerdictDrawing, SeriousStatementBlinkingGreenAtRowFiveColumnFive) {
  drawVerdict(console_, Verdict::SeriousStatement);
  const std::string text =
      " You have made a very serious statement and should seek immediate help!";
  expectOnlyLine(5, 5, text, attributeFor(blinkingColorNumber(CgaColor::Green), kBlue));
  EXPECT_EQ(testing::rowText(screen_, 5, 5, 75), text);
}

}  // namespace
}  // namespace tarvelo
