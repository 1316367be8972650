// The end in a window too small for the frame: one Ctrl+C, as a person presses it, breaks the
// run; "*Break*" and "Hit any key to return to system" stand where the notice is, in the
// terminal's own colours, and one key of any kind (pressed after the wait's pause) ends it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/pty_session.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

struct EndCase {
  int rows, columns;
  const char* screen;  // the whole terminal while the end waits
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.columns << "x" << c.rows; }

class SmallWindowEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(SmallWindowEnd, OneBreakShowsTheEndAndOneKeyEndsIt) {
  const EndCase& c = GetParam();
  PtyOptions options;
  options.rows = c.rows;
  options.columns = c.columns;
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitQuiet()) << session.transcript();
  ASSERT_TRUE(session.waitsForKey()) << session.transcript();

  session.type(keys::CtrlC);
  ASSERT_TRUE(
      testing::eventuallyShows(session, c.screen, {{'d', {kDefaultColour, kDefaultColour}}}))
      << session.transcript();
  // The wait's pause over, the program reads its key.
  ASSERT_TRUE(session.waitUntil([&] { return session.waitsForKey(); })) << session.transcript();
  session.type("x");
  ASSERT_TRUE(session.waitForExit()) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_EQ(session.screen().bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallWindowEnd,
                         ::testing::Values(EndCase{24, 79, R"(
 1|Tarvelo needs a window of at least 80 x 24. This one is 79 x 24. Please make it
 2|larger.
 3|
 4|*Break*
 5|Hit any key to return to system
 6-24|
 1-24:d*
)"},
                                           EndCase{5, 20, R"(
 1|80 x 24
 2|
 3|*Break*
 4|Hit any key to
 5|return to system
 1-5:d*
)"},
                                           // Room for the last letter only.
                                           EndCase{1, 1, R"(
 1|m
 1:d
)"}),
                         [](const auto& parameter) {
                           return std::to_string(parameter.param.columns) + "x" +
                                  std::to_string(parameter.param.rows);
                         });

}  // namespace
}  // namespace tarvelo::screen_test
