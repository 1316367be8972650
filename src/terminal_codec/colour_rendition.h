// How a cell's attribute is shown by a terminal that has true colour, the xterm 256-colour
// palette, only the 16 ANSI colours, or (NO_COLOR) no colour at all. Pure: SGR parameters only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "screen/text_screen.h"

namespace tarvelo {

enum class ColourPath : std::uint8_t {
  Sixteen,     // the ANSI colours 0..15, whatever the terminal's theme makes of them
  Palette256,  // the fixed entries 16..255 of the xterm palette nearest the CGA colours
  TrueColour,  // the exact CGA colours through 24-bit SGR
  Monochrome,  // the terminal's own colours, with bold, reverse video and blink
};

struct Rgb {
  int red = 0, green = 0, blue = 0;
  friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// The standard CGA palette, by colour number 0..15.
Rgb cgaRgb(int colour);
// The ANSI colour 0..15 that stands for a CGA colour 0..15 on the 16-colour path (the web page's
// palette, web/page_palette.cpp, puts each CGA colour in its slot by it).
int ansiColourOf(int colour);

// Entry 16..255 of the xterm 256-colour palette: the 6x6x6 cube of levels 0, 95, 135, 175, 215,
// 255 from 16, then 24 greys 8, 18, .., 238 from 232.
Rgb xtermPaletteRgb(int entry);
// The entry 16..255 closest to a colour by squared distance in RGB (the lowest on a tie). The
// entries 0..15 are left out: terminals' themes redefine them.
int nearestXtermPaletteEntry(Rgb colour);

// Without colour, a cell shows its light background as reverse video: any background but the
// screen's own black or blue (the bars on magenta and brown).
bool showsReversed(TextAttribute attribute);
// ... and its coloured text as bold: any foreground but black and light grey (the red heading,
// the yellow and green verdicts).
bool showsBold(TextAttribute attribute);

// The SGR parameters that take the terminal's pen from `from` (nothing: unknown) to `to`; empty
// when it shows the two alike.
std::string penChange(std::optional<TextAttribute> from, TextAttribute to, ColourPath path);

// Whether blanks in this attribute may be made by erasing, which fills cells with the current
// background only: not when they blink nor when they show in reverse video.
bool erasableBlank(TextAttribute attribute, ColourPath path);

}  // namespace tarvelo
