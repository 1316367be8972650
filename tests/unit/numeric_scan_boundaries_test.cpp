// The scanner at the edges of its character classes, its integer limits and its 18 digits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "numeric/numeric_scan.h"

namespace tarvelo {
namespace {

struct EdgeCase {
  std::string text;
  ScanOutcome outcome;
  float value;  // compared bit for bit when Accepted
  int terminator = kEndOfText;
};

constexpr ScanOutcome kAccepted = ScanOutcome::Accepted;
constexpr ScanOutcome kMismatch = ScanOutcome::TypeMismatch;

const EdgeCase kEdgeCases[] = {
    // The characters just outside the digits, the letters and the signs end the number.
    {"1/", kAccepted, 1.0f, '/'},
    {"1E1/", kAccepted, 10.0f, '/'},
    {"1z", kAccepted, 1.0f, 'Z'},
    {"1y", kAccepted, 1.0f, 'Y'},
    {"&H1:", kAccepted, 1.0f, ':'},
    {"&H1@", kAccepted, 1.0f, '@'},
    {"&H1G", kAccepted, 1.0f, 'G'},
    {"&H+1", kAccepted, 1.0f},
    {"&O+17", kAccepted, 15.0f},
    {"&H,1", kAccepted, 0.0f, ','},
    {"&H*1", kAccepted, 0.0f, '*'},
    // Blanks inside the exponent and after a second point before any digit.
    {"1E1 2", kAccepted, 1e12f},
    {"1E1\r2", kAccepted, 1e12f},
    {"..\rE2", kAccepted, 0.0f},
    {".. E2", kAccepted, 0.0f},
    // One past each integer limit, on the negative side.
    {"-32769%", kMismatch, 0.0f},
    {"-2147483649&", kMismatch, 0.0f},
    {"-3000000000&", kMismatch, 0.0f},
    {"-2147483648&", kAccepted, -2147483648.0f},
    {"&H-8001%", kMismatch, 0.0f},
    {"&H-8000%", kAccepted, -32768.0f},
    // 1 + 3 * 2^-24 is a tie between two singles that rounds up to the even 1 + 2^-22; the
    // double just below it rounds down to 1 + 2^-23. The 18th digit lifts the first text above
    // the midpoint between those two doubles; the 19th digit of the second would, but is dropped.
    {"1.00000017881393429", kAccepted, 1.0f + 0x1p-22f},
    {"1.0000001788139342", kAccepted, 1.0f + 0x1p-23f},
    {"1.000000178813934219", kAccepted, 1.0f + 0x1p-23f},
};

TEST(NumericScanBoundaries, EdgesOfTheSyntaxAndTheLimits) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(c.text);
    const NumericScanResult result = scanNumericField(c.text, 0);
    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome != kAccepted || result.outcome != kAccepted) continue;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(result.value), std::bit_cast<std::uint32_t>(c.value))
        << result.value << " instead of " << c.value;
    EXPECT_EQ(result.terminator, c.terminator);
  }
}

}  // namespace
}  // namespace tarvelo
