// Score and verdict: the rounded sum of the ten answers against a threshold of 4, overridden when
// statement 3 is answered exactly 1. Pure: the verdict screen draws the result.
#pragma once

#include <array>
#include <cstdint>

#include "console/key_source.h"

namespace tarvelo {

using Answer = float;
using Answers = std::array<Answer, 10>;
using Score = std::int16_t;

// The sum in extended precision, in order, rounded to nearest with ties to even. A result outside
// -32768..32767 raises "Overflow".
Score computeScore(const Answers& answers);
Verdict chooseVerdict(const Answers& answers, Score score);

}  // namespace tarvelo
