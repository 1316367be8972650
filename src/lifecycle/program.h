// One run of the questionnaire on a back end, from the first screen to its end by one of the
// ways out: the normal end, the break key, or a fatal run-time error with its report.
#pragma once

#include "console/back_end.h"

namespace tarvelo {

// Exit statuses: a failure is never reported as success to a caller.
inline constexpr int kStatusNormal = 0;
inline constexpr int kStatusFatal = 1;

// Runs the script once and the end sequence after it, leaves the back end restored, and gives
// back the exit status.
int runProgram(ConsoleBackEnd& backEnd);

}  // namespace tarvelo
