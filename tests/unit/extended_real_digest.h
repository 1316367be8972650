// A fixed stream of extended-precision operations and their results as bits, so that builds for
// different machines can be checked against each other: every build must give the same bits for
// every operation, and so the same digest over all of them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/extended_real.h"
#include "numeric/power_of_ten.h"
#include "unit/extended_real_stream.h"

namespace tarvelo::testing {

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

struct OperationCase {
  Operation operation;
  ExtendedReal a;
  ExtendedReal b;  // Add, Subtract, Multiply, Compare
  double input;    // FromDouble
  int exponent;    // ScaleByPowerOfTen
};

// A result is an extended value's sign-and-exponent and significand, a double's bits in `low`,
// or an ordering as 0 (less), 1 (equal), 2 (greater) in `low`.
using differential::bitsOf;
using differential::ResultBits;
using differential::StreamRandom;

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

// FNV-1a over the ten bytes of every result, in order.
inline std::uint64_t digestOf(const std::vector<ResultBits>& results) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  const auto mix = [&hash](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 0x100000001B3u;
    }
  };
  for (const auto& r : results) {
    mix(r.high, 2);
    mix(r.low, 8);
  }
  return hash;
}

// The reference file a host build writes for a cross build: the result count, then each result,
// all little-endian.
inline std::vector<unsigned char> encodeResults(const std::vector<ResultBits>& results) {
  std::vector<unsigned char> bytes;
  const auto put = [&bytes](std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
  };
  put(results.size(), 8);
  for (const auto& r : results) {
    put(r.high, 2);
    put(r.low, 8);
  }
  return bytes;
}

inline std::vector<ResultBits> decodeResults(const std::vector<unsigned char>& bytes) {
  std::size_t at = 0;
  const auto get = [&](int count) {
    std::uint64_t value = 0;
    for (int i = 0; i < count && at < bytes.size(); ++i, ++at)
      value |= std::uint64_t{bytes[at]} << (8 * i);
    return value;
  };
  const std::uint64_t count = get(8);
  std::vector<ResultBits> results;
  while (results.size() < count && at + 10 <= bytes.size()) {
    const auto high = static_cast<std::uint16_t>(get(2));
    results.push_back({high, get(8)});
  }
  return results;
}

}  // namespace tarvelo::testing
