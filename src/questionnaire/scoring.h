// Score and verdict: the rounded sum of the ten answers against a threshold of 4, overridden when
// statement 3 is answered exactly 1.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"

namespace tarvelo {

using Answer = float;
using Answers = std::array<Answer, 10>;
using Score = std::int16_t;

enum class Verdict { NotDepressed, MaySuffer, SeriousStatement };

// The sum in extended precision, in order, rounded to nearest with ties to even. A result outside
// -32768..32767 raises "Overflow".
Score computeScore(const Answers& answers);
Verdict chooseVerdict(const Answers& answers, Score score);
// Draws the verdict line in its place and colour and leaves the colour at (7, 1).
void drawVerdict(Console& console, Verdict verdict);

}  // namespace tarvelo
