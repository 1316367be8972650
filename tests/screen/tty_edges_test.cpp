// The terminal at its edges, seen by a person: signals still end the program after the terminal
// has named its cursor colour (the restore bytes are changed then, with the signals held).
#include <gtest/gtest.h>
#include <signal.h>

#include "support/pty_session.h"

namespace tarvelo::screen_test {
namespace {

TEST(TtyEdges, SigtermEndsTheProgramAfterTheCursorColourWasNamed) {
  PtyOptions options;
  options.environment["TERM"] = "rxvt-unicode";  // no Cs or Cr: the terminal is asked
  options.cursorColourAnswer = "rgb:1234/5678/9abc";
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  session.sendSignal(SIGTERM);
  ASSERT_TRUE(session.waitForExit()) << session.transcript();
  EXPECT_EQ(session.terminatingSignal(), SIGTERM);
  EXPECT_NE(session.output().rfind("\x1b]12;rgb:1234/5678/9abc\a"), std::string::npos);
}

}  // namespace
}  // namespace tarvelo::screen_test
