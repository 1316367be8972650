// Writes palette.js, the page's colours, from the program's own table: the 16 CGA colours in the
// slots of the terminal's colour codes, as xterm.js takes them for its theme. Run by the page
// build, so the page and the program cannot disagree on a colour.
#include <array>
#include <cstdio>

#include "terminal_codec/colour_rendition.h"

int main() {
  // xterm.js's names of the ANSI colours 0..15.
  constexpr std::array<const char*, 16> kSlotNames = {
      "black",      "red",           "green",       "yellow",     "blue",        "magenta",
      "cyan",       "white",         "brightBlack", "brightRed",  "brightGreen", "brightYellow",
      "brightBlue", "brightMagenta", "brightCyan",  "brightWhite"};
  std::array<tarvelo::Rgb, 16> slots{};
  for (int colour = 0; colour < 16; ++colour)
    slots[static_cast<std::size_t>(tarvelo::ansiColourOf(colour))] = tarvelo::cgaRgb(colour);
  std::printf(
      "// Made by the page build from the program's colour table (web/page_palette.cpp).\n"
      "export const tarveloColours = {\n");
  for (std::size_t slot = 0; slot < slots.size(); ++slot)
    std::printf("  %s: '#%02x%02x%02x',\n", kSlotNames[slot], slots[slot].red, slots[slot].green,
                slots[slot].blue);
  std::printf("};\n");
  return 0;
}
