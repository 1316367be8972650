#include "terminal_codec/colour_rendition.h"

#include "terminal_codec/escape_sequences.h"

namespace tarvelo {
namespace {

// CGA colour number -> the terminal's ANSI colour number (red and blue swap places, and so do
// cyan and brown/yellow).
constexpr std::array<int, 8> kAnsiForCga = {0, 4, 2, 6, 1, 5, 3, 7};

// Brown is the one colour with a 0x55 green in a dark shade.
constexpr std::array<Rgb, 16> kCgaRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr Rgb paletteRgb(int entry) {
  if (entry >= 232) {
    const int grey = 8 + 10 * (entry - 232);
    return {grey, grey, grey};
  }
  const int cube = entry - 16;
  return {kCubeLevels[static_cast<std::size_t>(cube / 36)],
          kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)],
          kCubeLevels[static_cast<std::size_t>(cube % 6)]};
}

constexpr int squaredDistance(Rgb a, Rgb b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

constexpr int nearestEntry(Rgb colour) {
  int best = 16;
  for (int entry = 17; entry <= 255; ++entry)
    if (squaredDistance(paletteRgb(entry), colour) < squaredDistance(paletteRgb(best), colour))
      best = entry;
  return best;
}

// Worked out when the program is compiled.
constexpr std::array<int, 16> kPaletteEntryOfCga = [] {
  std::array<int, 16> entries{};
  for (std::size_t colour = 0; colour < 16; ++colour)
    entries[colour] = nearestEntry(kCgaRgb[colour]);
  return entries;
}();

class Parameters {
 public:
  void add(int n) {
    if (!text_.empty()) text_ += ';';
    text_ += std::to_string(n);
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

void addColour(Parameters& out, int colour, bool foreground, ColourPath path) {
  switch (path) {
    case ColourPath::TrueColour: {
      const Rgb rgb = cgaRgb(colour);
      out.add(foreground ? escape::kSgrRgbForeground : escape::kSgrRgbBackground);
      out.add(escape::kSgrRgbSelector);
      out.add(rgb.red);
      out.add(rgb.green);
      out.add(rgb.blue);
      return;
    }
    case ColourPath::Palette256:
      out.add(foreground ? escape::kSgrRgbForeground : escape::kSgrRgbBackground);
      out.add(escape::kSgrPaletteSelector);
      out.add(kPaletteEntryOfCga[static_cast<std::size_t>(colour)]);
      return;
    case ColourPath::Sixteen:
    case ColourPath::Monochrome: {
      const int ansi = kAnsiForCga[static_cast<std::size_t>(colour & 7)];
      if (!foreground) return out.add(escape::kSgrBackground + ansi);
      out.add((colour >= 8 ? escape::kSgrBrightForeground : escape::kSgrForeground) + ansi);
      return;
    }
  }
}

// One on/off rendition: set when the pen is unknown and it is on, or when it changes.
void addSwitch(Parameters& out, bool known, bool was, bool now, int on, int off) {
  if (known ? was != now : now) out.add(now ? on : off);
}

}  // namespace

Rgb cgaRgb(int colour) { return kCgaRgb[static_cast<std::size_t>(colour & 15)]; }

int ansiColourOf(int colour) {
  return kAnsiForCga[static_cast<std::size_t>(colour & 7)] + (colour & 8);
}

Rgb xtermPaletteRgb(int entry) { return paletteRgb(entry); }

int nearestXtermPaletteEntry(Rgb colour) { return nearestEntry(colour); }

bool showsReversed(TextAttribute attribute) {
  const auto background = static_cast<CgaColor>(backgroundOf(attribute));
  return background != CgaColor::Black && background != CgaColor::Blue;
}

bool showsBold(TextAttribute attribute) {
  const auto foreground = static_cast<CgaColor>(foregroundOf(attribute));
  return foreground != CgaColor::Black && foreground != CgaColor::LightGrey;
}

std::string penChange(std::optional<TextAttribute> from, TextAttribute to, ColourPath path) {
  Parameters out;
  const bool known = from.has_value();
  const TextAttribute was = from.value_or(0);
  if (!known) out.add(escape::kSgrReset);
  if (path == ColourPath::Monochrome) {
    addSwitch(out, known, showsBold(was), showsBold(to), escape::kSgrBold,
              escape::kSgrNormalIntensity);
    addSwitch(out, known, showsReversed(was), showsReversed(to), escape::kSgrReverse,
              escape::kSgrNotReversed);
  } else {
    if (!known || foregroundOf(was) != foregroundOf(to))
      addColour(out, foregroundOf(to), true, path);
    if (!known || backgroundOf(was) != backgroundOf(to))
      addColour(out, backgroundOf(to), false, path);
  }
  addSwitch(out, known, blinks(was), blinks(to), escape::kSgrBlink, escape::kSgrSteady);
  return out.text();
}

bool erasableBlank(TextAttribute attribute, ColourPath path) {
  if (blinks(attribute)) return false;
  return path != ColourPath::Monochrome || !showsReversed(attribute);
}

}  // namespace tarvelo
