#include "questionnaire/scoring.h"

namespace tarvelo {

Score computeScore(const Answers&) { return 0; }
Verdict chooseVerdict(const Answers&, Score) { return Verdict::NotDepressed; }
void drawVerdict(Console&, Verdict) {}

}  // namespace tarvelo
