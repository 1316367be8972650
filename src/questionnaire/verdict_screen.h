// The verdict's line on the results screen: each verdict's text in its place and colour.
#pragma once

#include "console/console.h"
#include "questionnaire/scoring.h"

namespace tarvelo {

// Draws the verdict line and leaves the colour at light grey on blue.
void drawVerdict(Console& console, Verdict verdict);

}  // namespace tarvelo
