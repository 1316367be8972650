/*
 * Checks the two steps that turn a set of answers into a result: computeScore adds and rounds
 * them, and chooseVerdict then takes the answers together with that score. The answers start as
 * text and go through scanNumericField, so the cases also cover what single precision does to a
 * typed number.
 */
#include "questionnaire/scoring.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "numeric/numeric_scan.h"
#include "errors/run_time_error.h"

namespace tarvelo {
namespace {

// Answers as the user types them, converted the way the prompt converts them; missing ones are 0.
Answers typed(std::initializer_list<const char*> texts) {
  // Zeroed first, so a short list leaves the remaining answers at 0. The index below is not
  // checked: a list must not be longer than Answers.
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
  // Ties go to the even neighbour: 3.5 and 4.5 both score 4, and 2.5 scores 2. As a float 0.35 is
  // slightly less than 0.35, so ten of them stay under 3.5 and score 3, while 0.99999999 becomes
  // exactly 1 and triggers the serious verdict.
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
      {"4.5 rounds down to 4",
       typed({"0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5"}), 4,
       Verdict::MaySuffer},
      {"2.5 rounds down to 2", repeated("0.25"), 2, Verdict::NotDepressed},
      {"ten times just below 0.35", repeated("0.35"), 3, Verdict::NotDepressed},
      {"a negative answer", typed({"1", "1", "0", "1", "1", "1", "-2"}), 3, Verdict::NotDepressed},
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
  // The range is tested after rounding: -32768.5 still fits as -32768, but -32768.6 rounds to
  // -32769 and overflows.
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
  // These answers add up to 1; the scores passed with them are chosen freely, to test the
  // threshold by itself.
  const Answers noThree = typed({"1"});
  EXPECT_EQ(chooseVerdict(noThree, 3), Verdict::NotDepressed);
  EXPECT_EQ(chooseVerdict(noThree, 4), Verdict::MaySuffer);
  EXPECT_EQ(chooseVerdict(noThree, -32768), Verdict::NotDepressed);
  // 1.0000001 stays just above 1 as a float, and the override needs exactly 1, so the score
  // decides.
  EXPECT_EQ(chooseVerdict(typed({"1", "1", "1.0000001"}), 4), Verdict::MaySuffer);
  EXPECT_EQ(chooseVerdict(typed({"0", "0", "1", "-9"}), -8), Verdict::SeriousStatement);
}

}  // namespace
}  // namespace tarvelo
