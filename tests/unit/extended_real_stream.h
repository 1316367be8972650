// A deterministic stream of ExtendedReal operations: hand-picked hard cases (exact ties, carries
// into a new binade, massive cancellation, the exponent extremes) followed by seeded random
// operands shaped for each operation. The same seed gives the same stream on every machine, so the
// results can be compared with a hardware extended type where there is one and folded into a
// digest where there is none. Nothing here uses a hardware extended type.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "numeric/extended_real.h"
#include "numeric/power_of_ten.h"

namespace tarvelo::differential {

// Every operation the arithmetic tests compute, in software and on a hardware extended type. The
// random stream here draws the first five; the digest stream all of them.
enum class Operation : std::uint8_t {
  Add,
  Subtract,
  Multiply,
  Compare,
  RoundToInteger,
  ToDouble,
  FromDouble,
  ScaleByPowerOfTen,
};
inline constexpr Operation kStreamOperations[] = {Operation::Add, Operation::Subtract,
                                                  Operation::Multiply, Operation::RoundToInteger,
                                                  Operation::ToDouble};

struct OperationCase {
  Operation operation = Operation::Add;
  ExtendedReal a;
  ExtendedReal b;         // Add, Subtract, Multiply, Compare
  double input = 0;       // FromDouble
  int exponent = 0;       // ScaleByPowerOfTen
};

// The bits of one result: an ExtendedReal's 16 + 64 bits, a double's 64 bits in `low`, or an
// ordering as 0 (less), 1 (equal), 2 (greater) in `low`.
struct ResultBits {
  std::uint16_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const ResultBits&, const ResultBits&) = default;
};

inline ResultBits bitsOf(ExtendedReal x) { return {x.signAndExponent(), x.significand()}; }

// The operation in software, as the program computes it.
inline ResultBits evaluate(const OperationCase& c) {
  switch (c.operation) {
    case Operation::Add: return bitsOf(c.a + c.b);
    case Operation::Subtract: return bitsOf(c.a - c.b);
    case Operation::Multiply: return bitsOf(c.a * c.b);
    case Operation::Compare: {
      const auto order = c.a <=> c.b;
      return {0, order < 0 ? 0u : order == 0 ? 1u : 2u};
    }
    case Operation::RoundToInteger: return bitsOf(c.a.roundToInteger());
    case Operation::ToDouble: return {0, std::bit_cast<std::uint64_t>(c.a.toDouble())};
    case Operation::FromDouble: return bitsOf(ExtendedReal::fromDouble(c.input));
    case Operation::ScaleByPowerOfTen: return bitsOf(scaleByPowerOfTen(c.a, c.exponent));
  }
  return {};
}

inline std::string describe(const ResultBits& r) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(r.high >> shift) & 15];
  text += ':';
  for (int shift = 60; shift >= 0; shift -= 4) text += kHex[(r.low >> shift) & 15];
  return text;
}

inline std::string describe(const OperationCase& c) {
  static constexpr const char* kNames[] = {"add",     "subtract",  "multiply",   "compare",
                                           "round",   "to double", "from double", "scale by 10^"};
  std::string text = kNames[static_cast<int>(c.operation)];
  if (c.operation == Operation::FromDouble)
    return text + " " + describe(ResultBits{0, std::bit_cast<std::uint64_t>(c.input)});
  if (c.operation == Operation::ScaleByPowerOfTen) text += std::to_string(c.exponent);
  text.append(" ").append(describe(bitsOf(c.a)));
  switch (c.operation) {
    case Operation::Add:
    case Operation::Subtract:
    case Operation::Multiply:
    case Operation::Compare: text.append(", ").append(describe(bitsOf(c.b))); break;
    default: break;
  }
  return text;
}

// Random cases per operation: TARVELO_DIFFERENTIAL_CASES when set, else the default.
inline std::size_t differentialCaseCount(std::size_t fallback) {
  const char* text = std::getenv("TARVELO_DIFFERENTIAL_CASES");
  if (text == nullptr || *text == '\0') return fallback;
  return static_cast<std::size_t>(std::strtoull(text, nullptr, 10));
}

// SplitMix64: tiny, fully specified, identical everywhere.
class StreamRandom {
 public:
  explicit StreamRandom(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int below(int bound) { return static_cast<int>(next() % static_cast<std::uint64_t>(bound)); }
  // Uniform enough in [low, high] for test shaping.
  int between(int low, int high) { return low + below(high - low + 1); }
  bool chance(int percent) { return between(0, 99) < percent; }

 private:
  std::uint64_t state_;
};

class ExtendedRealStream {
 public:
  static constexpr int kBias = ExtendedReal::kExponentBias;
  static constexpr int kLargestExponent = 0x7FFE;

  ExtendedRealStream(std::uint64_t seed, std::size_t randomCasesPerOperation)
      : random_(seed), randomCases_(randomCasesPerOperation * std::size(kStreamOperations)) {
    addHardCases();
  }

  std::size_t size() const { return hardCases_.size() + randomCases_; }
  std::size_t hardCaseCount() const { return hardCases_.size(); }

  // The next case, or false when the stream is exhausted. Random operations take turns.
  bool next(OperationCase& out) {
    if (hardIndex_ < hardCases_.size()) {
      out = hardCases_[hardIndex_++];
      return true;
    }
    if (randomIndex_ >= randomCases_) return false;
    const auto operation = kStreamOperations[randomIndex_++ % std::size(kStreamOperations)];
    out = randomCase(operation);
    return true;
  }

  // value = significand * 2^(exponent - 63), for readable hard cases; exponent unbiased.
  static ExtendedReal make(bool negative, int exponent, std::uint64_t significand) {
    return encode(negative, exponent + kBias, significand);
  }

 private:
  static ExtendedReal encode(bool negative, int biasedExponent, std::uint64_t significand) {
    if (biasedExponent <= 0) {
      biasedExponent = 0;
      significand &= ~kTop;  // canonical subnormal
    } else {
      significand |= kTop;
    }
    const auto sign = static_cast<std::uint16_t>(negative ? 0x8000 : 0);
    return ExtendedReal::fromBits(static_cast<std::uint16_t>(sign | biasedExponent), significand);
  }

  static constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kOnes = ~std::uint64_t{0};

  void hard(Operation operation, ExtendedReal a, ExtendedReal b = {}) {
    hardCases_.push_back({operation, a, b});
  }
  void hardBothSigns(Operation operation, ExtendedReal a, ExtendedReal b = {}) {
    hard(operation, a, b);
    hard(operation, -a, b);
    hard(operation, a, -b);
    hard(operation, -a, -b);
  }

  void addHardCases() {
    using enum Operation;
    const ExtendedReal one = make(false, 0, kTop);
    const ExtendedReal largest = make(false, kLargestExponent - kBias, kOnes);
    const ExtendedReal leastNormal = encode(false, 1, kTop);
    const ExtendedReal leastSubnormal = ExtendedReal::fromBits(0, 1);
    const ExtendedReal largestSubnormal = ExtendedReal::fromBits(0, kTop - 1);
    const ExtendedReal zero{};

    // Addition and subtraction: ties on either side of even, carries, cancellation, extremes.
    const ExtendedReal addends[][2] = {
        {one, make(false, -64, kTop)},                        // 1 + half ulp: tie, stays 1
        {one, make(false, -64, kTop | (kTop >> 1))},          // 1 + 1.5 ulp: tie, up to even
        {make(false, 0, kTop | 1), make(false, -64, kTop)},   // odd + half ulp: tie, up
        {make(false, 0, kOnes), make(false, -64, kTop)},      // all ones + half ulp: new binade
        {make(false, 0, kOnes), make(false, 0, kOnes)},       // carry out of the sum
        {make(false, 0, kOnes), make(false, -64, kTop + 1)},  // just above the tie
        {one, make(true, -65, kTop)},                         // 1 - quarter ulp of 1: tie below
        {one, make(true, -65, kTop | 1)},                     // just past that tie
        {one, make(true, -200, kTop)},                        // far below: sticky only
        {one, make(true, -1, kOnes)},                         // 1 - (1 - 2^-64): cancellation
        {make(false, 0, kTop | 1), make(true, 0, kTop)},      // 1 + ulp - 1
        {make(false, 40, 0xF0F0F0F0F0F0F0F0), make(true, 40, 0xF0F0F0F0F0F0F0EF)},
        {leastNormal, -largestSubnormal},                     // down to the least subnormal
        {leastNormal, -leastSubnormal},
        {largestSubnormal, leastSubnormal},                   // subnormal sum becomes normal
        {leastSubnormal, leastSubnormal},
        {largest, largest},                                   // overflow
        {largest, make(false, kLargestExponent - kBias - 64, kTop)},  // tie at the top: infinity
        {largest, make(false, kLargestExponent - kBias - 65, kTop)},  // stays largest
        {one, -one},                                          // exact zero is +0
        {zero, -zero},
        {-zero, -zero},
        {zero, one},
        {-zero, largestSubnormal},
    };
    for (const auto& pair : addends) {
      hardBothSigns(Add, pair[0], pair[1]);
      hardBothSigns(Subtract, pair[0], pair[1]);
      hardBothSigns(Add, pair[1], pair[0]);
    }

    // Multiplication: ties, carries, underflow into subnormals and overflow.
    const ExtendedReal factors[][2] = {
        {make(false, 0, kTop | (std::uint64_t{1} << 31)),
         make(false, 0, kTop | (std::uint64_t{1} << 31))},
        {make(false, 0, kOnes), make(false, 0, kOnes)},
        {make(false, 0, kOnes), make(false, 0, kTop | 1)},
        {make(false, 0, 0xFFFFFFFF00000001), make(false, 0, 0xFFFFFFFF00000001)},
        {leastNormal, make(false, -1, kTop)},     // halves into the subnormals exactly
        {leastSubnormal, make(false, -1, kTop)},  // tie at zero: +0
        {leastSubnormal, make(false, -1, kTop | (kTop >> 1))},  // 0.75 of the least: rounds up
        {ExtendedReal::fromBits(0, 3), make(false, -1, kTop)},  // 1.5 least: tie, up to 2
        {leastNormal, make(false, -1, kOnes)},                  // just below the least normal
        {largestSubnormal, largestSubnormal},
        {largest, make(false, 1, kTop)},  // overflow
        {largest, make(false, 0, kTop | 1)},
        {largest, leastSubnormal},
        {make(false, 8192, kOnes), make(false, 8191, kOnes)},
        {make(false, -8192, kTop), make(false, -8192, kTop)},
        {zero, largest},
        {-zero, one},
    };
    for (const auto& pair : factors) hardBothSigns(Multiply, pair[0], pair[1]);
    // The decimal scaling: 18-digit mantissas times every table entry.
    for (const std::uint64_t m : {1ULL, 5ULL, 999999999999999999ULL, 100000000000000000ULL,
                                  123456789012345678ULL, 340282356779733661ULL}) {
      for (const PowerOfTen& power : powerOfTenTable())
        hard(Multiply, ExtendedReal::fromUint64(m), power.value);
    }

    // Rounding to an integer: ties to even on both sides, carries, the integer boundary.
    for (const double value : {0.5, 1.5, 2.5, 3.5, 4.5, 0.25, 0.75, 0.49999999999999994, 1.0,
                               32767.5, 32768.5, -32768.5, -32769.5, 0.0})
      hardBothSigns(RoundToInteger, ExtendedReal::fromDouble(value));
    for (int exponent = -2; exponent <= 64; ++exponent) {
      hardBothSigns(RoundToInteger, make(false, exponent, kOnes));
      hardBothSigns(RoundToInteger, make(false, exponent, kTop | (kTop >> 1)));
      hardBothSigns(RoundToInteger, make(false, exponent, kTop | 1));
    }
    hardBothSigns(RoundToInteger, largest);
    hardBothSigns(RoundToInteger, leastSubnormal);

    // Conversion to double: ties at 53 bits, the largest double, the subnormal range.
    for (const int exponent : {0, 1023, -1022, 1024, 1025}) {
      hardBothSigns(ToDouble, make(false, exponent, kTop | (std::uint64_t{1} << 10)));  // tie, even
      hardBothSigns(ToDouble, make(false, exponent, kTop | (std::uint64_t{3} << 10)));  // tie, up
      hardBothSigns(ToDouble, make(false, exponent, kTop | (std::uint64_t{1} << 10) | 1));
      hardBothSigns(ToDouble, make(false, exponent - 1, kOnes));
      hardBothSigns(ToDouble, make(false, exponent - 1, kOnes << 10));  // odd, tie below 2^e
    }
    for (int exponent = -1080; exponent <= -1020; ++exponent) {
      hardBothSigns(ToDouble, make(false, exponent, kTop));
      hardBothSigns(ToDouble, make(false, exponent, kTop | (kTop >> 1)));
      hardBothSigns(ToDouble, make(false, exponent, kOnes));
      hardBothSigns(ToDouble, make(false, exponent, kTop | 1));
    }
    for (const ExtendedReal x : {largest, leastNormal, leastSubnormal, largestSubnormal, zero, one})
      hardBothSigns(ToDouble, x);
    for (const PowerOfTen& power : powerOfTenTable()) hard(ToDouble, power.value);
  }

  // Significands that hit the rounding boundaries more often than uniform bits do.
  std::uint64_t randomSignificand() {
    switch (random_.between(0, 5)) {
      case 0:
      case 1:
        return random_.next();
      case 2: {  // runs of ones and zeros
        std::uint64_t bits = 0;
        bool ones = random_.chance(50);
        for (int position = 64; position > 0;) {
          const int run = std::min(position, random_.between(1, 20));
          position -= run;
          if (ones) bits |= ((run == 64 ? kOnes : (std::uint64_t{1} << run) - 1) << position);
          ones = !ones;
        }
        return bits;
      }
      case 3:  // a few bits set
        return (std::uint64_t{1} << random_.between(0, 63)) |
               (std::uint64_t{1} << random_.between(0, 63));
      case 4:  // all ones with a few cleared
        return kOnes & ~(std::uint64_t{1} << random_.between(0, 63));
      default:  // short significand: exact ties in the other operand's low bits
        return random_.next() & ~((std::uint64_t{1} << random_.between(0, 62)) - 1);
    }
  }

  int randomExponentAnywhere() {
    const int region = random_.between(0, 99);
    if (region < 70) return kBias + random_.between(-300, 300);
    if (region < 85) return random_.between(0, 200);
    return random_.between(kLargestExponent - 200, kLargestExponent);
  }

  // One draw per statement: the order of evaluation of call arguments differs between compilers'
  // targets, and the stream must be the same on every machine.
  ExtendedReal randomValue(int biasedExponent) {
    const bool negative = random_.chance(50);
    const std::uint64_t significand = randomSignificand();
    return encode(negative, std::min(biasedExponent, kLargestExponent), significand);
  }

  OperationCase randomCase(Operation operation) {
    using enum Operation;
    switch (operation) {
      case Add:
      case Subtract: {
        const int exponent = randomExponentAnywhere();
        const int region = random_.between(0, 99);
        const int distance = region < 50 ? random_.between(-3, 3)
                             : region < 80 ? random_.between(-70, 70)
                                           : random_.between(-200, 200);
        return {operation, randomValue(exponent), randomValue(exponent + distance)};
      }
      case Multiply: {
        const int exponent = randomExponentAnywhere();
        const int region = random_.between(0, 99);
        // Aim the product's exponent at the middle, the underflow or the overflow boundary.
        const int target = region < 50 ? kBias + random_.between(-1000, 1000)
                           : region < 75
                               ? random_.between(-70, 10)
                               : random_.between(kLargestExponent - 10, kLargestExponent + 10);
        return {operation, randomValue(exponent), randomValue(target - exponent + kBias)};
      }
      case RoundToInteger: {
        const int exponent =
            random_.chance(85) ? kBias + random_.between(-3, 66) : randomExponentAnywhere();
        return {operation, randomValue(exponent), {}};
      }
      case ToDouble: {
        const int region = random_.between(0, 99);
        const int exponent = region < 40 ? kBias + random_.between(-1022 - 70, -1022 + 5)
                             : region < 60 ? kBias + random_.between(1020, 1025)
                             : region < 90 ? kBias + random_.between(-1100, 1100)
                                           : randomExponentAnywhere();
        return {operation, randomValue(exponent), {}};
      }
      case Compare:  // not drawn here (kStreamOperations): the digest stream has them
      case FromDouble:
      case ScaleByPowerOfTen: break;
    }
    return {operation, {}, {}};
  }

  StreamRandom random_;
  std::vector<OperationCase> hardCases_;
  std::size_t hardIndex_ = 0;
  std::size_t randomCases_;
  std::size_t randomIndex_ = 0;
};

}  // namespace tarvelo::differential
