// The renderer's frames fed straight into libvterm: after every frame, every visible cell of the
// emulator must show the model's character, colours and blink, whatever the terminal's size, and
// every cell beside or below the model must keep the terminal's own colours.
#include <gtest/gtest.h>

#include "screen/cp437.h"
#include "terminal_codec/colour_rendition.h"
#include "terminal_codec/escape_sequences.h"
#include "terminal_codec/terminal_renderer.h"
#include "support/pty_session.h"
#include "screen/screen_model.h"

namespace tarvelo::screen_test {
namespace {

struct Geometry {
  int rows;
  int columns;
};

void PrintTo(const Geometry& geometry, std::ostream* out) {
  *out << geometry.columns << "x" << geometry.rows;
}

class RendererOnEmulator : public ::testing::TestWithParam<Geometry> {};

// Runs a script, presenting frames where it says so, and checks the emulator after each one. The
// terminal starts full of the shell's text, which the first frame must wipe beside the model too.
void runAndCompare(const std::vector<std::string>& script, Geometry geometry, RenderOptions options,
                   const std::string& label) {
  TextScreen screen;
  TerminalRenderer renderer(options);
  Emulator emulator(geometry.rows, geometry.columns, options.utf8);
  for (int row = 1; row <= geometry.rows; ++row)
    emulator.feed(std::string(static_cast<std::size_t>(geometry.columns), '$') + "\r\n");
  const TerminalSize size{geometry.rows, geometry.columns};
  CursorView cursor;
  for (std::size_t step = 0; step < script.size(); ++step) {
    if (!applyScriptLine(screen, script[step], cursor) && step + 1 != script.size()) continue;
    emulator.feed(renderer.render(screen, cursor, size));
    const std::string differences =
        differencesFromModel(emulator, testing::captureOf(screen), options.utf8,
                             options.colours == ColourPath::Monochrome);
    ASSERT_EQ(differences, "") << label << ", after step " << step << " (" << script[step] << ")"
                               << emulator.transcript();
    ASSERT_EQ(paintedOutsideTheScreen(emulator), "")
        << label << ", after step " << step << " (" << script[step] << ")";
    const CursorState at = emulator.cursor();
    EXPECT_EQ(at.row, std::min(screen.cursorRow(), geometry.rows)) << label << " step " << step;
    EXPECT_EQ(at.column, std::min({screen.cursorColumn(), 80, geometry.columns})) << label;
    EXPECT_EQ(at.visible, cursor.visible) << label << " step " << step;
  }
}

TEST_P(RendererOnEmulator, RandomScriptsShowTheModelAfterEveryFrame) {
  const Geometry geometry = GetParam();
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    runAndCompare(randomScript(seed, 300), geometry, RenderOptions{true, ColourPath::Sixteen},
                  "seed " + std::to_string(seed));
    if (HasFatalFailure()) return;
  }
}

TEST_P(RendererOnEmulator, RandomScriptsInEachColourPathInAsciiAndWithoutErasing) {
  const Geometry geometry = GetParam();
  for (std::uint32_t seed = 100; seed <= 110; ++seed) {
    const std::vector<std::string> script = randomScript(seed, 300);
    runAndCompare(script, geometry, RenderOptions{true, ColourPath::TrueColour}, "true colour");
    runAndCompare(script, geometry, RenderOptions{true, ColourPath::Palette256}, "256 colours");
    runAndCompare(script, geometry, RenderOptions{true, ColourPath::Monochrome}, "no colour");
    runAndCompare(script, geometry, RenderOptions{false, ColourPath::Sixteen}, "ascii");
    runAndCompare(script, geometry, RenderOptions{true, ColourPath::Sixteen, false},
                  "blanks written, not erased");
    runAndCompare(script, geometry, RenderOptions{true, ColourPath::Monochrome, false},
                  "no colour, blanks written");
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnEmulator,
                         ::testing::Values(Geometry{25, 80}, Geometry{24, 80}, Geometry{30, 100},
                                           Geometry{40, 120}, Geometry{10, 33}, Geometry{1, 1}),
                         [](const auto& parameter) {
                           return std::to_string(parameter.param.columns) + "x" +
                                  std::to_string(parameter.param.rows);
                         });

// The screens that matter most, scripted: a full last row, scrolling under a coloured region,
// the last column of the last row, the key line, every code.
TEST(RendererOnEmulator, ScriptedScreens) {
  std::vector<std::string> script = {"color 7 1", "cls"};
  for (int row = 1; row <= 24; ++row)
    script.push_back("print row " + std::to_string(row) + " of the viewport");
  script.push_back("present");
  script.push_back("color 14 6");
  for (int i = 0; i < 5; ++i) script.push_back("print scrolled in brown " + std::to_string(i));
  script.push_back("present");
  script.push_back("locate 25 1");
  script.push_back("color 31 15");
  script.push_back("write " + std::string(80, 'Z'));  // fills row 25 to its last column
  script.push_back("present");
  script.push_back("keyline");
  script.push_back("show insert");
  script.push_back("cls");
  for (int code = 0; code < 256; ++code) script.push_back("putc " + std::to_string(code));
  script.push_back("show overwrite");
  for (Geometry geometry : {Geometry{25, 80}, Geometry{24, 80}, Geometry{40, 120}}) {
    for (const ColourPath path : {ColourPath::Sixteen, ColourPath::Palette256,
                                  ColourPath::TrueColour, ColourPath::Monochrome})
      runAndCompare(script, geometry, RenderOptions{true, path}, "scripted");
  }
}

TEST(RendererOnEmulator, TrueColourGivesTheExactCgaPalette) {
  TextScreen screen;
  for (int colour = 0; colour < 16; ++colour) {
    screen.setColor(colour, colour & 7);
    screen.putChar('#');
  }
  TerminalRenderer renderer(RenderOptions{true, ColourPath::TrueColour});
  Emulator emulator(25, 80);
  emulator.feed(renderer.render(screen, CursorView{}, TerminalSize{25, 80}));
  for (int colour = 0; colour < 16; ++colour) {
    const ScreenCell cell = emulator.cell(1, colour + 1);
    ASSERT_TRUE(cell.foregroundIsRgb && cell.backgroundIsRgb) << "colour " << colour;
    EXPECT_EQ(cell.foregroundRgb, cgaRgb(colour)) << "colour " << colour;
    EXPECT_EQ(cell.backgroundRgb, cgaRgb(colour & 7)) << "colour " << colour;
  }
  EXPECT_EQ(emulator.cell(1, 7).foregroundRgb, (Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
}

// Each CGA colour as the 256-colour palette entry the emulator shows for it, foreground and
// background: the palette's nearest, never one of the first 16, which themes redefine. An xterm
// shows these entries in the colours below (libvterm's own palette differs).
TEST(RendererOnEmulator, PaletteOf256ColoursGivesTheNearestEntries) {
  constexpr std::array<tarvelo::Rgb, 16> kXtermShows = {{
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAF}, {0x00, 0xAF, 0x00}, {0x00, 0xAF, 0xAF},
      {0xAF, 0x00, 0x00}, {0xAF, 0x00, 0xAF}, {0xAF, 0x5F, 0x00}, {0xA8, 0xA8, 0xA8},
      {0x58, 0x58, 0x58}, {0x5F, 0x5F, 0xFF}, {0x5F, 0xFF, 0x5F}, {0x5F, 0xFF, 0xFF},
      {0xFF, 0x5F, 0x5F}, {0xFF, 0x5F, 0xFF}, {0xFF, 0xFF, 0x5F}, {0xFF, 0xFF, 0xFF},
  }};
  TextScreen screen;
  for (int colour = 0; colour < 16; ++colour) {
    screen.setColor(colour, colour & 7);
    screen.putChar('#');
  }
  TerminalRenderer renderer(RenderOptions{true, ColourPath::Palette256});
  Emulator emulator(25, 80);
  emulator.feed(renderer.render(screen, CursorView{}, TerminalSize{25, 80}));
  for (int colour = 0; colour < 16; ++colour) {
    const ScreenCell cell = emulator.cell(1, colour + 1);
    const auto index = static_cast<std::size_t>(colour);
    EXPECT_EQ(cell.foregroundIndex, kPaletteEntryOfCga[index]) << "colour " << colour;
    EXPECT_EQ(cell.backgroundIndex, kPaletteEntryOfCga[index & 7]) << "colour " << colour;
    EXPECT_GE(kPaletteEntryOfCga[index], 16);
    EXPECT_EQ(xtermPaletteRgb(kPaletteEntryOfCga[index]), kXtermShows[index])
        << "colour " << colour;
  }
  EXPECT_EQ(emulator.cell(1, 7).foregroundIndex, 130);  // brown, #AF5F00
}

// Without colour, the questionnaire's attributes: plain, bars in reverse video, coloured text
// bold, blink kept; nothing in a colour.
TEST(RendererOnEmulator, WithoutColourBarsAreReversedAndColouredTextIsBold) {
  struct Case {
    TextAttribute attribute;
    bool bold, reverse, blink;
  };
  const Case cases[] = {
      {0x17, false, false, false},  // light grey on blue: the screen
      {0x07, false, false, false},  // light grey on black: after the end
      {0x14, true, false, false},   // the red heading
      {0x1E, true, false, false},   // the yellow verdict
      {0x92, true, false, true},    // the blinking green verdict
      {0x57, false, true, false},   // the prompt on magenta
      {0x67, false, true, false},   // the bars on brown
  };
  TextScreen screen;
  for (const Case& c : cases) {
    screen.setColor((c.attribute & 15) + (c.attribute & 0x80 ? 16 : 0), (c.attribute >> 4) & 7);
    screen.putChar('#');
  }
  TerminalRenderer renderer(RenderOptions{true, ColourPath::Monochrome});
  Emulator emulator(25, 80);
  emulator.feed(renderer.render(screen, CursorView{}, TerminalSize{25, 80}));
  int column = 1;
  for (const Case& c : cases) {
    const ScreenCell cell = emulator.cell(1, column++);
    const std::string label = "attribute " + std::to_string(c.attribute);
    EXPECT_EQ(cell.foreground, kDefaultColour) << label;
    EXPECT_EQ(cell.background, kDefaultColour) << label;
    EXPECT_EQ(cell.bold, c.bold) << label;
    EXPECT_EQ(cell.reverse, c.reverse) << label;
    EXPECT_EQ(cell.blink, c.blink) << label;
  }
}

TEST(RendererOnEmulator, SixteenColoursUseThePaletteIndexes) {
  TextScreen screen;
  screen.setColor(1, 4);  // blue on red: the CGA order differs from the terminal's
  screen.putChar('x');
  screen.setColor(14, 6);  // yellow on brown
  screen.putChar('y');
  TerminalRenderer renderer;
  Emulator emulator(25, 80);
  emulator.feed(renderer.render(screen, CursorView{}, TerminalSize{25, 80}));
  const ScreenCell x = emulator.cell(1, 1);
  const ScreenCell y = emulator.cell(1, 2);
  EXPECT_FALSE(x.foregroundIsRgb);
  EXPECT_EQ(x.foreground, 1);
  EXPECT_EQ(x.background, 4);
  EXPECT_EQ(y.foreground, 14);
  EXPECT_EQ(y.background, 6);
}

TEST(RendererOnEmulator, LastCellOfTheLastRowDoesNotScroll) {
  for (Geometry geometry : {Geometry{25, 80}, Geometry{24, 80}}) {
    TextScreen screen;
    screen.locate(1, 1);
    screen.writeText("top row");
    screen.setCursor(geometry.rows, 80);
    screen.putChar('!');
    TerminalRenderer renderer;
    Emulator emulator(geometry.rows, geometry.columns);
    emulator.feed(std::string(escape::kProgramMode.view()));
    emulator.feed(renderer.render(screen, CursorView{true, CursorShape::Overwrite},
                                  TerminalSize{geometry.rows, geometry.columns}));
    EXPECT_EQ(emulator.rowText(1), "top row") << emulator.transcript();
    EXPECT_EQ(emulator.cell(geometry.rows, 80).character, U'!');
  }
}

TEST(RendererOnEmulator, CursorShapeFollowsTheMode) {
  TextScreen screen;
  TerminalRenderer renderer;
  Emulator emulator(25, 80);
  emulator.feed(
      renderer.render(screen, CursorView{true, CursorShape::Overwrite}, TerminalSize{25, 80}));
  EXPECT_TRUE(emulator.cursor().visible);
  EXPECT_EQ(emulator.cursor().shape, CursorState::Shape::Underline);
  emulator.feed(
      renderer.render(screen, CursorView{true, CursorShape::Insert}, TerminalSize{25, 80}));
  EXPECT_EQ(emulator.cursor().shape, CursorState::Shape::Block);
  emulator.feed(
      renderer.render(screen, CursorView{false, CursorShape::Insert}, TerminalSize{25, 80}));
  EXPECT_FALSE(emulator.cursor().visible);
}

TEST(RendererOnEmulator, RedrawAfterResizeShowsTheLastFrame) {
  TextScreen screen;
  screen.setColor(7, 1);
  screen.clearScreen();
  screen.printLine("before the resize");
  TerminalRenderer renderer;
  {
    Emulator emulator(25, 80);
    emulator.feed(renderer.render(screen, CursorView{}, TerminalSize{25, 80}));
  }
  Emulator resized(30, 90);
  resized.feed("garbage left by the resize");
  resized.feed(renderer.redraw(TerminalSize{30, 90}));
  EXPECT_EQ(differencesFromModel(resized, testing::captureOf(screen)), "") << resized.transcript();
  EXPECT_EQ(resized.rowText(26), "");  // outside the model: cleared
}

// Leaving: the cursor at column 1 of a fresh row below the frame, in the terminal's own colours;
// where the frame reaches the terminal's last row, everything moves up one row to make it.
TEST(RendererOnEmulator, LeavingPutsTheCursorOnAFreshRowBelowTheFrame) {
  struct Case {
    Geometry geometry;
    int freshRow;
    int shift;  // rows the frame moved up
  };
  for (const Case c : {Case{{25, 80}, 25, 1}, Case{{24, 80}, 24, 1}, Case{{26, 80}, 26, 0},
                       Case{{40, 120}, 26, 0}, Case{{20, 60}, 20, 1}}) {
    const std::string label = std::to_string(c.geometry.columns) + "x" +
                              std::to_string(c.geometry.rows);
    TextScreen screen;
    screen.setColor(7, 1);
    screen.clearScreen();
    screen.printLine("first row");
    screen.locate(c.geometry.rows >= 25 ? 25 : c.geometry.rows, 1);
    screen.writeText("last row");
    screen.locate(10, 30);
    TerminalRenderer renderer;
    Emulator emulator(c.geometry.rows, c.geometry.columns);
    const TerminalSize size{c.geometry.rows, c.geometry.columns};
    emulator.feed(renderer.render(screen, CursorView{true, CursorShape::Insert}, size));
    emulator.feed(std::string(escape::kRestore.view()) + renderer.leave(size));
    EXPECT_EQ(emulator.cursor().row, c.freshRow) << label;
    EXPECT_EQ(emulator.cursor().column, 1) << label;
    for (int column = 1; column <= c.geometry.columns; ++column) {
      ASSERT_EQ(emulator.cell(c.freshRow, column).background, kDefaultColour) << label << column;
    }
    EXPECT_EQ(emulator.rowText(1), c.shift == 0 ? "first row" : "") << label;  // or scrolled off
    EXPECT_EQ(emulator.rowText(std::min(c.geometry.rows, 25) - c.shift), "last row") << label;
    EXPECT_EQ(emulator.cell(10 - c.shift, 30).background, 1) << label;  // the frame's blue
    EXPECT_EQ(paintedOutsideTheScreen(emulator), "") << label;
  }
}

// The window resized after the last frame, with no frame since: leaving still finds the fresh
// row below the frame, wherever the resize left the cursor.
TEST(RendererOnEmulator, LeavingAfterAResizeFindsTheRowBelowTheFrame) {
  TextScreen screen;
  screen.setColor(7, 1);
  screen.clearScreen();
  screen.printLine("first row");
  screen.locate(12, 40);
  for (const TerminalSize size : {TerminalSize{40, 120}, TerminalSize{3, 80}}) {
    TerminalRenderer renderer;
    Emulator emulator(25, 80);
    emulator.feed(renderer.render(screen, CursorView{true, CursorShape::Insert}, {25, 80}));
    emulator.resize(size.rows, size.columns);
    emulator.feed(std::string(escape::kRestore.view()) + renderer.leave(size));
    EXPECT_EQ(emulator.cursor().row, std::min(size.rows, 26)) << emulator.transcript();
    EXPECT_EQ(emulator.cursor().column, 1) << emulator.transcript();
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
