// What the renderer writes, byte by byte: only changes, in few bytes, and nothing a terminal
// could take for a control from the cells themselves.
#include "terminal_codec/escape_sequences.h"
#include "terminal_codec/terminal_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/terminal_output.h"
#include "tty/terminal_capabilities.h"

namespace tarvelo {
namespace {

constexpr TerminalSize kFull{25, 80};
constexpr CursorView kHidden{false, CursorShape::Overwrite};
constexpr CursorView kOverwrite{true, CursorShape::Overwrite};
constexpr CursorView kInsert{true, CursorShape::Insert};

// Rows that differ from each other everywhere, as the rows of a real screen do.
std::string distinctRow(int row) {
  std::string text;
  for (int column = 0; column < 70; ++column)
    text += static_cast<char>('!' + (row * 7 + column * 13) % 90);
  return text;
}

// A screen like the questionnaire's: blue, with a prompt on row 10.
TextScreen promptScreen() {
  TextScreen screen;
  screen.setColor(7, 1);
  screen.clearScreen();
  screen.locate(3, 10);
  screen.setColor(14, 1);
  screen.printLine("A title in yellow");
  screen.setColor(7, 1);
  screen.locate(10, 1);
  screen.writeText("Your answer? ");
  return screen;
}

TEST(TerminalRenderer, AnUnchangedFrameWritesNothing) {
  TerminalRenderer renderer;
  const TextScreen screen = promptScreen();
  EXPECT_FALSE(renderer.render(screen, kOverwrite, kFull).empty());
  EXPECT_EQ(renderer.render(screen, kOverwrite, kFull), "");
  // Only the cursor's state changes: just that is written.
  EXPECT_EQ(renderer.render(screen, kInsert, kFull), "\x1b[1 q");
  EXPECT_EQ(renderer.render(screen, kHidden, kFull), "\x1b[?25l");
  EXPECT_EQ(renderer.render(screen, kHidden, kFull), "");
}

TEST(TerminalRenderer, EchoOfOneKeyIsTheGlyphAlone) {
  TerminalRenderer renderer;
  TextScreen screen = promptScreen();
  renderer.render(screen, kOverwrite, kFull);
  // A short frame leaves the shown cursor alone: the glyph moves it on by itself.
  screen.putChar('1');
  EXPECT_EQ(renderer.render(screen, kOverwrite, kFull), "1");
  // Backspace: back, a blank, back.
  screen.setCursor(10, 14);
  screen.putChar(' ');
  screen.setCursor(10, 14);
  EXPECT_EQ(renderer.render(screen, kOverwrite, kFull), "\b \b");
  screen.putChar('2');
  EXPECT_EQ(renderer.render(screen, kHidden, kFull), "2\x1b[?25l");
  screen.putChar('3');
  EXPECT_EQ(renderer.render(screen, kHidden, kFull), "3");
}

TEST(TerminalRenderer, AFrameLongerThanARowHidesTheCursorWhileItIsWritten) {
  TerminalRenderer renderer;
  TextScreen screen = promptScreen();
  renderer.render(screen, kOverwrite, kFull);
  screen.writeText(std::string(100, 'x'));
  const std::string bytes = renderer.render(screen, kOverwrite, kFull);
  EXPECT_EQ(bytes.rfind("\x1b[?25l", 0), 0u) << bytes;
  EXPECT_EQ(bytes.find("\x1b[?25h"), bytes.size() - 6) << bytes;
}

TEST(TerminalRenderer, BlankRunsAreErasedInTheirColour) {
  TerminalRenderer renderer;
  TextScreen screen = promptScreen();
  screen.locate(12, 1);
  screen.writeText(std::string(80, 'a'));
  screen.locate(13, 1);
  screen.writeText(std::string(40, 'b') + "|");
  screen.locate(14, 1);
  screen.writeText("cccc");
  renderer.render(screen, kHidden, kFull);
  // Text replaced by the blue blanks of a clear: to the row's end with EL, a run inside the row
  // with ECH, three cells with blanks.
  screen.setColor(7, 1);
  for (int column = 1; column <= 80; ++column) {
    screen.setCursor(12, column);
    screen.putChar(' ');
  }
  for (int column = 1; column <= 40; ++column) {
    screen.setCursor(13, column);
    screen.putChar(' ');
  }
  for (int column = 1; column <= 3; ++column) {
    screen.setCursor(14, column);
    screen.putChar(' ');
  }
  screen.setCursor(14, 4);
  EXPECT_EQ(renderer.render(screen, kHidden, kFull), "\x1b[12H\x1b[K\n\x1b[40X\n   ");
  // Where the terminal does not erase in the current background, blanks are written.
  TerminalRenderer plain(RenderOptions{true, ColourPath::Sixteen, false});
  const std::string bytes = plain.render(promptScreen(), kHidden, kFull);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos);
  EXPECT_EQ(bytes.find('X'), std::string::npos);
  EXPECT_GE(bytes.size(), 2000u);
}

TEST(TerminalRenderer, OneChangedCellElsewhereCostsAMoveAndTheGlyph) {
  TerminalRenderer renderer;
  TextScreen screen = promptScreen();
  renderer.render(screen, kHidden, kFull);
  screen.setCursor(20, 40);
  screen.putChar('x');
  screen.setCursor(10, 14);
  const std::string bytes = renderer.render(screen, kHidden, kFull);
  EXPECT_LE(bytes.size(), 20u) << bytes;
  EXPECT_NE(bytes.find('x'), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[2J"), std::string::npos);  // no repaint
}

TEST(TerminalRenderer, ColoursChangeOnlyWhereTheAttributeChanges) {
  TerminalRenderer renderer;
  TextScreen screen;
  renderer.render(screen, kHidden, kFull);
  screen.setColor(4, 1);
  screen.writeText("red");
  screen.setColor(20, 1);
  screen.writeText("!");
  // One SGR for the three red cells, then only blink is added (red stays red, blue stays blue).
  // The cursor already stands on the first cell: no move.
  EXPECT_EQ(renderer.render(screen, kHidden, kFull), "\x1b[31;44mred\x1b[5m!");
}

TEST(TerminalRenderer, AScrolledViewportIsScrolledNotRedrawn) {
  TerminalRenderer renderer;
  TextScreen screen;
  screen.setColor(7, 1);
  screen.clearScreen();
  for (int row = 1; row <= 24; ++row) screen.printLine(distinctRow(row));
  renderer.render(screen, kHidden, kFull);
  screen.printLine("one more line");
  const std::string bytes = renderer.render(screen, kHidden, kFull);
  EXPECT_NE(bytes.find("\x1b[1;24r"), std::string::npos) << bytes;
  // The region, one line feed, the reset, and the new bottom row (80 cells).
  EXPECT_LT(bytes.size(), 130u) << bytes.size();
}

TEST(TerminalRenderer, OnA24RowTerminalTheWholeScreenScrollsAndRow25IsNeverWritten) {
  TerminalRenderer renderer;
  TextScreen screen;
  for (int row = 1; row <= 24; ++row) screen.printLine(distinctRow(row));
  renderer.render(screen, kHidden, TerminalSize{24, 80});
  screen.printLine("one more line");
  const std::string scrolled = renderer.render(screen, kHidden, TerminalSize{24, 80});
  EXPECT_EQ(scrolled.find("24r"), std::string::npos);  // no DECSTBM needed
  EXPECT_LT(scrolled.size(), 130u);
  screen.locate(25, 1);
  screen.writeText("only on row 25");
  screen.setCursor(24, 1);
  EXPECT_EQ(renderer.render(screen, kHidden, TerminalSize{24, 80}).find("only"), std::string::npos);
}

TEST(TerminalRenderer, ClearedScreenAfterAScrollIsNotScrolledFirst) {
  TerminalRenderer renderer;
  TextScreen screen;
  for (int row = 1; row <= 30; ++row) screen.printLine("line " + std::to_string(row));
  renderer.render(screen, kHidden, kFull);
  screen.printLine("scrolls");
  screen.setColor(7, 1);
  screen.clearScreen();
  EXPECT_EQ(renderer.render(screen, kHidden, kFull).find("\x1b[1;24r"), std::string::npos);
}

// Where the terminal takes a cursor colour, every full draw sets it to the text's light grey,
// right after the program mode (a continued process gets it again with its redraw).
TEST(TerminalRenderer, CursorColourWithEveryFullDraw) {
  const std::string setColour = "\x1b]12;#AAAAAA\x1b\\";
  const TextScreen screen = promptScreen();
  TerminalRenderer renderer(RenderOptions{.cursorColour = true});
  const std::string programMode(escape::kProgramMode.view());
  EXPECT_EQ(renderer.render(screen, kHidden, kFull).rfind(programMode + setColour, 0), 0u);
  EXPECT_EQ(renderer.render(screen, kOverwrite, kFull).find(setColour), std::string::npos);
  EXPECT_EQ(renderer.redraw(kFull).rfind(programMode + setColour, 0), 0u);
  TerminalRenderer without;
  EXPECT_EQ(without.render(screen, kHidden, kFull).find("\x1b]"), std::string::npos);
}

TEST(TerminalRenderer, FirstFrameAndResizeDrawEverything) {
  TerminalRenderer renderer;
  const TextScreen screen = promptScreen();
  // Erased in the screen's blue, then every cell that is not a blue blank written.
  const std::string first = renderer.render(screen, kHidden, kFull);
  EXPECT_EQ(first, std::string(escape::kProgramMode.view()) +
                       "\x1b[0;37;44m\x1b[H\x1b[2J\x1b[3;10H\x1b[93mA title in yellow"
                       "\x1b[10H\x1b[37mYour answer? ");
  // On a larger terminal the erase is in the default colours (the cells beside the model stay
  // so), and the model's rows are erased in blue and written again.
  const std::string larger = renderer.render(screen, kHidden, TerminalSize{30, 100});
  EXPECT_EQ(larger.rfind(std::string(escape::kProgramMode.view()) + "\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_NE(larger.find("\x1b[0;37;44m\x1b[80X"), std::string::npos) << larger;
  EXPECT_NE(larger.find("A title in yellow"), std::string::npos);
  EXPECT_NE(larger.find("Your answer?"), std::string::npos);
  EXPECT_EQ(renderer.redraw(TerminalSize{30, 100}), larger);
  EXPECT_EQ(renderer.redraw(kFull), first);
}

// What is wrong, as a terminal reads the frame, for a terminal that is (or is not) told UTF-8:
// the renderer's own controls are control sequences, OSC strings and CR LF row moves; everything
// else must be glyphs -- printable ASCII, or UTF-8 of characters that are no C1 control.
std::string controlsOutsideTheRenderersOwn(std::string_view bytes, bool utf8) {
  using testing::TerminalToken;
  const std::vector<TerminalToken> tokens = testing::readTerminalOutput(bytes);
  std::string problems;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TerminalToken& token = tokens[i];
    const std::string shown = ::testing::PrintToString(std::string(token.bytes));
    switch (token.kind) {
      case TerminalToken::Kind::ControlSequence:
        break;
      case TerminalToken::Kind::ControlString:
        if (!token.bytes.starts_with("\x1b]")) problems += "a control string " + shown + "\n";
        break;
      case TerminalToken::Kind::Control:
        if (token.bytes == "\r" && i + 1 < tokens.size() && tokens[i + 1].bytes == "\n") {
          ++i;  // the move to the next row
        } else {
          problems += "a control " + shown + "\n";
        }
        break;
      case TerminalToken::Kind::Text:
        if (!utf8 && std::any_of(token.bytes.begin(), token.bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
          problems += "non-ASCII text without UTF-8 " + shown + "\n";
        if (utf8 && !testing::utf8WithoutC1Controls(token.bytes))
          problems += "text that is no UTF-8 of glyphs " + shown + "\n";
        break;
      case TerminalToken::Kind::EscapeSequence:
      case TerminalToken::Kind::Malformed:
        problems += "an escape that is no control sequence " + shown + "\n";
        break;
    }
  }
  return problems;
}

TEST(TerminalRenderer, CellCodesNeverReachTheTerminalAsControls) {
  TextScreen screen;
  for (int code = 0; code < 256; ++code) screen.putChar(static_cast<std::uint8_t>(code));
  for (bool utf8 : {true, false}) {
    TerminalRenderer renderer(RenderOptions{utf8, ColourPath::Sixteen});
    TextScreen blank;
    renderer.render(blank, kHidden, kFull);
    const std::string bytes = renderer.render(screen, kHidden, kFull);
    EXPECT_EQ(controlsOutsideTheRenderersOwn(bytes, utf8), "") << "utf8 " << utf8;
  }
}

// The check itself: a frame with a raw ESC, or any control among its glyphs, does not pass.
TEST(TerminalRenderer, TheControlCheckCatchesRawControls) {
  const struct {
    std::string bytes;
    bool utf8;
  } faulty[] = {
      {"\x1b[0mab\x1b\xe2\x88\x9f", true},  // ESC for code 27, then the glyph of 28
      {"\x1b[0mab\x1b?", false},            // the same, with ASCII stand-ins
      {"\x1b[0mab\x1b", true},              // a last ESC with nothing after it
      {"ab\x1b[12", true},                  // a sequence cut short
      {"a\ab", true},                        // BEL, BS, a lone LF, DEL, C1 CSI
      {"a\bb", true},
      {"a\nb", true},
      {"a\x7f", true},
      {"a\xc2\x9b", true},
      {"a\x9b", true},
      {"a\xe2\x86\x90", false},
      {"\x1b_apc\x1b\\", true},
  };
  for (const auto& c : faulty)
    EXPECT_NE(controlsOutsideTheRenderersOwn(c.bytes, c.utf8), "")
        << ::testing::PrintToString(c.bytes);
  const std::string wellFormed = "\x1b[0;37;44mA\r\n\xe2\x86\x90\x1b]112\x1b\\";
  EXPECT_EQ(controlsOutsideTheRenderersOwn(wellFormed, true), "");
}

TEST(TerminalRenderer, AsciiStandsInForGlyphsOutsideAscii) {
  TerminalRenderer renderer(RenderOptions{false, ColourPath::Sixteen});
  TextScreen screen;
  renderer.render(screen, kHidden, kFull);
  screen.writeText("A\x01\x82\xDB");
  EXPECT_EQ(renderer.render(screen, kHidden, kFull), "A???");
}

TEST(TerminalRenderer, NothingIsWrittenOutsideASmallTerminal) {
  TerminalRenderer renderer;
  TextScreen screen;
  renderer.render(screen, kHidden, TerminalSize{5, 20});
  screen.locate(3, 21);
  screen.writeText("beyond the right edge");
  screen.locate(7, 1);
  screen.writeText("below the bottom");
  screen.setCursor(1, 1);
  EXPECT_EQ(renderer.render(screen, kHidden, TerminalSize{5, 20}), "");
}

TEST(TerminalEnvironment, Utf8IsJudgedFromTheLocale) {
  EXPECT_TRUE(localeUsesUtf8("C.UTF-8"));
  EXPECT_FALSE(localeUsesUtf8("C"));
  EXPECT_FALSE(localeUsesUtf8("POSIX"));
  // Locales the system does not have are judged by their name.
  EXPECT_TRUE(localeUsesUtf8("xx_YY.utf8"));
  EXPECT_TRUE(localeUsesUtf8("xx_YY.UTF-8@euro"));
  EXPECT_FALSE(localeUsesUtf8("xx_YY.ISO-8859-1"));
  EXPECT_FALSE(localeUsesUtf8("xx_YY"));
}

}  // namespace
}  // namespace tarvelo
