// The cursor on the blue screen where the terminal's entry does not say that its cursor colour can
// be given back (urxvt, mlterm, GNU screen, the Linux console): the program asks the terminal.
// One that names its colour gets the light grey and its own colour back at the end; for one that
// names none (libvterm answers only the device attributes) the cursor is drawn in its cell, so it
// shows whatever colour the terminal's own cursor has, and that colour is never touched.
#include <gtest/gtest.h>

#include <string>

#include "screen/text_attribute.h"
#include "support/pty_session.h"
#include "support/screen_assert.h"
#include "terminal_codec/escape_sequences.h"

namespace tarvelo::screen_test {
namespace {

constexpr const char* kRxvt = "rxvt-unicode-256color";  // no Cs / Cr in its entry

const testing::ColourLegend kLegend = {
    {'w', testing::cga(CgaColor::LightGrey, CgaColor::Blue)},
    {'m', testing::cga(CgaColor::LightGrey, CgaColor::Magenta)},
    {'W', testing::cga(CgaColor::LightGrey, CgaColor::Blue, true)},  // blinking
    {'r', testing::cga(CgaColor::Magenta, CgaColor::LightGrey)}};

// The prompt waits with its frame drawn; the terminal's cursor is hidden, so its text tells.
void waitForPrompt(PtySession& session, std::string_view text) {
  ASSERT_TRUE(session.waitForText(text)) << session.transcript();
  ASSERT_TRUE(session.waitUntil([&] { return session.waitsForKey(); })) << session.transcript();
}

TEST(DrawnCursor, ShowsInItsCellInBothShapesAndTheTerminalsColourIsLeftAlone) {
  PtyOptions options;
  options.environment["TERM"] = kRxvt;
  PtySession session({TARVELO_BINARY}, options);
  waitForPrompt(session, "To begin, push <ENTER>");
  EXPECT_FALSE(session.screen().cursor().visible);
  EXPECT_EQ(session.screen().cursor().row, 24);
  EXPECT_EQ(session.screen().cursor().column, 35);
  // Overwrite: a blinking underline in the colours of its cell, a blank of the blue row after
  // the magenta prompt.
  const std::string prompt = "24|           To begin, push <ENTER> ";
  const std::string promptColours = "24:" + std::string(34, 'm');
  EXPECT_TRUE(
      testing::screenShows(session.screen(), prompt + "_\n" + promptColours + "Ww*", kLegend))
      << session.transcript();

  session.type(keys::Insert);  // insert: the lower half of the cell
  ASSERT_TRUE(
      testing::eventuallyShows(session, prompt + "\u2584\n" + promptColours + "Ww*", kLegend));
  session.type("ok" + keys::Left);  // on a character: the character in reverse colours
  ASSERT_TRUE(testing::eventuallyShows(session, prompt + "ok\n" + promptColours + "mrw*", kLegend));
  EXPECT_FALSE(session.screen().cursor().visible);

  session.type(keys::Enter);  // the cell the cursor left shows its own character again
  ASSERT_TRUE(session.waitForText("1. I feel downhearted")) << session.transcript();
  ASSERT_TRUE(session.waitUntil([&] { return session.waitsForKey(); }));
  EXPECT_TRUE(testing::screenShows(
      session.screen(),
      " 4|1. I feel downhearted, blue and sad. _\n 4:" + std::string(37, 'w') + "Ww*", kLegend))
      << session.transcript();

  session.type(keys::CtrlC);
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  ASSERT_TRUE(session.typeUntilExit("x"));
  EXPECT_EQ(session.exitStatus(), 0);
  EXPECT_TRUE(session.screen().cursor().visible);
  // Asked once; nothing set.
  std::string output = session.output();
  const std::size_t asked = output.find(escape::kCursorColourQuery);
  ASSERT_NE(asked, std::string::npos);
  output.erase(asked, escape::kCursorColourQuery.size());
  EXPECT_EQ(output.find("\x1b]"), std::string::npos);
}

TEST(AskedCursorColour, ATerminalThatNamesItsColourGetsItBack) {
  PtyOptions options;
  options.environment["TERM"] = kRxvt;
  options.cursorColourAnswer = "rgb:1234/5678/9abc";
  PtySession session({TARVELO_BINARY}, options);
  ASSERT_TRUE(session.waitForCursorShown()) << session.transcript();
  // The answer is not taken for keys: the prompt holds nothing typed.
  EXPECT_EQ(session.screen().rowText(24), "           To begin, push <ENTER>");
  EXPECT_EQ(session.screen().cursor().column, 35);
  session.type(keys::CtrlC);
  ASSERT_TRUE(session.waitForText("Hit any key to return to system")) << session.transcript();
  ASSERT_TRUE(session.typeUntilExit("x"));
  const std::string& output = session.output();
  const std::size_t set = output.find(escape::kLightGreyCursor);
  ASSERT_NE(set, std::string::npos);
  EXPECT_LT(set, output.find("DEPRESSION TEST"));
  const std::size_t givenBack = output.rfind("\x1b]12;rgb:1234/5678/9abc\a");
  ASSERT_NE(givenBack, std::string::npos);
  EXPECT_GT(givenBack, output.rfind(escape::kLightGreyCursor));
  EXPECT_EQ(output.find(escape::kDefaultCursorColour), std::string::npos);
}

}  // namespace
}  // namespace tarvelo::screen_test
