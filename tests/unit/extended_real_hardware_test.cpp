// ExtendedReal against the hardware's 80-bit extended type, bit for bit. Only meaningful where
// long double is that type (x86); a cross build may leave this file out.
//
// The normal run checks the hard cases and 1,000,000 random cases per operation; set
// TARVELO_DIFFERENTIAL_CASES to another count per operation for a longer (or shorter) run.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "unit/extended_real_stream.h"

namespace tarvelo::differential {
namespace {

#if LDBL_MANT_DIG == 64
constexpr bool kHardwareExtended = true;
#else
constexpr bool kHardwareExtended = false;
#endif

long double toHardware(ExtendedReal x) {
  long double value = 0;
  const std::uint64_t significand = x.significand();
  const std::uint16_t signAndExponent = x.signAndExponent();
  unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
  std::memcpy(bytes, &significand, sizeof significand);
  std::memcpy(bytes + 8, &signAndExponent, sizeof signAndExponent);
  return value;
}

ResultBits fromHardware(long double value) {
  ResultBits bits;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
  std::memcpy(&bits.low, bytes, sizeof bits.low);
  std::memcpy(&bits.high, bytes + 8, sizeof bits.high);
  return bits;
}

ResultBits computeInHardware(const StreamCase& c) {
  const long double a = toHardware(c.a);
  const long double b = toHardware(c.b);
  switch (c.operation) {
    case StreamOperation::Add: return fromHardware(a + b);
    case StreamOperation::Subtract: return fromHardware(a - b);
    case StreamOperation::Multiply: return fromHardware(a * b);
    case StreamOperation::RoundToInteger: return fromHardware(std::nearbyint(a));
    case StreamOperation::ToDouble: {
      const double d = static_cast<double>(a);
      std::uint64_t bits = 0;
      std::memcpy(&bits, &d, sizeof bits);
      return {0, bits};
    }
  }
  return {};
}

std::string describe(ExtendedReal x) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", x.signAndExponent(),
                static_cast<unsigned long long>(x.significand()));
  return text;
}

std::string describe(ResultBits bits) {
  char text[40];
  std::snprintf(text, sizeof text, "%04X:%016llX", bits.high,
                static_cast<unsigned long long>(bits.low));
  return text;
}

TEST(ExtendedRealHardware, EveryResultMatchesTheHardwareBitForBit) {
  if (!kHardwareExtended) GTEST_SKIP() << "long double is not the 80-bit extended type here";
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);

  ExtendedRealStream stream(0x7A12E10, differentialCaseCount(1'000'000));
  std::size_t checked = 0;
  std::size_t mismatches = 0;
  StreamCase c{};
  while (stream.next(c)) {
    ++checked;
    const ResultBits software = computeInSoftware(c);
    const ResultBits hardware = computeInHardware(c);
    if (software == hardware) continue;
    if (++mismatches <= 20)
      ADD_FAILURE() << operationName(c.operation) << " " << describe(c.a) << " " << describe(c.b)
                    << ": software " << describe(software) << ", hardware " << describe(hardware);
  }
  EXPECT_EQ(mismatches, 0u) << "of " << checked << " cases";
  EXPECT_EQ(checked, stream.size());
  RecordProperty("cases", static_cast<int>(checked));
}

}  // namespace
}  // namespace tarvelo::differential
