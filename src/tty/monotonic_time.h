// Time as the tty back end's waits count it: the monotonic clock (never set back), in whole
// milliseconds.
#pragma once

#include <time.h>

namespace tarvelo {

timespec monotonicNow();
// Whole milliseconds from `earlier` to `later`, rounded towards zero (negative when `later` is
// the earlier).
long millisecondsBetween(const timespec& earlier, const timespec& later);
// A wait of `milliseconds` (0 or more), as ppoll takes it.
timespec durationOf(int milliseconds);

}  // namespace tarvelo
