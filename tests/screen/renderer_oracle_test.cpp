// The renderer against libvterm over random changes of the screen model (40 and 80 columns) on
// terminals of random sizes: narrower or shorter than the model, exactly its size, wider, taller,
// with and without background colour erase, resized between frames. After every frame each cell
// the terminal shows of the model must be the model's, and every cell beside or below it must be
// the terminal's own: blank, in its default colours. The cursor must be where the model has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "errors/run_time_error.h"
#include "screen/screen_model.h"
#include "support/emulator.h"
#include "terminal_codec/escape_sequences.h"
#include "terminal_codec/terminal_renderer.h"

namespace tarvelo::screen_test {
namespace {

class Random {
 public:
  explicit Random(std::uint32_t seed) : engine_(seed) {}
  // low..high, both included.
  int between(int low, int high) {
    return low + static_cast<int>(engine_() % static_cast<std::uint32_t>(high - low + 1));
  }
  bool chance(int percent) { return between(1, 100) <= percent; }

 private:
  std::mt19937 engine_;
};

// The four kinds of terminal for a model `width` columns wide.
TerminalSize randomSize(Random& random, int width) {
  switch (random.between(0, 3)) {
    case 0:  // too narrow or too short for the whole model
      return random.chance(50) ? TerminalSize{random.between(1, 25), random.between(1, width - 1)}
                               : TerminalSize{random.between(1, 24), random.between(width, 160)};
    case 1: return TerminalSize{25, width == 40 && random.chance(50) ? 80 : width};
    case 2: return TerminalSize{25, random.between(width + 1, 200)};
    default: return TerminalSize{random.between(26, 60), random.between(width, 200)};
  }
}

std::string randomText(Random& random, int length) {
  std::string text;
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(random.chance(85) ? random.between(32, 126) : random.between(0, 255));
  return text;
}

// One change of the model, the kind of change the program makes.
void changeModel(Random& random, TextScreen& screen) {
  const int width = screen.width();
  const int pick = random.between(0, 99);
  try {
    if (pick < 10)
      screen.setColor(random.between(0, 31), random.between(0, 15));
    else if (pick < 20)
      screen.locate(random.between(1, screen.functionKeyLine() ? 24 : 25),
                    random.between(1, width));
    else if (pick < 34)
      screen.printLine(randomText(random, random.between(0, 2 * width)));
    else if (pick < 48)
      screen.writeText(randomText(random, random.between(0, width / 2)));
    else if (pick < 64)
      screen.putChar(static_cast<std::uint8_t>(random.between(0, 255)));
    else if (pick < 84)
      screen.newLine();  // at the bottom row: a scroll
    else if (pick < 87)
      screen.clearScreen();
    else if (pick < 90)
      screen.toggleFunctionKeyLine();
    else
      screen.setCursor(random.between(1, 25), random.between(1, width + 1));
  } catch (const RaisedRunTimeError&) {
    // refused ("Illegal function call"): the model is unchanged
  }
}

CursorView randomCursor(Random& random) {
  return CursorView{random.chance(60),
                    random.chance(50) ? CursorShape::Insert : CursorShape::Overwrite};
}

// The first cell beside or below a model of width x rows that is not the terminal's own.
std::string paintedBesideTheModel(const Emulator& emulator, int width, int rows) {
  for (int row = 1; row <= emulator.rows(); ++row) {
    for (int column = row > rows ? 1 : width + 1; column <= emulator.columns(); ++column) {
      const ScreenCell cell = emulator.cell(row, column);
      if (cell.foreground != kDefaultColour || cell.background != kDefaultColour ||
          (cell.character != U' ' && cell.character != 0) || cell.blink || cell.reverse)
        return "cell " + std::to_string(row) + "," + std::to_string(column) + ": U+" +
               std::to_string(static_cast<std::uint32_t>(cell.character)) + " fg " +
               std::to_string(cell.foreground) + " bg " + std::to_string(cell.background);
    }
  }
  return "";
}

struct Frame {
  TextScreen screen;
  CursorView cursor;
};

void runOneTerminal(std::uint32_t seed) {
  Random random(seed);
  const int width = random.chance(50) ? 40 : 80;
  const bool bce = random.chance(50);
  const ColourPath paths[] = {ColourPath::Sixteen, ColourPath::Palette256, ColourPath::TrueColour,
                              ColourPath::Monochrome};
  const RenderOptions options{random.chance(85), paths[random.between(0, 3)], bce};
  TerminalSize size = randomSize(random, width);
  const std::string label = "seed " + std::to_string(seed) + ", model " + std::to_string(width) +
                            " columns, " + (bce ? "bce" : "no bce") + ", " +
                            (options.utf8 ? "UTF-8" : "ASCII");

  TextScreen screen(width, 25);
  TerminalRenderer renderer(options);
  Emulator emulator(size.rows, size.columns, options.utf8);
  if (!bce) emulator.withoutBackgroundColourErase();
  // The shell's text, in colour too, and a pen left set: the first frame must clear it all.
  for (int row = 1; row <= size.rows; ++row)
    emulator.feed("\x1b[3" + std::to_string(row % 8) + "m" +
                  std::string(static_cast<std::size_t>(size.columns), '$') + "\r\n");
  emulator.feed(escape::kProgramMode.view());

  std::optional<Frame> last;
  std::string history;
  const auto check = [&](const Frame& frame, const char* how) {
    const std::string where = label + ", " + std::to_string(size.columns) + "x" +
                              std::to_string(size.rows) + " after" + history + " " + how;
    ASSERT_EQ(differencesFromModel(emulator, testing::captureOf(frame.screen), options.utf8,
                                   options.colours == ColourPath::Monochrome),
              "")
        << where << emulator.transcript();
    ASSERT_EQ(paintedBesideTheModel(emulator, width, 25), "") << where << emulator.transcript();
    const CursorState at = emulator.cursor();
    ASSERT_EQ(at.visible, frame.cursor.visible) << where;
    ASSERT_EQ(at.row, std::min(frame.screen.cursorRow(), size.rows)) << where;
    ASSERT_EQ(at.column, std::min({frame.screen.cursorColumn(), width, size.columns})) << where;
    if (at.visible) {
      ASSERT_EQ(at.shape, frame.cursor.shape == CursorShape::Insert ? CursorState::Shape::Block
                                                                    : CursorState::Shape::Underline)
          << where;
    }
  };
  for (int step = 0; step < 200; ++step) {
    const int pick = random.between(0, 99);
    if (pick < 80) {
      changeModel(random, screen);
      history += " c";
    } else if (pick < 95) {
      last = Frame{screen, randomCursor(random)};
      emulator.feed(renderer.render(last->screen, last->cursor, size));
      history += " frame";
      check(*last, "a frame");
    } else {
      // The window resized: drawn again whole while a key is awaited, or by the next frame.
      size = randomSize(random, width);
      emulator.resize(size.rows, size.columns);
      renderer.invalidate();
      history += " resize";
      if (last && random.chance(50)) {
        emulator.feed(renderer.redraw(size));
        check(*last, "a redraw");
      }
    }
    if (::testing::Test::HasFatalFailure()) return;
    if (history.size() > 400) history = " ..." + history.substr(history.size() - 200);
  }
}

TEST(RendererOracle, RandomChangesOnTerminalsOfEverySizeShowTheModelAndOnlyTheModel) {
  for (std::uint32_t seed = 1; seed <= 120; ++seed) {
    runOneTerminal(seed);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
