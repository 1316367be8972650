// The arithmetic tests' operations computed in the hardware's 80-bit extended type, where long
// double is that type (x86): the second, independent computation the software's results are
// checked against. Elsewhere (LDBL_MANT_DIG is not 64) there is no evaluator.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "numeric/power_of_ten.h"
#include "unit/extended_real_stream.h"

namespace tarvelo::differential {

#if LDBL_MANT_DIG == 64
// The x87 extended format in memory: the significand, then sign and exponent, little-endian.
inline long double toHardware(ExtendedReal x) {
  long double value = 0;
  const std::uint64_t significand = x.significand();
  const std::uint16_t signAndExponent = x.signAndExponent();
  std::memcpy(&value, &significand, 8);
  std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &signAndExponent, 2);
  return value;
}

inline ResultBits hardwareBits(long double value) {
  ResultBits bits;
  std::memcpy(&bits.low, &value, 8);
  std::memcpy(&bits.high, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  return bits;
}

inline long double hardwarePowerOfTen(int exponent) {
  for (const PowerOfTen& entry : powerOfTenTable())
    if (entry.exponent == exponent) return toHardware(entry.value);
  ADD_FAILURE() << "no table entry for 10^" << exponent;
  return 0;
}

// The same operation in the hardware type, the decimal scaling by the same table factors. The
// caller sets the default floating-point environment (round to nearest, 64-bit precision).
inline ResultBits evaluateOnHardware(const OperationCase& c) {
  const long double a = toHardware(c.a);
  const long double b = toHardware(c.b);
  switch (c.operation) {
    case Operation::Add: return hardwareBits(a + b);
    case Operation::Subtract: return hardwareBits(a - b);
    case Operation::Multiply: return hardwareBits(a * b);
    case Operation::Compare: return {0, a < b ? 0u : a == b ? 1u : 2u};
    case Operation::RoundToInteger: return hardwareBits(std::nearbyint(a));
    case Operation::ToDouble: return {0, std::bit_cast<std::uint64_t>(static_cast<double>(a))};
    case Operation::FromDouble: return hardwareBits(static_cast<long double>(c.input));
    case Operation::ScaleByPowerOfTen: {
      const int sign = c.exponent < 0 ? -1 : 1;
      const int magnitude = c.exponent * sign;
      long double value = a;
      for (int place = 0, weight = 1; place < 3; ++place, weight *= 8) {
        const int digit = (magnitude / weight) % 8;
        if (digit != 0) value *= hardwarePowerOfTen(sign * digit * weight);
      }
      return hardwareBits(value);
    }
  }
  return {};
}
#endif

}  // namespace tarvelo::differential
