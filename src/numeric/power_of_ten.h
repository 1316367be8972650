// Powers of ten for decimal scaling, each the exact power rounded to the nearest ExtendedReal
// (10^1 to 10^27 are exact). A decimal exponent is applied as up to three factors, one per octal
// digit of its magnitude: 10^d, 10^(8d) and 10^(64d).
#pragma once

#include <span>

#include "numeric/extended_real.h"

namespace tarvelo {

struct PowerOfTen {
  int exponent;
  ExtendedReal value;
};

// Every entry: 10^1..10^7, 10^8..10^56 in steps of 8, 10^64, 10^128, 10^192, 10^256, and the
// same negative powers plus 10^-320.
std::span<const PowerOfTen> powerOfTenTable();

// value * 10^exponent, multiplying by the entry for each nonzero octal digit of the exponent's
// magnitude, lowest digit first, each product rounded. Beyond the table (above 10^319, below
// 10^-383) its last entry of that sign is applied as often as needed.
ExtendedReal scaleByPowerOfTen(ExtendedReal value, int exponent);

}  // namespace tarvelo
