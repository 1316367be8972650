#include "numeric/extended_real.h"

#include <utility>

#include "numeric/bit_cast.h"

namespace tarvelo {
namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
// A significand s with biased exponent e stands for s * 2^(e - kSignificandScale).
constexpr int kSignificandScale = ExtendedReal::kExponentBias + 63;

// The working form of a finite value: sign, biased exponent, significand. Subnormals carry the
// exponent 1 with the integer bit clear, so that one formula gives the value of every encoding.
struct Unpacked {
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(ExtendedReal x) {
  const int exponent = x.biasedExponent() == 0 ? 1 : x.biasedExponent();
  return {x.isNegative(), exponent, x.significand()};
}

// As unpack, but a subnormal is shifted up until its integer bit is set (exponent below 1).
Unpacked unpackNormalized(ExtendedReal x) {
  Unpacked u = unpack(x);
  const int shift = std::countl_zero(u.significand);
  u.significand <<= shift;
  u.exponent -= shift;
  return u;
}

ExtendedReal pack(bool negative, int biasedExponent, std::uint64_t significand) {
  const auto sign = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
  return ExtendedReal::fromBits(static_cast<std::uint16_t>(sign | biasedExponent), significand);
}

ExtendedReal signedZero(bool negative) { return pack(negative, 0, 0); }
ExtendedReal signedInfinity(bool negative) {
  return pack(negative, ExtendedReal::kMaxBiasedExponent, kIntegerBit);
}

// Shifts right, folding every bit shifted out into the lowest bit (the sticky bit), so that a
// later rounding still sees whether anything nonzero was lost.
Uint128 shiftRightJamming(Uint128 value, int count) {
  if (count <= 0) return value;
  if (count >= 128) return value != 0 ? 1 : 0;
  const bool lost = (value << (128 - count)) != 0;
  return (value >> count) | (lost ? 1 : 0);
}

int countLeadingZeros(Uint128 value) {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  return high != 0 ? std::countl_zero(high)
                   : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
}

// Round-to-nearest-even decision for a kept part followed by dropped bits worth `dropped`
// against `half`, the value of the first dropped bit.
bool roundsUp(std::uint64_t kept, std::uint64_t dropped, std::uint64_t half) {
  return dropped > half || (dropped == half && (kept & 1) != 0);
}

// Drops the low `count` bits (count >= 1, possibly more than 64) of `bits`, rounding to nearest,
// ties to even. The result can be one unit above the kept width when the rounding carries.
std::uint64_t roundAwayLowBits(std::uint64_t bits, int count) {
  if (count > 64) return 0;  // below half of the kept unit
  if (count == 64) return bits > kIntegerBit ? 1 : 0;
  const std::uint64_t unit = std::uint64_t{1} << count;
  const std::uint64_t kept = bits >> count;
  return kept + static_cast<std::uint64_t>(roundsUp(kept, bits & (unit - 1), unit >> 1));
}

// The final step of every operation. The exact result is (wide / 2^64) * 2^(exponent -
// kSignificandScale), wide nonzero; any bits below wide's lowest have been jammed into it.
//   1. normalize: shift the leading one to the top of the 128 bits;
//   2. denormalize: a result below the normal range is shifted right to the least exponent;
//   3. round the 64-bit significand to nearest, ties to even, carrying into a new binade;
//   4. overflow: an exponent beyond the largest finite one gives infinity.
ExtendedReal normalizeRoundAndPack(bool negative, int exponent, Uint128 wide) {
  const int leadingZeros = countLeadingZeros(wide);
  wide <<= leadingZeros;
  exponent -= leadingZeros;

  const bool tiny = exponent < 1;
  if (tiny) {
    wide = shiftRightJamming(wide, 1 - exponent);
    exponent = 1;
  }

  auto significand = static_cast<std::uint64_t>(wide >> 64);
  const auto dropped = static_cast<std::uint64_t>(wide);
  if (roundsUp(significand, dropped, kIntegerBit)) {
    ++significand;
    if (significand == 0) {  // all ones rounded up: 2^64 becomes 2^63 of the next binade
      significand = kIntegerBit;
      ++exponent;
    }
  }

  if (tiny && (significand & kIntegerBit) == 0) return pack(negative, 0, significand);
  if (exponent >= ExtendedReal::kMaxBiasedExponent) return signedInfinity(negative);
  return pack(negative, exponent, significand);
}

// Both significands are placed with 63 bits of room below them: enough that, after jamming the
// smaller operand, a cancellation of at most one bit still leaves exact round and sticky bits,
// while a larger cancellation only happens when nothing was shifted out at all.
Uint128 placeWithGuardBits(std::uint64_t significand) { return Uint128{significand} << 63; }

ExtendedReal addMagnitudes(Unpacked larger, Unpacked smaller) {
  const Uint128 sum = placeWithGuardBits(larger.significand) +
                      shiftRightJamming(placeWithGuardBits(smaller.significand),
                                        larger.exponent - smaller.exponent);
  return normalizeRoundAndPack(larger.negative, larger.exponent + 1, sum);
}

ExtendedReal subtractMagnitudes(Unpacked larger, Unpacked smaller) {
  const Uint128 difference = placeWithGuardBits(larger.significand) -
                             shiftRightJamming(placeWithGuardBits(smaller.significand),
                                               larger.exponent - smaller.exponent);
  return normalizeRoundAndPack(larger.negative, larger.exponent + 1, difference);
}

bool magnitudeLess(Unpacked a, Unpacked b) {
  return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

}  // namespace

ExtendedReal ExtendedReal::fromUint64(std::uint64_t value) {
  if (value == 0) return ExtendedReal{};
  const int shift = std::countl_zero(value);
  return pack(false, kSignificandScale - shift, value << shift);
}

ExtendedReal ExtendedReal::fromDouble(double value) {
  const auto bits = bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto exponentField = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponentField == 0x7FF) return signedInfinity(negative);
  if (exponentField == 0) {
    if (fraction == 0) return signedZero(negative);
    // A subnormal double is fraction * 2^-1074; in this format it is normal.
    const int shift = std::countl_zero(fraction);
    return pack(negative, kSignificandScale - 1074 - shift, fraction << shift);
  }
  // (2^52 + fraction) * 2^(exponentField - 1075), the significand moved up by 11 bits.
  const std::uint64_t significand = ((std::uint64_t{1} << 52) | fraction) << 11;
  return pack(negative, exponentField - 1023 + kExponentBias, significand);
}

ExtendedReal ExtendedReal::fromFloat(float value) {
  return fromDouble(static_cast<double>(value));  // float to double is exact
}

ExtendedReal operator+(ExtendedReal a, ExtendedReal b) {
  if (a.isZero() && b.isZero()) return signedZero(a.isNegative() && b.isNegative());
  if (b.isZero() || a.isInfinite()) return a;
  if (a.isZero() || b.isInfinite()) return b;
  Unpacked x = unpack(a);
  Unpacked y = unpack(b);
  if (magnitudeLess(x, y)) std::swap(x, y);
  if (x.negative == y.negative) return addMagnitudes(x, y);
  if (x.exponent == y.exponent && x.significand == y.significand) return ExtendedReal{};  // +0
  return subtractMagnitudes(x, y);
}

ExtendedReal operator*(ExtendedReal a, ExtendedReal b) {
  const bool negative = a.isNegative() != b.isNegative();
  if (a.isZero() || b.isZero()) return signedZero(negative);
  if (a.isInfinite() || b.isInfinite()) return signedInfinity(negative);
  const Unpacked x = unpackNormalized(a);
  const Unpacked y = unpackNormalized(b);
  // x.s * y.s * 2^(x.e + y.e - 2 * scale) = (product / 2^64) * 2^(exponent - scale).
  const Uint128 product = Uint128{x.significand} * y.significand;
  return normalizeRoundAndPack(negative, x.exponent + y.exponent - kSignificandScale + 64, product);
}

std::strong_ordering operator<=>(ExtendedReal a, ExtendedReal b) {
  if (a.isZero() && b.isZero()) return std::strong_ordering::equal;
  if (a.isNegative() != b.isNegative())
    return a.isNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
  // Canonical encodings order like their magnitudes: exponent first, then significand.
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  std::strong_ordering magnitudeOrder = std::strong_ordering::equal;
  if (magnitudeLess(x, y)) magnitudeOrder = std::strong_ordering::less;
  if (magnitudeLess(y, x)) magnitudeOrder = std::strong_ordering::greater;
  return a.isNegative() ? 0 <=> magnitudeOrder : magnitudeOrder;
}

ExtendedReal ExtendedReal::roundToInteger() const {
  if (isInfinite()) return *this;
  // The significand has `fractionBits` bits below the binary point.
  const int fractionBits = kSignificandScale - biasedExponent();
  if (fractionBits <= 0) return *this;
  const std::uint64_t integer = roundAwayLowBits(significand_, fractionBits);
  if (integer == 0) return signedZero(isNegative());
  const ExtendedReal rounded = fromUint64(integer);
  return isNegative() ? -rounded : rounded;
}

double ExtendedReal::toDouble() const {
  const std::uint64_t sign = isNegative() ? std::uint64_t{1} << 63 : 0;
  if (isZero()) return bit_cast<double>(sign);
  constexpr std::uint64_t kInfinityBits = std::uint64_t{0x7FF} << 52;
  if (isInfinite()) return bit_cast<double>(sign | kInfinityBits);

  // The value is significand * 2^(unbiased - 63).
  const Unpacked u = unpack(*this);
  int unbiased = u.exponent - kExponentBias;
  constexpr int kLeastNormal = -1022;
  if (unbiased < kLeastNormal) {
    // Subnormal double: keep the bits at or above 2^-1074. Rounding up into 2^52 lands on the
    // least normal number, whose encoding is the same integer.
    const std::uint64_t kept = roundAwayLowBits(u.significand, 11 + (kLeastNormal - unbiased));
    return bit_cast<double>(sign | kept);
  }
  // Normal double: drop 11 of the 64 significand bits, then account for a carry into 2^53.
  std::uint64_t kept = roundAwayLowBits(u.significand, 11);
  if (kept == std::uint64_t{1} << 53) {
    kept >>= 1;
    ++unbiased;
  }
  if (unbiased > 1023) return bit_cast<double>(sign | kInfinityBits);
  const auto exponentField = static_cast<std::uint64_t>(unbiased + 1023);
  return bit_cast<double>(sign | (exponentField << 52) | (kept & ((std::uint64_t{1} << 52) - 1)));
}

}  // namespace tarvelo
