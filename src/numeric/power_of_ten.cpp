#include "numeric/power_of_ten.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tarvelo {
namespace {

// The powers of one sign, by the octal place of the exponent's magnitude they stand for: entry
// d - 1 of a place is the factor for digit d there. The sixty-fours place holds as many entries
// as that sign needs, so the table's type says how far it reaches.
template <std::size_t SixtyFourCount>
struct SignedPowers {
  static constexpr std::size_t kEntries = 7 + 7 + SixtyFourCount;
  std::array<ExtendedReal, 7> ones;                     // 10^1 .. 10^7
  std::array<ExtendedReal, 7> eights;                   // 10^8 .. 10^56
  std::array<ExtendedReal, SixtyFourCount> sixtyFours;  // 10^64, 10^128, ...
};

using PositivePowers = SignedPowers<4>;  // up to 10^319
constexpr PositivePowers kPositive{
    {ExtendedReal::fromBits(0x4002, 0xA000000000000000),
     ExtendedReal::fromBits(0x4005, 0xC800000000000000),
     ExtendedReal::fromBits(0x4008, 0xFA00000000000000),
     ExtendedReal::fromBits(0x400C, 0x9C40000000000000),
     ExtendedReal::fromBits(0x400F, 0xC350000000000000),
     ExtendedReal::fromBits(0x4012, 0xF424000000000000),
     ExtendedReal::fromBits(0x4016, 0x9896800000000000)},
    {ExtendedReal::fromBits(0x4019, 0xBEBC200000000000),
     ExtendedReal::fromBits(0x4034, 0x8E1BC9BF04000000),
     ExtendedReal::fromBits(0x404E, 0xD3C21BCECCEDA100),
     ExtendedReal::fromBits(0x4069, 0x9DC5ADA82B70B59E),
     ExtendedReal::fromBits(0x4083, 0xEB194F8E1AE525FD),
     ExtendedReal::fromBits(0x409E, 0xAF298D050E4395D7),
     ExtendedReal::fromBits(0x40B9, 0x82818F1281ED44A0)},
    {ExtendedReal::fromBits(0x40D3, 0xC2781F49FFCFA6D5),
     ExtendedReal::fromBits(0x41A8, 0x93BA47C980E98CE0),
     ExtendedReal::fromBits(0x427C, 0xE070F78D3927556B),
     ExtendedReal::fromBits(0x4351, 0xAA7EEBFB9DF9DE8E)},
};

using NegativePowers = SignedPowers<5>;  // down to 10^-383
constexpr NegativePowers kNegative{
    {ExtendedReal::fromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD),
     ExtendedReal::fromBits(0x3FF8, 0xA3D70A3D70A3D70A),
     ExtendedReal::fromBits(0x3FF5, 0x83126E978D4FDF3B),
     ExtendedReal::fromBits(0x3FF1, 0xD1B71758E219652C),
     ExtendedReal::fromBits(0x3FEE, 0xA7C5AC471B478423),
     ExtendedReal::fromBits(0x3FEB, 0x8637BD05AF6C69B6),
     ExtendedReal::fromBits(0x3FE7, 0xD6BF94D5E57A42BC)},
    {ExtendedReal::fromBits(0x3FE4, 0xABCC77118461CEFD),
     ExtendedReal::fromBits(0x3FC9, 0xE69594BEC44DE15B),
     ExtendedReal::fromBits(0x3FAF, 0x9ABE14CD44753B53),
     ExtendedReal::fromBits(0x3F94, 0xCFB11EAD453994BA),
     ExtendedReal::fromBits(0x3F7A, 0x8B61313BBABCE2C6),
     ExtendedReal::fromBits(0x3F5F, 0xBB127C53B17EC159),
     ExtendedReal::fromBits(0x3F44, 0xFB158592BE068D2F)},
    {ExtendedReal::fromBits(0x3F2A, 0xA87FEA27A539E9A5),
     ExtendedReal::fromBits(0x3E55, 0xDDD0467C64BCE4A1),
     ExtendedReal::fromBits(0x3D81, 0x91FF83775423CC06),
     ExtendedReal::fromBits(0x3CAC, 0xC0314325637A193A),
     ExtendedReal::fromBits(0x3BD7, 0xFD00B897478238D1)},
};

// Both signs in one list with their exponents, for those who look at the entries.
constexpr auto kListed = [] {
  std::array<PowerOfTen, PositivePowers::kEntries + NegativePowers::kEntries> listed{};
  std::size_t next = 0;
  auto list = [&](const auto& powers, int sign) {
    for (std::size_t d = 0; d < 7; ++d) listed[next++] = {sign * int(d + 1), powers.ones[d]};
    for (std::size_t d = 0; d < 7; ++d) listed[next++] = {sign * 8 * int(d + 1), powers.eights[d]};
    for (std::size_t d = 0; d < powers.sixtyFours.size(); ++d)
      listed[next++] = {sign * 64 * int(d + 1), powers.sixtyFours[d]};
  };
  list(kPositive, 1);
  list(kNegative, -1);
  return listed;
}();

// Past the last sixty-fours entry that entry is applied again for the rest, until the value
// settles at zero or infinity.
template <typename Powers>
ExtendedReal scale(ExtendedReal value, unsigned magnitude, const Powers& powers) {
  if (const unsigned digit = magnitude & 7; digit != 0) value = value * powers.ones[digit - 1];
  if (const unsigned digit = (magnitude >> 3) & 7; digit != 0)
    value = value * powers.eights[digit - 1];
  for (std::size_t left = magnitude >> 6; left != 0 && !value.isZero() && !value.isInfinite();) {
    const std::size_t step = std::min(left, powers.sixtyFours.size());
    value = value * powers.sixtyFours[step - 1];
    left -= step;
  }
  return value;
}

}  // namespace

std::span<const PowerOfTen> powerOfTenTable() { return kListed; }

ExtendedReal scaleByPowerOfTen(ExtendedReal value, int exponent) {
  if (exponent < 0) return scale(value, 0u - static_cast<unsigned>(exponent), kNegative);
  return scale(value, static_cast<unsigned>(exponent), kPositive);
}

}  // namespace tarvelo
