// Memory running out while the program starts and draws its first screens: whichever allocation
// fails, and whether memory comes back or not, the person is told "Out of memory", the run ends
// with status 1 and the terminal is left in the modes it had. The program is run with a malloc
// preloaded that fails on request (support/failing_malloc.cpp).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/pty_session.h"

namespace tarvelo::screen_test {
namespace {

// The runs cover every allocation from the program's start to its first statement on the
// screen, in two halves that run side by side (a fatal report waits half a second for its key).
// The first allocation is the C++ runtime's own reserve for exceptions thrown when memory is
// short; without it nothing can be reported, so the sweep starts after it.
struct Shortage {
  const char* name;
  const char* variable;  // FAILING_MALLOC_FROM: for good; FAILING_MALLOC_AT: once
  int firstAllocation;
  int lastAllocation;
};

void PrintTo(const Shortage& shortage, std::ostream* out) { *out << shortage.name; }

class OutOfMemory : public ::testing::TestWithParam<Shortage> {};

TEST_P(OutOfMemory, EveryAllocationThatFailsUpToTheFirstStatementIsReported) {
  if (std::string(TARVELO_FAILING_MALLOC).empty())
    GTEST_SKIP() << "no failing malloc in this build (a sanitizer owns the allocator)";
  const Shortage shortage = GetParam();
  {
    int reports = 0;
    for (int n = shortage.firstAllocation; n <= shortage.lastAllocation; ++n) {
      const std::string label = std::string(shortage.variable) + "=" + std::to_string(n);
      PtyOptions options;
      options.environment["LD_PRELOAD"] = TARVELO_FAILING_MALLOC;
      options.environment[shortage.variable] = std::to_string(n);
      PtySession session({TARVELO_BINARY}, options);
      // Enter at each wait (the title's prompt, the report's any-key wait) until the run ends
      // or has come through to the first statement.
      for (int key = 0; key < 20 && !session.exited() && !session.screen().contains("1. I feel");
           ++key) {
        session.waitQuiet(std::chrono::milliseconds(40));
        if (!session.exited()) session.type("\r");
      }
      if (!session.exited()) continue;  // nothing it needed failed
      ASSERT_TRUE(session.waitForExit()) << label << session.transcript();
      ++reports;
      EXPECT_EQ(session.exitStatus(), 1) << label << session.transcript();
      EXPECT_TRUE(session.screen().contains("Out of memory")) << label << session.transcript();
      EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "") << label;
    }
    EXPECT_GT(reports, 0) << shortage.name;
  }
}

// Memory that stays short takes the report with it: then the plain one. Memory short for one
// allocation only: the fatal report, with the statement in progress, and its any-key wait.
INSTANTIATE_TEST_SUITE_P(Shortages, OutOfMemory,
                         ::testing::Values(Shortage{"ForGood", "FAILING_MALLOC_FROM", 2, 24},
                                           Shortage{"OnceEarly", "FAILING_MALLOC_AT", 2, 13},
                                           Shortage{"OnceLate", "FAILING_MALLOC_AT", 14, 24}),
                         [](const ::testing::TestParamInfo<Shortage>& shortage) {
                           return std::string(shortage.param.name);
                         });

}  // namespace
}  // namespace tarvelo::screen_test
