#include "questionnaire/scoring.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "numeric/numeric_scan.h"
#include "errors/run_time_error.h"
#include "unit/test_console.h"

namespace tarvelo {
namespace {

// Answers as the user types them, converted the way the prompt converts them; missing ones are 0.
Answers typed(std::initializer_list<const char*> texts) {
  Answers answers{};
  std::size_t i = 0;
  for (const char* text : texts) answers[i++] = scanNumericField(text, 0).value;
  return answers;
}

Answers repeated(const char* text) {
  Answers answers{};
  answers.fill(scanNumericField(text, 0).value);
  return answers;
}

TEST(Scoring, SumRoundedToEvenAndTheVerdictItGives) {
  const struct {
    const char* label;
    Answers answers;
    Score score;
    Verdict verdict;
  } cases[] = {
      {"all 0", typed({}), 0, Verdict::NotDepressed},
      {"four yes", typed({"1", "1", "0", "1", "1"}), 4, Verdict::MaySuffer},
      {"statement 3 alone", typed({"0", "0", "1"}), 1, Verdict::SeriousStatement},
      {"statement 3 and all others", repeated("1"), 10, Verdict::SeriousStatement},
      {"3.5 rounds up to 4", typed({"1", "1", "0", "1", "0.5"}), 4, Verdict::MaySuffer},
      {"4.5 rounds down to 4", typed({"0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5"}),
       4, Verdict::MaySuffer},
      {"2.5 rounds down to 2", repeated("0.25"), 2, Verdict::NotDepressed},
      {"ten times just below 0.35", repeated("0.35"), 3, Verdict::NotDepressed},
      {"a negative answer", typed({"1", "1", "0", "1", "1", "1", "-2"}), 3,
       Verdict::NotDepressed},
      {"0.99999999 is exactly 1", typed({"0", "0", "0.99999999"}), 1, Verdict::SeriousStatement},
      {"0.5 is not 1", typed({"0", "0", "0.5"}), 0, Verdict::NotDepressed},
      // A 53-bit sum would round to exactly 3.5 and score 4.
      {"just below 3.5", typed({"1", "1", "0", "1", "0.5", "-1E-17"}), 3, Verdict::NotDepressed},
      {"-0.5 rounds to 0", typed({"-0.5"}), 0, Verdict::NotDepressed},
      {"-32768.5 rounds to the even -32768", typed({"-32768.5"}), -32768, Verdict::NotDepressed},
      {"-32767.5 rounds to -32768", typed({"-32767.5"}), -32768, Verdict::NotDepressed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Score score = computeScore(c.answers);
    EXPECT_EQ(score, c.score);
    EXPECT_EQ(chooseVerdict(c.answers, score), c.verdict);
  }
}

TEST(Scoring, ASumBelowTheScoreRangeIsAnOverflow) {
  for (const char* answer : {"-40000", "-32769", "-32768.6", "-1E30"}) {
    SCOPED_TRACE(answer);
    try {
      computeScore(typed({answer}));
      ADD_FAILURE() << "no overflow";
    } catch (const RaisedRunTimeError& raised) {
      EXPECT_EQ(raised.number, error::Overflow);
    }
  }
}

TEST(Scoring, TheThresholdIsFourAndOnlyAnswerThreeOverrides) {
  const Answers noThree = typed({"1"});
  EXPECT_EQ(chooseVerdict(noThree, 3), Verdict::NotDepressed);
  EXPECT_EQ(chooseVerdict(noThree, 4), Verdict::MaySuffer);
  EXPECT_EQ(chooseVerdict(noThree, -32768), Verdict::NotDepressed);
  EXPECT_EQ(chooseVerdict(typed({"1", "1", "1.0000001"}), 4), Verdict::MaySuffer);
  EXPECT_EQ(chooseVerdict(typed({"0", "0", "1", "-9"}), -8), Verdict::SeriousStatement);
}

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
  const std::string text = " You have made a very serious statement and should seek immediate help!";
  expectOnlyLine(5, 5, text, attributeFor(blinkingColorNumber(CgaColor::Green), kBlue));
  EXPECT_EQ(testing::rowText(screen_, 5, 5, 75), text);
}

}  // namespace
}  // namespace tarvelo
