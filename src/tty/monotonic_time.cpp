#include "tty/monotonic_time.h"

namespace tarvelo {

timespec monotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

long millisecondsBetween(const timespec& earlier, const timespec& later) {
  const long long nanoseconds =
      (later.tv_sec - earlier.tv_sec) * 1'000'000'000LL + (later.tv_nsec - earlier.tv_nsec);
  return static_cast<long>(nanoseconds / 1'000'000);
}

timespec durationOf(int milliseconds) {
  return timespec{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
}

}  // namespace tarvelo
