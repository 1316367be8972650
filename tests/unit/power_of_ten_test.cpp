// Every power-of-ten entry must be the exact power rounded to the nearest ExtendedReal. The exact
// powers are recomputed here with a small unsigned big integer, not taken from a second table.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "numeric/power_of_ten.h"

namespace tarvelo {
namespace {

// Little-endian 32-bit limbs.
class BigUnsigned {
 public:
  explicit BigUnsigned(std::uint32_t value) : limbs_{value} {}
  static BigUnsigned powerOfTwo(int exponent) {
    BigUnsigned result(0);
    result.limbs_.assign(static_cast<std::size_t>(exponent / 32 + 1), 0);
    result.limbs_.back() = std::uint32_t{1} << (exponent % 32);
    return result;
  }

  void multiplyBy(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  // Returns the remainder.
  std::uint32_t divideBy(std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (auto limb = limbs_.rbegin(); limb != limbs_.rend(); ++limb) {
      const std::uint64_t current = (remainder << 32) | *limb;
      *limb = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
    return static_cast<std::uint32_t>(remainder);
  }
  int bitLength() const {
    for (std::size_t i = limbs_.size(); i-- > 0;)
      if (limbs_[i] != 0) return static_cast<int>(32 * i) + 32 - std::countl_zero(limbs_[i]);
    return 0;
  }
  bool bit(int index) const {
    const auto limb = static_cast<std::size_t>(index / 32);
    return index >= 0 && limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1) != 0;
  }
  bool anyBitBelow(int index) const {
    for (int i = 0; i < index; ++i)
      if (bit(i)) return true;
    return false;
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

// n * 2^scale rounded to a 64-bit significand, ties to even, as an ExtendedReal; `inexact`
// says that bits below n's lowest were already lost (they lie below any tie).
ExtendedReal roundToExtended(const BigUnsigned& n, int scale, bool inexact) {
  const int length = n.bitLength();
  const int dropped = length - 64;
  std::uint64_t significand = 0;
  for (int i = 0; i < 64; ++i) significand = (significand << 1) | (n.bit(length - 1 - i) ? 1 : 0);
  int exponent = length - 1 + scale;  // of the leading bit
  const bool roundBit = n.bit(dropped - 1);
  const bool sticky = inexact || n.anyBitBelow(dropped - 1);
  if (roundBit && (sticky || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return ExtendedReal::fromBits(static_cast<std::uint16_t>(exponent + ExtendedReal::kExponentBias),
                                significand);
}

ExtendedReal exactPowerRounded(int exponent) {
  if (exponent > 0) {
    BigUnsigned power(1);
    for (int i = 0; i < exponent; ++i) power.multiplyBy(10);
    return roundToExtended(power, 0, false);
  }
  // 10^-k = (2^s / 10^k) * 2^-s, with s large enough for 66 quotient bits.
  const int k = -exponent;
  const int s = 4 * k + 70;
  BigUnsigned quotient = BigUnsigned::powerOfTwo(s);
  bool inexact = false;
  for (int i = 0; i < k; ++i) inexact = quotient.divideBy(10) != 0 || inexact;
  return roundToExtended(quotient, -s, inexact);
}

TEST(PowerOfTenTable, EachEntryIsTheExactPowerRoundedToNearest) {
  std::set<int> exponents;
  for (const PowerOfTen& entry : powerOfTenTable()) {
    exponents.insert(entry.exponent);
    const ExtendedReal expected = exactPowerRounded(entry.exponent);
    EXPECT_EQ(entry.value.signAndExponent(), expected.signAndExponent()) << entry.exponent;
    EXPECT_EQ(entry.value.significand(), expected.significand()) << entry.exponent;
  }
  std::set<int> listed;
  for (int sign : {1, -1}) {
    for (int e = 1; e <= 7; ++e) listed.insert(sign * e);
    for (int e = 8; e <= 56; e += 8) listed.insert(sign * e);
    for (int e : {64, 128, 192, 256}) listed.insert(sign * e);
  }
  listed.insert(-320);
  EXPECT_EQ(exponents, listed);
  EXPECT_EQ(powerOfTenTable().size(), listed.size());
}

TEST(PowerOfTenTable, ScalingUsesOneFactorPerOctalDigit) {
  // 10^27 is the largest exact power; 10^-1 * 10^-8 * 10^-64 must equal the chained products.
  const ExtendedReal one = ExtendedReal::fromUint64(1);
  EXPECT_EQ(scaleByPowerOfTen(one, 27), ExtendedReal::fromUint64(1000000000000000000ULL) *
                                            ExtendedReal::fromUint64(1000000000ULL));
  auto entry = [](int exponent) {
    for (const PowerOfTen& e : powerOfTenTable())
      if (e.exponent == exponent) return e.value;
    return ExtendedReal{};
  };
  EXPECT_EQ(scaleByPowerOfTen(one, -73), one * entry(-1) * entry(-8) * entry(-64));
  EXPECT_EQ(scaleByPowerOfTen(one, -346), one * entry(-2) * entry(-24) * entry(-320));
  EXPECT_EQ(scaleByPowerOfTen(one, 314), one * entry(2) * entry(56) * entry(256));
  EXPECT_EQ(scaleByPowerOfTen(one, 0), one);
}

// Distance in units in the last place between two positive normal values of one binade.
std::uint64_t ulpsApart(ExtendedReal a, ExtendedReal b) {
  EXPECT_EQ(a.signAndExponent(), b.signAndExponent());
  return a.significand() > b.significand() ? a.significand() - b.significand()
                                           : b.significand() - a.significand();
}

// The table ends at 10^256 and 10^-320; exponents past its end still scale by the right power
// (the last entry applied again), never by an entry of the other sign or a dropped digit.
TEST(PowerOfTenTable, ExponentsBeyondTheTableScaleByTheRightPower) {
  const ExtendedReal one = ExtendedReal::fromUint64(1);
  for (int exponent : {320, 333, 383, 448, 511, 600, -384, -400, -447, -511, -600}) {
    SCOPED_TRACE(exponent);
    EXPECT_LE(ulpsApart(scaleByPowerOfTen(one, exponent), exactPowerRounded(exponent)), 3u);
  }
  EXPECT_TRUE(scaleByPowerOfTen(one, 5000).isInfinite());
  EXPECT_TRUE(scaleByPowerOfTen(one, -5000).isZero());
  EXPECT_TRUE(scaleByPowerOfTen(ExtendedReal{}, 100000).isZero());
}

}  // namespace
}  // namespace tarvelo
