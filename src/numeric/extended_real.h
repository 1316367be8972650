// Binary floating point with a 64-bit significand and the exponent range of the 80-bit extended
// format, done in integer arithmetic so that every machine gives the same bits. Every operation
// rounds to nearest, ties to even; results too small become subnormal or zero, results too large
// become infinity.
//
// The value is kept in the extended format's own encoding: 16 bits of sign and biased exponent
// (bias 16383) and a 64-bit significand whose top bit is the explicit integer bit. Only canonical
// encodings occur: zero, subnormals (exponent 0, top bit clear), normals (top bit set) and
// infinity (exponent 0x7FFF, significand 2^63). There are no NaNs: the system never forms
// infinity minus infinity or zero times infinity.
#pragma once

#include <compare>
#include <cstdint>

namespace tarvelo {

class ExtendedReal {
 public:
  static constexpr int kExponentBias = 16383;
  static constexpr std::uint16_t kMaxBiasedExponent = 0x7FFF;  // infinity

  constexpr ExtendedReal() = default;  // +0

  static constexpr ExtendedReal fromBits(std::uint16_t signAndExponent, std::uint64_t significand) {
    ExtendedReal x;
    x.signAndExponent_ = signAndExponent;
    x.significand_ = significand;
    return x;
  }
  // Exact: every uint64, float and double has an extended value.
  static ExtendedReal fromUint64(std::uint64_t value);
  static ExtendedReal fromDouble(double value);
  static ExtendedReal fromFloat(float value);

  constexpr std::uint16_t signAndExponent() const { return signAndExponent_; }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr bool isNegative() const { return (signAndExponent_ & 0x8000) != 0; }
  constexpr int biasedExponent() const { return signAndExponent_ & 0x7FFF; }
  constexpr bool isZero() const { return biasedExponent() == 0 && significand_ == 0; }
  constexpr bool isInfinite() const { return biasedExponent() == kMaxBiasedExponent; }

  constexpr ExtendedReal operator-() const {
    return fromBits(static_cast<std::uint16_t>(signAndExponent_ ^ 0x8000), significand_);
  }

  friend ExtendedReal operator+(ExtendedReal a, ExtendedReal b);
  friend ExtendedReal operator-(ExtendedReal a, ExtendedReal b) { return a + -b; }
  friend ExtendedReal operator*(ExtendedReal a, ExtendedReal b);
  // Numeric order: -0 equals +0.
  friend std::strong_ordering operator<=>(ExtendedReal a, ExtendedReal b);
  friend bool operator==(ExtendedReal a, ExtendedReal b) { return (a <=> b) == 0; }

  // The nearest integer, ties to even, kept in this format; the sign of a zero result is kept.
  ExtendedReal roundToInteger() const;
  // Rounded to the 53-bit double significand, ties to even; tiny results become subnormal or
  // zero, too large ones infinity.
  double toDouble() const;

 private:
  std::uint16_t signAndExponent_ = 0;
  std::uint64_t significand_ = 0;
};

}  // namespace tarvelo
