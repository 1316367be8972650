// ExtendedReal against the hardware's 80-bit extended type, bit for bit. Only meaningful where
// long double is that type (x86); a cross build may leave this file out.
//
// The normal run checks the hard cases and 1,000,000 random cases per operation; set
// TARVELO_DIFFERENTIAL_CASES to another count per operation for a longer (or shorter) run.
#include <gtest/gtest.h>

#include <cfenv>

#include "unit/extended_real_hardware.h"
#include "unit/extended_real_stream.h"

namespace tarvelo::differential {
namespace {

TEST(ExtendedRealHardware, EveryResultMatchesTheHardwareBitForBit) {
#if LDBL_MANT_DIG != 64
  GTEST_SKIP() << "long double is not the 80-bit extended type here";
#else
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);

  ExtendedRealStream stream(0x7A12E10, differentialCaseCount(1'000'000));
  std::size_t checked = 0;
  std::size_t mismatches = 0;
  OperationCase c{};
  while (stream.next(c)) {
    ++checked;
    const ResultBits software = evaluate(c);
    const ResultBits hardware = evaluateOnHardware(c);
    if (software == hardware) continue;
    if (++mismatches <= 20)
      ADD_FAILURE() << describe(c) << ": software " << describe(software) << ", hardware "
                    << describe(hardware);
  }
  EXPECT_EQ(mismatches, 0u) << "of " << checked << " cases";
  EXPECT_EQ(checked, stream.size());
  RecordProperty("cases", static_cast<int>(checked));
#endif
}

}  // namespace
}  // namespace tarvelo::differential
