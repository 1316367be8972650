// The operations of the digest stream: every pair of boundary values for each operation, then
// seeded random operands drawn so that they reach cancellations, ties, subnormal results and
// overflow. The generator uses only integer arithmetic of fixed width, so every machine builds the
// same stream.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "unit/extended_real_digest.h"

namespace tarvelo::testing {


inline std::vector<ExtendedReal> boundaryValues() {
  const auto x = [](std::uint16_t exponent, std::uint64_t significand) {
    return ExtendedReal::fromBits(exponent, significand);
  };
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
  const std::vector<ExtendedReal> positive = {
      x(0, 0),                   // zero
      x(0, 1),                   // least subnormal
      x(0, 3),                   //
      x(0, kTop - 1),            // greatest subnormal
      x(1, kTop),                // least normal
      x(1, kTop | 1),            //
      x(0x3FFE, kTop),           // 0.5
      x(0x3FFF, kTop),           // 1
      x(0x3FFF, kTop | 1),       // 1 + ulp
      x(0x3FFF, kAllOnes),       // 2 - ulp
      x(0x3FFF, kTop | kTop >> 1),  // 1.5
      x(0x4000, kTop | kTop >> 2),  // 2.5
      x(0x3FBF, kTop),           // 2^-64, half an ulp of 1
      x(0x3FC0, kTop),           // 2^-63
      x(0x403D, kAllOnes),       // 2^63 - 1/2
      x(0x403E, kTop),           // 2^63
      x(0x403E, kAllOnes),       // 2^64 - 1
      x(0x3FFF, 0xFFFFFFFFFFFFF800),  // 2 - 2^-52: a double boundary
      x(0x3FFF, 0x8000000000000400),  // 1 + 2^-53: a double tie
      x(0x3FFF, 0x8000000000000C00),  // 1 + 3 * 2^-53: a double tie, rounds up
      x(0x43FE, 0xFFFFFFFFFFFFF800),  // greatest double
      x(0x43FE, 0xFFFFFFFFFFFFFC00),  // greatest double plus half its ulp
      x(0x3C01, kTop),           // least normal double
      x(0x3BCC, kTop),           // 2^-1075: half the least subnormal double
      x(0x3BCC, kTop | 1),       //
      x(0x7FFE, kAllOnes),       // greatest finite
      x(0x7FFE, kTop),           //
      x(0x7FFF, kTop),           // infinity
  };
  std::vector<ExtendedReal> values;
  for (const auto& value : positive) {
    values.push_back(value);
    values.push_back(-value);
  }
  return values;
}

// Infinity minus infinity and zero times infinity have no value in this system.
inline bool hasValue(Operation operation, ExtendedReal a, ExtendedReal b) {
  switch (operation) {
    case Operation::Add:
      return !(a.isInfinite() && b.isInfinite() && a.isNegative() != b.isNegative());
    case Operation::Subtract:
      return !(a.isInfinite() && b.isInfinite() && a.isNegative() == b.isNegative());
    case Operation::Multiply:
      return !((a.isZero() && b.isInfinite()) || (a.isInfinite() && b.isZero()));
    default: return true;
  }
}

// A finite operand with the given biased exponent (0: subnormal or zero) and `bits` significant
// bits, so that short significands give exact ties.
inline ExtendedReal randomFinite(StreamRandom& random, int exponent, int bits) {
  std::uint64_t significand = random.next();
  if (bits < 64) significand &= ~(~std::uint64_t{0} >> bits);
  significand = exponent == 0 ? significand >> 1 : significand | std::uint64_t{1} << 63;
  const auto sign = static_cast<std::uint16_t>((random.next() & 1) << 15);
  return ExtendedReal::fromBits(static_cast<std::uint16_t>(sign | exponent), significand);
}

inline int randomExponent(StreamRandom& random) {
  switch (random.below(5)) {
    case 0: return random.between(0, 0x7FFE);                    // anywhere
    case 1: return random.between(0, 140);                       // subnormal and just above
    case 2: return random.between(0x7FFE - 140, 0x7FFE);         // near overflow
    case 3: return random.between(0x3FFF - 1100, 0x3FFF + 1100);  // double range
    default: return random.between(0x3FFF - 70, 0x3FFF + 70);     // near one
  }
}

inline int randomBits(StreamRandom& random) {
  return random.below(3) == 0 ? random.between(1, 66) : 64;
}

inline ExtendedReal randomOperand(StreamRandom& random) {
  const int exponent = randomExponent(random);
  return randomFinite(random, exponent, randomBits(random));
}

// A second operand whose exponent lies near the first's (for sums: cancellation and ties) or
// whose exponent puts the product near the subnormal and overflow boundaries.
inline ExtendedReal partnerFor(StreamRandom& random, Operation operation, ExtendedReal a) {
  const int ea = a.biasedExponent();
  int eb = 0;
  if (random.below(3) == 0) {
    eb = randomExponent(random);
  } else if (operation == Operation::Multiply) {
    const int target =
        random.below(2) == 0 ? random.between(-70, 70) : 0x7FFE + random.between(-70, 2);
    eb = target - ea + 0x3FFF;
  } else {
    eb = ea + random.between(-70, 70);
  }
  eb = eb < 0 ? 0 : eb > 0x7FFE ? 0x7FFE : eb;
  return randomFinite(random, eb, randomBits(random));
}

constexpr std::uint64_t kDigestSeed = 0x7A27E10A64D16E57u;
constexpr int kRandomCasesPerOperation = 100'000;

inline std::vector<OperationCase> digestStream() {
  std::vector<OperationCase> stream;
  const auto add = [&stream](Operation operation, ExtendedReal a, ExtendedReal b = {},
                             double input = 0, int exponent = 0) {
    if (hasValue(operation, a, b)) stream.push_back({operation, a, b, input, exponent});
  };
  constexpr Operation kBinary[] = {Operation::Add, Operation::Subtract, Operation::Multiply,
                                   Operation::Compare};
  constexpr Operation kUnary[] = {Operation::RoundToInteger, Operation::ToDouble};

  const std::vector<ExtendedReal> boundaries = boundaryValues();
  for (const Operation operation : kBinary)
    for (const auto& a : boundaries)
      for (const auto& b : boundaries) add(operation, a, b);
  for (const Operation operation : kUnary)
    for (const auto& a : boundaries) add(operation, a);
  for (const std::uint64_t bits :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{0x000FFFFFFFFFFFFF},
        std::uint64_t{0x0010000000000000}, std::uint64_t{0x3FF0000000000000},
        std::uint64_t{0x7FEFFFFFFFFFFFFF}, std::uint64_t{0x7FF0000000000000}}) {
    add(Operation::FromDouble, {}, {}, std::bit_cast<double>(bits));
    add(Operation::FromDouble, {}, {}, std::bit_cast<double>(bits | std::uint64_t{1} << 63));
  }
  for (int exponent = -383; exponent <= 319; ++exponent) {
    add(Operation::ScaleByPowerOfTen, ExtendedReal::fromUint64(1), {}, 0, exponent);
    add(Operation::ScaleByPowerOfTen, ExtendedReal::fromUint64(999'999'999'999'999'999), {}, 0,
        exponent);
  }

  StreamRandom random(kDigestSeed);
  for (int i = 0; i < kRandomCasesPerOperation; ++i) {
    for (const Operation operation : kBinary) {
      const ExtendedReal a = randomOperand(random);
      add(operation, a, partnerFor(random, operation, a));
    }
    // Every draw is its own statement: the order in which arguments are evaluated is not fixed.
    const int integerExponent = random.between(0x3FFF - 4, 0x3FFF + 66);
    add(Operation::RoundToInteger, randomFinite(random, integerExponent, randomBits(random)));
    add(Operation::ToDouble, randomOperand(random));
    std::uint64_t doubleBits = random.next();
    if (((doubleBits >> 52) & 0x7FF) == 0x7FF) doubleBits ^= std::uint64_t{1} << 52;  // no NaN
    add(Operation::FromDouble, {}, {}, std::bit_cast<double>(doubleBits));
    // Decimal scaling as the number scanner does it: an 18-digit integer times a power of ten.
    const std::uint64_t mantissa = random.next() % 1'000'000'000'000'000'000u;
    add(Operation::ScaleByPowerOfTen, ExtendedReal::fromUint64(mantissa), {}, 0,
        random.between(-383, 319));
  }
  return stream;
}

}  // namespace tarvelo::testing
