// Colours by what the terminal has: the path chosen from the environment, the palette entry
// nearest a colour, and the SGR parameters each path writes for a change of attribute.
#include "terminal_codec/colour_rendition.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "tty/terminal_capabilities.h"

namespace tarvelo {
namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

// Sets the variables for one case and puts the old values back after it.
class EnvironmentFor {
 public:
  // Saves each variable before changing it, so the destructor can put back exactly the names this
  // object touched and no others.
  explicit EnvironmentFor(const Environment& variables) {
    for (const auto& [name, value] : variables) {
      const char* old = std::getenv(name.c_str());
      // The old value is copied into a string at once, because setenv and unsetenv may invalidate
      // the pointer getenv returned. An empty optional records that the variable was unset, which
      // differs from set but empty.
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  // Runs at the end of each loop pass, so one case's variables never reach the next case.
  ~EnvironmentFor() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  // A copy would restore the same variables a second time, perhaps over values set since.
  EnvironmentFor(const EnvironmentFor&) = delete;
  EnvironmentFor& operator=(const EnvironmentFor&) = delete;

 private:
  Environment saved_;
};

const char* nameOf(ColourPath path) {
  switch (path) {
    case ColourPath::Sixteen: return "16 colours";
    case ColourPath::Palette256: return "256 colours";
    case ColourPath::TrueColour: return "true colour";
    case ColourPath::Monochrome: return "no colour";
  }
  // Reached only by a value outside the enumerators. With no default label, a compiler can warn
  // when a new path has no name here.
  return "?";
}

TEST(ColourPath, ChosenFromTheEnvironment) {
  struct Case {
    std::optional<std::string> term, colorterm, noColor;
    ColourPath path;
  };
  const auto none = std::nullopt;
  // The near misses matter most: "xterm-256colors" stays at 16 colours, so finding "256color"
  // somewhere in TERM is not enough. COLORTERM matches whatever its case, and an unknown value
  // such as "yes" leaves the choice to TERM.
  const Case cases[] = {
      {"xterm", none, none, ColourPath::Sixteen},
      {"linux", none, none, ColourPath::Sixteen},
      {"screen", none, none, ColourPath::Sixteen},
      {none, none, none, ColourPath::Sixteen},
      {"xterm-256color", none, none, ColourPath::Palette256},
      {"screen-256color", none, none, ColourPath::Palette256},
      {"tmux-256color", none, none, ColourPath::Palette256},
      {"xterm-kitty", none, none, ColourPath::Palette256},
      {"alacritty", none, none, ColourPath::Palette256},
      {"foot", none, none, ColourPath::Palette256},
      {"foot-extra", none, none, ColourPath::Palette256},
      {"wezterm", none, none, ColourPath::Palette256},
      {"xterm-256colors", none, none, ColourPath::Sixteen},
      {"xterm", "truecolor", none, ColourPath::TrueColour},
      {"xterm-256color", "24bit", none, ColourPath::TrueColour},
      {"xterm-256color", "TrueColor", none, ColourPath::TrueColour},
      {"xterm-256color", "yes", none, ColourPath::Palette256},
      // NO_COLOR set and not empty wins over everything; empty, it counts as unset.
      {"xterm-256color", "truecolor", "1", ColourPath::Monochrome},
      {"xterm", none, "yes", ColourPath::Monochrome},
      {"xterm-256color", none, "", ColourPath::Palette256},
  };
  for (const Case& c : cases) {
    // The object needs a name: an unnamed temporary would restore the variables at the semicolon,
    // before terminalColourPath reads them. All three are set or unset in each case, so the
    // environment of the test run cannot change the result.
    const EnvironmentFor environment({{"TERM", c.term}, {"COLORTERM", c.colorterm},
                                      {"NO_COLOR", c.noColor}});
    EXPECT_STREQ(nameOf(terminalColourPath()), nameOf(c.path))
        << "TERM=" << c.term.value_or("(unset)") << " COLORTERM=" << c.colorterm.value_or("(unset)")
        << " NO_COLOR=" << c.noColor.value_or("(unset)");
  }
}

TEST(ColourPath, NearestPaletteEntryBySquaredDistance) {
  struct Case {
    Rgb colour;
    int entry;
  };
  // For brown, #AF5F00 is 5, 10 and 0 away, a squared distance of 125. For 0xAA grey, the ramp's
  // 0xA8 gives 3 * 4 = 12 and the cube's 0xAF gives 3 * 25 = 75, so the ramp wins. White is 231,
  // not 15: no expected entry is below 16, where terminals often let users redefine the colours.
  const Case cases[] = {
      {{0xAA, 0x55, 0x00}, 130},  // CGA brown: #AF5F00
      {{0xAF, 0x5F, 0x00}, 130},  // an entry is its own nearest
      {{0x00, 0x00, 0x00}, 16},   // black from the cube, not entry 0
      {{0xFF, 0xFF, 0xFF}, 231},
      {{0xAA, 0xAA, 0xAA}, 248},  // a grey nearer the grey ramp (#A8A8A8) than the cube (#AFAFAF)
      {{0x55, 0x55, 0x55}, 240},  // #585858
      {{0x08, 0x08, 0x08}, 232},
      {{0xEE, 0xEE, 0xEE}, 255},
      {{0x00, 0x00, 0xAA}, 19},   // #0000AF
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestXtermPaletteEntry(c.colour), c.entry)
        << c.colour.red << "," << c.colour.green << "," << c.colour.blue;
  }
  // Cube entries are 16 + 36 * red + 6 * green + blue, each level 0 to 5. This one is 130: red
  // level 3 is 0xAF, green level 1 is 0x5F, blue level 0 is 0.
  EXPECT_EQ(xtermPaletteRgb(16 + 36 * 3 + 6 * 1), (Rgb{0xAF, 0x5F, 0x00}));
  EXPECT_EQ(xtermPaletteRgb(232), (Rgb{8, 8, 8}));
  // The grey ramp climbs by 10 from 8 at entry 232, so its last entry is 8 + 10 * 23 = 238.
  EXPECT_EQ(xtermPaletteRgb(255), (Rgb{238, 238, 238}));
}

TEST(ColourPath, EachPathWritesOnlyWhatChanges) {
  struct Case {
    ColourPath path;
    // Empty when the pen's state is unknown. The expected parameters then start with 0, a reset,
    // and state what differs from plain.
    std::optional<TextAttribute> from;
    TextAttribute to;
    std::string parameters;
  };
  const auto unknown = std::nullopt;
  // The low four bits of an attribute are the foreground, the next three the background and the
  // top bit blink. From 0x17 to 0x92 the background stays 1, so only green (32) and blink (5) are
  // written. CGA and SGR number colours differently: CGA brown, 6, is SGR 43 as a background.
  const Case cases[] = {
      {ColourPath::Sixteen, unknown, 0x67, "0;37;43"},
      {ColourPath::Sixteen, 0x17, 0x1E, "93"},
      {ColourPath::Sixteen, 0x17, 0x92, "32;5"},
      {ColourPath::Palette256, unknown, 0x67, "0;38;5;248;48;5;130"},
      {ColourPath::Palette256, 0x17, 0x14, "38;5;124"},
      {ColourPath::Palette256, 0x92, 0x17, "38;5;248;25"},
      {ColourPath::TrueColour, 0x17, 0x57, "48;2;170;0;170"},
      {ColourPath::TrueColour, unknown, 0x17, "0;38;2;170;170;170;48;2;0;0;170"},
      // No colour: the bars reversed, coloured text bold, blink kept, the rest plain.
      {ColourPath::Monochrome, unknown, 0x17, "0"},
      {ColourPath::Monochrome, unknown, 0x67, "0;7"},
      {ColourPath::Monochrome, unknown, 0x92, "0;1;5"},
      {ColourPath::Monochrome, 0x17, 0x57, "7"},
      {ColourPath::Monochrome, 0x57, 0x17, "27"},
      {ColourPath::Monochrome, 0x17, 0x14, "1"},
      {ColourPath::Monochrome, 0x1E, 0x17, "22"},
      {ColourPath::Monochrome, 0x17, 0x07, ""},  // blue and black look alike
      {ColourPath::Monochrome, 0x57, 0x67, ""},  // magenta and brown bars too
  };
  for (const Case& c : cases) {
    // The whole string is compared, so a redundant parameter or a changed order fails too. An
    // empty string means nothing needs writing.
    EXPECT_EQ(penChange(c.from, c.to, c.path), c.parameters)
        << nameOf(c.path) << " from " << (c.from ? std::to_string(*c.from) : "unknown") << " to "
        << int{c.to};
  }
}

// Erasing fills cells with a background colour but carries neither reverse video nor blink. Brown
// 0x67 is therefore erasable with 256 colours but not without colour, where the bar is drawn
// reversed; 0x97 has the blink bit set.
TEST(ColourPath, BlanksInReverseVideoOrBlinkingAreNotErased) {
  EXPECT_TRUE(erasableBlank(0x17, ColourPath::Monochrome));
  EXPECT_TRUE(erasableBlank(0x67, ColourPath::Palette256));
  EXPECT_FALSE(erasableBlank(0x67, ColourPath::Monochrome));
  EXPECT_FALSE(erasableBlank(0x97, ColourPath::Sixteen));
}

}  // namespace
}  // namespace tarvelo
