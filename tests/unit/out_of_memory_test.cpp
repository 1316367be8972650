// Memory that runs out for good before the console exists, with the output redirected: a program
// reading the output gets the plain report and nothing else, and the status says the run failed.
// The program is run with a malloc preloaded that fails on request (support/failing_malloc.cpp).
#include <gtest/gtest.h>

#include <string>

#include "support/program_launch.h"

namespace tarvelo {
namespace {

TEST(OutOfMemory, RunningOutBeforeTheConsoleExistsWritesThePlainReportAlone) {
  if (std::string(TARVELO_FAILING_MALLOC).empty())
    GTEST_SKIP() << "no failing malloc in this build (a sanitizer owns the allocator)";
  testing::Launch launch;
  launch.input = "\n";
  // From the second allocation on: the first is the C++ runtime's reserve for the exceptions
  // of memory trouble, without which nothing can be reported.
  launch.environment = {"LD_PRELOAD=" TARVELO_FAILING_MALLOC, "FAILING_MALLOC_FROM=2"};
  const testing::ProgramRun run = testing::runProgram(launch);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.output, "\r\nOut of memory\r\n");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
}  // namespace tarvelo
