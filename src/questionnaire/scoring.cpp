/*
 * Adds the ten answers into a 16-bit score, then picks the verdict from that score and the third
 * answer.
 */
#include "questionnaire/scoring.h"

#include "errors/run_time_error.h"
#include "numeric/extended_real.h"

namespace tarvelo {

Score computeScore(const Answers& answers) {
  // A double-precision sum is not enough: 1, 1, 0, 1, 0.5, -1E-17 would reach 3.5 and score 4.
  ExtendedReal sum = ExtendedReal::fromFloat(answers[0]);
  for (std::size_t i = 1; i < answers.size(); ++i) sum = sum + ExtendedReal::fromFloat(answers[i]);
  const ExtendedReal rounded = sum.roundToInteger();
  // Tested after rounding and before the narrowing cast: 32767.5 goes to the even 32768 and
  // raises, while 32767.25 passes as 32767.
  if (rounded < ExtendedReal::fromDouble(-32768.0) || rounded > ExtendedReal::fromDouble(32767.0))
    raiseRunTimeError(error::Overflow);
  return static_cast<Score>(rounded.toDouble());
}

Verdict chooseVerdict(const Answers& answers, Score score) {
  if (answers[2] == 1.0f) return Verdict::SeriousStatement;
  return score < 4 ? Verdict::NotDepressed : Verdict::MaySuffer;
}

}  // namespace tarvelo
