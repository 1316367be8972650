// Every machine must compute the same extended-precision bits: a fixed stream of operations is
// reduced to one digest that is recorded here. Where a difference would otherwise be only a
// different digest, the results are also checked one by one, so that the first operation whose
// bits differ is named: against the hardware extended type where the machine has one, and in a
// cross build against the results the build machine computed for the same stream.
#include <gtest/gtest.h>

#include <cfenv>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unit/extended_real_digest.h"
#include "unit/extended_real_digest_stream.h"
#include "unit/extended_real_hardware.h"

namespace tarvelo::testing {
namespace {

constexpr std::uint64_t kExpectedDigest = 0xFE4FFB9DA5AA407Cu;

// "" when both lists agree, else the first operation whose results differ, with both results.
std::string firstDifference(const std::vector<OperationCase>& stream,
                            const std::vector<ResultBits>& actual,
                            const std::vector<ResultBits>& expected) {
  std::size_t differing = 0;
  std::string first;
  for (std::size_t i = 0; i < stream.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    if (differing++ == 0)
      first = "operation " + std::to_string(i) + " (" + describe(stream[i]) + ") gave " +
              describe(actual[i]) + ", expected " + describe(expected[i]);
  }
  if (differing > 1) first += "; " + std::to_string(differing) + " operations differ in all";
  return first;
}

TEST(ExtendedRealDigest, EveryMachineComputesTheSameBits) {
  const std::vector<OperationCase> stream = digestStream();
  std::vector<ResultBits> results;
  results.reserve(stream.size());
  for (const auto& operation : stream) results.push_back(evaluate(operation));

#ifdef TARVELO_EXTENDED_REFERENCE
  std::ifstream file(TARVELO_EXTENDED_REFERENCE, std::ios::binary);
  ASSERT_TRUE(file) << "cannot read " << TARVELO_EXTENDED_REFERENCE;
  const std::vector<ResultBits> reference = decodeResults(
      {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
  ASSERT_EQ(reference.size(), results.size()) << "the build machine's stream has another length";
  EXPECT_EQ(firstDifference(stream, results, reference), "") << "against the build machine";
#endif

#if LDBL_MANT_DIG == 64
  using differential::evaluateOnHardware;
  // The default environment: round to nearest, 64-bit precision, no exception traps.
  std::fenv_t saved;
  std::fegetenv(&saved);
  std::fesetenv(FE_DFL_ENV);
  std::vector<ResultBits> hardware;
  hardware.reserve(stream.size());
  for (const auto& operation : stream) hardware.push_back(evaluateOnHardware(operation));
  std::fesetenv(&saved);
  EXPECT_EQ(firstDifference(stream, results, hardware), "") << "against the hardware type";
#endif

  // When the results agree with the references above but not with this digest, the stream
  // itself has changed and the digest must be recorded anew.
  EXPECT_EQ(digestOf(results), kExpectedDigest)
      << std::hex << "digest 0x" << digestOf(results) << " over " << std::dec << stream.size()
      << " operations";
}

}  // namespace
}  // namespace tarvelo::testing
