// Keys mashed and garbage pasted at a prompt: thousands of arbitrary bytes (every byte but the
// break key and Enter), in pieces of every size, escape sequences and broken UTF-8 included.
// The program stays at the same prompt with its frame intact, and one erase and one answer later
// it goes on to the next statement.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/pty_session.h"

namespace tarvelo::screen_test {
namespace {

TEST(MashedKeys, GarbageAtAPromptLeavesAWorkingPrompt) {
  PtySession session({TARVELO_BINARY});
  ASSERT_TRUE(session.waitForText("To begin")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("\r");
  ASSERT_TRUE(session.waitForText("1. I feel downhearted")) << session.transcript();
  ASSERT_TRUE(session.waitForCursorShown());

  std::uint32_t state = 12345;  // a fixed sequence, so that a failure can be replayed
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 24;
  };
  for (int piece = 0; piece < 200; ++piece) {
    std::string bytes;
    const unsigned length = 1 + next() % 40;
    while (bytes.size() < length) {
      const auto byte = static_cast<char>(next());
      if (byte != '\x03' && byte != '\r') bytes += byte;
    }
    session.type(bytes);
    if (piece % 20 == 0) {
      ASSERT_TRUE(session.waitQuiet()) << "piece " << piece;
    }
  }
  ASSERT_TRUE(session.waitQuiet());
  ASSERT_FALSE(session.exited()) << session.transcript();
  EXPECT_EQ(session.screen().rowText(2), " For YES <ENTER> (1) ......For NO <ENTER> (0)")
      << session.transcript();

  session.type("\x15");  // Ctrl+U: erase the line
  ASSERT_TRUE(session.waitForCursorShown());
  session.type("0\r");
  ASSERT_TRUE(session.waitForText("2. I don't enjoy")) << session.transcript();
  EXPECT_FALSE(session.exited());
}

}  // namespace
}  // namespace tarvelo::screen_test
