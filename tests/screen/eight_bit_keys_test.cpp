// A terminal set to an 8-bit character set (Latin-1) sends é as the one byte 0xE9, which in
// UTF-8 would begin a character of three. Typed alone, as a person types it, the byte is a
// character of the line, never lost: with Enter next, the line is not an empty one (which would
// count as NO) but a text that is not a number.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/pty_session.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

struct EightBitCase {
  const char* name;
  bool utf8;           // the locale and the emulator
  const char* echoed;  // what the first statement's row shows after the byte
};

void PrintTo(const EightBitCase& c, std::ostream* out) { *out << c.name; }

class EightBitKeys : public ::testing::TestWithParam<EightBitCase> {};

TEST_P(EightBitKeys, ALoneLeadByteThenEnterIsRefusedAndAskedAgain) {
  const EightBitCase& c = GetParam();
  PtyOptions options;
  options.utf8Emulator = c.utf8;
  if (!c.utf8) options.environment["LANG"] = "C";
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  session.type(keys::Enter);
  ASSERT_TRUE(session.waitForText("1. I feel downhearted")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());

  session.type("\xE9");  // é from a Latin-1 terminal, on its own
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  EXPECT_EQ(session.screen().rowText(4),
            std::string("1. I feel downhearted, blue and sad. ") + c.echoed)
      << session.transcript();
  session.type(keys::Enter);
  ASSERT_TRUE(session.waitForText("Redo from start")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  EXPECT_TRUE(testing::screenShows(session.screen(), std::string(R"(
 4|1. I feel downhearted, blue and sad. )") + c.echoed + R"(
 5|
 6|Redo from start
 7|1. I feel downhearted, blue and sad.
 8-24|
)")) << session.transcript();

  // The answer after it counts as usual.
  session.type("0" + keys::Enter);
  ASSERT_TRUE(session.waitForText("2. I don't enjoy")) << session.transcript();
}

INSTANTIATE_TEST_SUITE_P(Locales, EightBitKeys,
                         ::testing::Values(EightBitCase{"Utf8Locale", true, "\u00e9"},
                                           EightBitCase{"AsciiLocale", false, "?"}),
                         [](const auto& parameter) { return std::string(parameter.param.name); });

}  // namespace
}  // namespace tarvelo::screen_test
