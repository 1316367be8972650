// ExtendedReal on its own, on any machine: the exact loads, the order, and the rounding rules at
// their decisive points. The full proof is the hardware comparison and the cross-machine digest.
#include "numeric/extended_real.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tarvelo {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// significand * 2^(exponent - 63)
ExtendedReal value(int exponent, std::uint64_t significand) {
  return ExtendedReal::fromBits(static_cast<std::uint16_t>(exponent + ExtendedReal::kExponentBias),
                                significand);
}

std::uint64_t bitsOf(double d) { return std::bit_cast<std::uint64_t>(d); }

TEST(ExtendedReal, LoadsAreExactAndConvertBack) {
  for (const double d : {0.0, -0.0, 1.0, -2.5, 0.1, DBL_MAX, -DBL_MIN, DBL_TRUE_MIN,
                         3 * DBL_TRUE_MIN, 0x1.fffffffffffffp-1023, 1e300, -1e-310})
    EXPECT_EQ(bitsOf(ExtendedReal::fromDouble(d).toDouble()), bitsOf(d)) << d;
  EXPECT_EQ(ExtendedReal::fromFloat(FLT_TRUE_MIN).toDouble(), static_cast<double>(FLT_TRUE_MIN));
  EXPECT_EQ(ExtendedReal::fromUint64(~std::uint64_t{0}).significand(), ~std::uint64_t{0});
  EXPECT_EQ(ExtendedReal::fromUint64(1), value(0, kTop));
  EXPECT_TRUE(ExtendedReal::fromDouble(INFINITY).isInfinite());
}

TEST(ExtendedReal, OrderTreatsZerosAsEqualAndSubnormalsAsSmallest) {
  const ExtendedReal leastSubnormal = ExtendedReal::fromBits(0, 1);
  const ExtendedReal leastNormal = ExtendedReal::fromBits(1, kTop);
  EXPECT_EQ(ExtendedReal{}, -ExtendedReal{});
  EXPECT_LT(ExtendedReal{}, leastSubnormal);
  EXPECT_LT(-leastSubnormal, -ExtendedReal{});
  EXPECT_LT(ExtendedReal::fromBits(0, kTop - 1), leastNormal);
  EXPECT_LT(-leastNormal, -ExtendedReal::fromBits(0, kTop - 1));
  EXPECT_LT(value(0, ~std::uint64_t{0}), value(1, kTop));
  EXPECT_LT(ExtendedReal::fromDouble(-1e300), ExtendedReal::fromDouble(-1e-300));
  EXPECT_GT(ExtendedReal::fromDouble(INFINITY), ExtendedReal::fromDouble(DBL_MAX));
}

TEST(ExtendedReal, ArithmeticRoundsTiesToEven) {
  const ExtendedReal one = value(0, kTop);
  const ExtendedReal halfUlp = value(-64, kTop);
  EXPECT_EQ(one + halfUlp, one);                                   // tie, 1 is even
  EXPECT_EQ(value(0, kTop | 1) + halfUlp, value(0, kTop | 2));     // tie, up to even
  EXPECT_EQ(value(0, ~std::uint64_t{0}) + halfUlp, value(1, kTop));  // carry into the next binade
  EXPECT_EQ(one - value(-1, ~std::uint64_t{0}), halfUlp);           // complete cancellation
  EXPECT_EQ(one - value(-200, kTop), one);
  EXPECT_EQ(one - value(-65, kTop), one);                  // tie below 1: 1 is even
  EXPECT_EQ(one - value(-65, kTop | 1), value(-1, ~std::uint64_t{0}));
  const ExtendedReal x = value(0, kTop | (std::uint64_t{1} << 31));  // 1 + 2^-32
  EXPECT_EQ(x * x, value(0, kTop | (std::uint64_t{1} << 32)));       // 1 + 2^-31 (+ 2^-64 tie)
  EXPECT_TRUE((value(16383, kTop) * value(1, kTop)).isInfinite());
  EXPECT_EQ(ExtendedReal::fromBits(0, 1) * value(-1, kTop), ExtendedReal{});  // tie at zero
  EXPECT_FALSE((one - one).isNegative());
}

TEST(ExtendedReal, RoundingToIntegerAndToDouble) {
  const struct {
    double in, out;
  } integers[] = {{0.5, 0.0}, {1.5, 2.0}, {2.5, 2.0}, {3.5, 4.0}, {4.5, 4.0}, {-0.5, -0.0},
                  {-32768.5, -32768.0}, {0.49999999999999994, 0.0}, {1e300, 1e300}};
  for (const auto& c : integers)
    EXPECT_EQ(bitsOf(ExtendedReal::fromDouble(c.in).roundToInteger().toDouble()), bitsOf(c.out))
        << c.in;
  EXPECT_EQ(value(62, ~std::uint64_t{0}).roundToInteger(), value(63, kTop));  // 2^63 - 1/2 -> 2^63

  EXPECT_EQ(value(0, kTop | (std::uint64_t{1} << 10)).toDouble(), 1.0);  // 1 + 2^-53: tie, even
  EXPECT_EQ(value(0, kTop | (std::uint64_t{3} << 10)).toDouble(), 1.0 + 0x1p-51);
  EXPECT_EQ(value(1023, ~std::uint64_t{0} << 10).toDouble(), INFINITY);  // DBL_MAX + half ulp
  EXPECT_EQ(value(1023, (~std::uint64_t{0} << 10) - 1).toDouble(), DBL_MAX);
  EXPECT_EQ(value(-1075, kTop).toDouble(), 0.0);                  // half the least subnormal
  EXPECT_EQ(value(-1075, kTop | 1).toDouble(), DBL_TRUE_MIN);
  EXPECT_EQ(value(-1023, ~std::uint64_t{0}).toDouble(), DBL_MIN);  // rounds up into the normals
  EXPECT_EQ(bitsOf(value(-1100, kTop).toDouble()), bitsOf(0.0));
  EXPECT_EQ(bitsOf((-value(-1100, kTop)).toDouble()), bitsOf(-0.0));
}

}  // namespace
}  // namespace tarvelo
