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

using differential::bitsOf;
using differential::describe;
using differential::evaluate;
using differential::Operation;
using differential::OperationCase;
using differential::ResultBits;
using differential::StreamRandom;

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
