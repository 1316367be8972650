#include "questionnaire/scoring.h"

#include <string_view>

#include "numeric/extended_real.h"
#include "errors/run_time_error.h"

namespace tarvelo {
namespace {

struct VerdictLine {
  std::string_view text;
  int row;
  int column;
  int foreground;
  int background;
};

constexpr int kPlainForeground = colorNumber(CgaColor::LightGrey);
constexpr int kBlue = colorNumber(CgaColor::Blue);

constexpr VerdictLine lineFor(Verdict verdict) {
  switch (verdict) {
    case Verdict::NotDepressed:
      return {"             You do not seem to be suffering from serious depression.", 3, 1,
              kPlainForeground, kBlue};
    case Verdict::MaySuffer:
      return {"               You may be suffering from serious depression.", 3, 1,
              colorNumber(CgaColor::Yellow), kBlue};
    case Verdict::SeriousStatement:
      break;
  }
  return {" You have made a very serious statement and should seek immediate help!", 5, 5,
          blinkingColorNumber(CgaColor::Green), kBlue};
}

}  // namespace

Score computeScore(const Answers& answers) {
  // A double-precision sum is not enough: 1, 1, 0, 1, 0.5, -1E-17 would reach 3.5 and score 4.
  ExtendedReal sum = ExtendedReal::fromFloat(answers[0]);
  for (std::size_t i = 1; i < answers.size(); ++i) sum = sum + ExtendedReal::fromFloat(answers[i]);
  const ExtendedReal rounded = sum.roundToInteger();
  if (rounded < ExtendedReal::fromDouble(-32768.0) || rounded > ExtendedReal::fromDouble(32767.0))
    raiseRunTimeError(error::Overflow);
  return static_cast<Score>(rounded.toDouble());
}

Verdict chooseVerdict(const Answers& answers, Score score) {
  if (answers[2] == 1.0f) return Verdict::SeriousStatement;
  return score < 4 ? Verdict::NotDepressed : Verdict::MaySuffer;
}

void drawVerdict(Console& console, Verdict verdict) {
  const VerdictLine line = lineFor(verdict);
  console.locate(line.row, line.column);
  // The results screen was cleared in the plain colours, so the plain verdict needs no change.
  if (verdict != Verdict::NotDepressed) console.setColor(line.foreground, line.background);
  console.printLine(line.text);
  console.setColor(kPlainForeground, kBlue);
}

}  // namespace tarvelo
