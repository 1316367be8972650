// A terminal exactly 40 columns wide gets a 40-column screen, laid out by the same script: every
// text longer than the rest of its row wraps after column 40, and a text that does not fit in
// the rest of a row that is not at column 1 starts on the next row instead. So the verdicts and
// the closing advice take two rows each, and the serious verdict, placed at row 5 column 5,
// starts at column 1 of row 6. The advice ends on row 23: no empty row is added below it, which
// would scroll the verdict off the top before the person could read it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/text_attribute.h"
#include "support/pty_session.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

using testing::cga;

const testing::ColourLegend kLegend = {{'w', cga(CgaColor::LightGrey, CgaColor::Blue)},
                                       {'y', cga(CgaColor::Yellow, CgaColor::Blue)},
                                       {'g', cga(CgaColor::Green, CgaColor::Blue, true)},
                                       {'b', cga(CgaColor::LightGrey, CgaColor::Brown)}};

// Rows 8 to 25 of every results screen, the exit prompt waiting on row 24.
constexpr const char* kAdvice = R"(
 8|                 Thank you for taking th
 9|is test.
10-11|
12|         If you find that you are depres
13|sed and your symptoms have
14|    persisted for at least two weeks, yo
15|u may be suffering from depression.
16|    If you have any concern about whethe
17|r or not you are depressed
18|    please consult a psychiatrist, psych
19|ologist, social worker,
20|    clergy person or counselor. You coul
21|d look in the Yellow Pages.
22|                      Or call 1-800-273-
23|8255.
 8-23:w*
24|Press <ENTER> to EXIT.
24:bbbbbbbbbbbbbbbbbbbbbbw*
25|
25:w*
)";

struct VerdictCase {
  const char* name;
  std::vector<std::string> answers;
  const char* verdictRows;  // rows 1 to 7
};

void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class FortyColumns : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(FortyColumns, TheVerdictAndTheAdviceWrapAndStayInSight) {
  const VerdictCase& c = GetParam();
  PtyOptions options;
  options.columns = 40;
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  session.type(keys::Enter);
  for (const std::string& answer : c.answers) {
    ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
    session.type(answer + keys::Enter);
  }
  ASSERT_TRUE(session.waitForText("Press <ENTER> to EXIT.")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  EXPECT_TRUE(testing::screenShows(session.screen(), std::string(c.verdictRows) + kAdvice, kLegend))
      << session.transcript();
  EXPECT_EQ(session.screen().cursor().row, 24);
  EXPECT_EQ(session.screen().cursor().column, 23);

  session.type(keys::Enter);  // the line end scrolls the screen one row, as on 80 columns
  ASSERT_TRUE(session.waitForExit()) << session.transcript();
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_TRUE(session.screen().contains("8255.")) << session.transcript();
}

INSTANTIATE_TEST_SUITE_P(
    Verdicts, FortyColumns,
    ::testing::Values(VerdictCase{"NotDepressed",
                                  {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"},
                                  R"(
 1-2|
 3|             You do not seem to be suffe
 4|ring from serious depression.
 5-7|
 1-7:w*
)"},
                      VerdictCase{"MaySuffer",
                                  {"1", "1", "0", "1", "1", "0", "0", "0", "0", "0"},
                                  R"(
 1-2|
 3|               You may be suffering from
 4| serious depression.
 5-7|
 3:yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy
 4:yyyyyyyyyyyyyyyyyyyyw*
)"},
                      VerdictCase{"SeriousStatement",
                                  {"0", "0", "1", "0", "0", "0", "0", "0", "0", "0"},
                                  R"(
 1-5|
 6| You have made a very serious statement
 7|and should seek immediate help!
 1-5:w*
 6:gggggggggggggggggggggggggggggggggggggggg
 7:gggggggggggggggggggggggggggggggw*
)"}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

}  // namespace
}  // namespace tarvelo::screen_test
