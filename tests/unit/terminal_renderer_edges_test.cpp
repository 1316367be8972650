// Bytes of the renderer that a terminal could show differently from libvterm.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/terminal_output.h"
#include "terminal_codec/terminal_renderer.h"

namespace tarvelo {
namespace {

// Whether an SGR's parameters leave reverse video on, given whether it was on before.
bool reverseAfter(std::string_view parameters, bool before) {
  bool on = before;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    const std::string_view parameter = parameters.substr(start, end - start);
    if (parameter.empty() || parameter == "0") on = false;
    if (parameter == "7") on = true;
    if (parameter == "27") on = false;
    if (end == parameters.size()) return on;
    start = end + 1;
  }
}

// Erased cells take the pen's background, and on most terminals nothing else of it: without
// colour, where reverse video stands in for a light background, a reversed blank must be written,
// never erased in a reversed pen. Here most of the screen is such blanks.
TEST(TerminalRendererEdges, WithoutColourNothingIsErasedWhileReversed) {
  TextScreen screen;
  screen.setColor(0, 7);
  screen.clearScreen();
  screen.writeText("reversed");
  TerminalRenderer renderer(RenderOptions{true, ColourPath::Monochrome, true});
  const std::string bytes = renderer.render(screen, CursorView{}, TerminalSize{25, 80});
  bool reversed = false;
  for (const auto& token : testing::readTerminalOutput(bytes)) {
    if (token.kind != testing::TerminalToken::Kind::ControlSequence) continue;
    const std::string_view sequence = token.bytes;
    const char final = sequence.back();
    if (final == 'm') reversed = reverseAfter(sequence.substr(2, sequence.size() - 3), reversed);
    if (std::string_view("JKX").find(final) != std::string_view::npos) {
      EXPECT_FALSE(reversed) << ::testing::PrintToString(std::string(sequence));
    }
  }
}

}  // namespace
}  // namespace tarvelo
