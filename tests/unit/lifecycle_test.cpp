// The program's ways out, seen through redirected standard streams.
#include <gtest/gtest.h>

#include <string>

#include "support/program_launch.h"

namespace tarvelo {
namespace {

using testing::runProgram;

constexpr char kBeginPrompt[] = "           To begin, push <ENTER> ";

// The size test comes first because the subtraction is unsigned: a text shorter than the tail
// would wrap to a huge position, and compare would throw.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Lifecycle, InputEndingAtTheFirstPromptGivesTheFatalReportAndStatusOne) {
  const auto run = runProgram({});
  EXPECT_EQ(run.status, 1);
  // The address is matched digit for digit, so a run that ends here with another address fails.
  EXPECT_TRUE(endsWith(run.output, std::string(kBeginPrompt) +
                                       "\r\nInput past end of file in module TARVELO  at address "
                                       "1A2F:0150\r\n"))
      << run.output;
}

TEST(Lifecycle, BreakKeyWritesBreakAfterTheTypedTextWithoutLineBreak) {
  // Neither "ab" before the break nor "zz" after it may show, since *Break* must directly follow
  // the prompt.
  const auto run = runProgram({.input = "ab\x03zz\r"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(endsWith(run.output, std::string(kBeginPrompt) + "*Break*")) << run.output;
}

TEST(Lifecycle, No87ValueIsWrittenFirstWithoutLeadingBlanks) {
  const auto withValue = runProgram({.environment = {"NO87=  coprocessor off"}});
  // rfind from position 0 can match only at the very start, so this is a prefix test: two leading
  // blanks go, the inner one stays.
  EXPECT_EQ(withValue.output.rfind("coprocessor off\r\n\r\n", 0), 0u) << withValue.output;
  const auto blanksOnly = runProgram({.environment = {"NO87=   "}});
  EXPECT_EQ(blanksOnly.output.rfind("\r\n                           DEPRESSION TEST", 0), 0u);
  // The variable's name is case-sensitive: "x" must not come first.
  const auto lowerCase = runProgram({.environment = {"no87=x"}});
  EXPECT_EQ(lowerCase.output.rfind("\r\n ", 0), 0u);
}

}  // namespace
}  // namespace tarvelo
