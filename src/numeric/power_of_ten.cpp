#include "numeric/power_of_ten.h"

#include <array>
#include <cassert>

namespace tarvelo {
namespace {

// Ordered so that the factor for octal digit d (1..7) in place p (0: ones, 1: eights, 2: sixty-
// fours) is entry 7p + d - 1 of its sign's half.
constexpr std::array<PowerOfTen, 18 + 19> kTable{{
    {1, ExtendedReal::fromBits(0x4002, 0xA000000000000000)},
    {2, ExtendedReal::fromBits(0x4005, 0xC800000000000000)},
    {3, ExtendedReal::fromBits(0x4008, 0xFA00000000000000)},
    {4, ExtendedReal::fromBits(0x400C, 0x9C40000000000000)},
    {5, ExtendedReal::fromBits(0x400F, 0xC350000000000000)},
    {6, ExtendedReal::fromBits(0x4012, 0xF424000000000000)},
    {7, ExtendedReal::fromBits(0x4016, 0x9896800000000000)},
    {8, ExtendedReal::fromBits(0x4019, 0xBEBC200000000000)},
    {16, ExtendedReal::fromBits(0x4034, 0x8E1BC9BF04000000)},
    {24, ExtendedReal::fromBits(0x404E, 0xD3C21BCECCEDA100)},
    {32, ExtendedReal::fromBits(0x4069, 0x9DC5ADA82B70B59E)},
    {40, ExtendedReal::fromBits(0x4083, 0xEB194F8E1AE525FD)},
    {48, ExtendedReal::fromBits(0x409E, 0xAF298D050E4395D7)},
    {56, ExtendedReal::fromBits(0x40B9, 0x82818F1281ED44A0)},
    {64, ExtendedReal::fromBits(0x40D3, 0xC2781F49FFCFA6D5)},
    {128, ExtendedReal::fromBits(0x41A8, 0x93BA47C980E98CE0)},
    {192, ExtendedReal::fromBits(0x427C, 0xE070F78D3927556B)},
    {256, ExtendedReal::fromBits(0x4351, 0xAA7EEBFB9DF9DE8E)},
    {-1, ExtendedReal::fromBits(0x3FFB, 0xCCCCCCCCCCCCCCCD)},
    {-2, ExtendedReal::fromBits(0x3FF8, 0xA3D70A3D70A3D70A)},
    {-3, ExtendedReal::fromBits(0x3FF5, 0x83126E978D4FDF3B)},
    {-4, ExtendedReal::fromBits(0x3FF1, 0xD1B71758E219652C)},
    {-5, ExtendedReal::fromBits(0x3FEE, 0xA7C5AC471B478423)},
    {-6, ExtendedReal::fromBits(0x3FEB, 0x8637BD05AF6C69B6)},
    {-7, ExtendedReal::fromBits(0x3FE7, 0xD6BF94D5E57A42BC)},
    {-8, ExtendedReal::fromBits(0x3FE4, 0xABCC77118461CEFD)},
    {-16, ExtendedReal::fromBits(0x3FC9, 0xE69594BEC44DE15B)},
    {-24, ExtendedReal::fromBits(0x3FAF, 0x9ABE14CD44753B53)},
    {-32, ExtendedReal::fromBits(0x3F94, 0xCFB11EAD453994BA)},
    {-40, ExtendedReal::fromBits(0x3F7A, 0x8B61313BBABCE2C6)},
    {-48, ExtendedReal::fromBits(0x3F5F, 0xBB127C53B17EC159)},
    {-56, ExtendedReal::fromBits(0x3F44, 0xFB158592BE068D2F)},
    {-64, ExtendedReal::fromBits(0x3F2A, 0xA87FEA27A539E9A5)},
    {-128, ExtendedReal::fromBits(0x3E55, 0xDDD0467C64BCE4A1)},
    {-192, ExtendedReal::fromBits(0x3D81, 0x91FF83775423CC06)},
    {-256, ExtendedReal::fromBits(0x3CAC, 0xC0314325637A193A)},
    {-320, ExtendedReal::fromBits(0x3BD7, 0xFD00B897478238D1)},
}};
constexpr std::size_t kNegativeStart = 18;

}  // namespace

std::span<const PowerOfTen> powerOfTenTable() { return kTable; }

ExtendedReal scaleByPowerOfTen(ExtendedReal value, int exponent) {
  const bool negative = exponent < 0;
  const unsigned magnitude = static_cast<unsigned>(negative ? -exponent : exponent);
  assert(magnitude <= (negative ? 383u : 319u));
  const std::size_t half = negative ? kNegativeStart : 0;
  for (std::size_t place = 0; place < 3; ++place) {
    const unsigned digit = (magnitude >> (3 * place)) & 7;
    if (digit != 0) value = value * kTable[half + 7 * place + digit - 1].value;
  }
  return value;
}

}  // namespace tarvelo
