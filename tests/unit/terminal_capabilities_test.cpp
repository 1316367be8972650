// What the program takes the terminal to be able to do: from TERM's terminfo entry, read through
// the system's terminfo library and Debian's entries, by TERM's name where there is no entry, and
// what COLORTERM and NO_COLOR make of either.
#include "tty/terminal_capabilities.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "tty/terminfo_entry.h"
#include "unit/colour_path_name.h"

namespace tarvelo {

std::ostream& operator<<(std::ostream& out, const TerminalCapabilities& capabilities) {
  return out << nameOf(capabilities.colours)
             << (capabilities.erasesInBackground ? ", erases in the background" : ", blanks written")
             << (capabilities.takesCursorColour ? ", cursor colour" : ", its own cursor colour");
}

bool operator==(const TerminalCapabilities& a, const TerminalCapabilities& b) {
  return a.colours == b.colours && a.erasesInBackground == b.erasesInBackground &&
         a.takesCursorColour == b.takesCursorColour;
}

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;

// Sets the variables for one case and puts the old values back after it.
class EnvironmentFor {
 public:
  explicit EnvironmentFor(const Environment& variables) {
    for (const auto& [name, value] : variables) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  ~EnvironmentFor() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  EnvironmentFor(const EnvironmentFor&) = delete;
  EnvironmentFor& operator=(const EnvironmentFor&) = delete;

 private:
  Environment saved_;
};

// The build reads terminfo (TARVELO_TERMINFO), so every entry below must be found and read.
#ifdef TARVELO_TERMINFO_EXPECTED
constexpr bool kTerminfoRead = true;
#else
constexpr bool kTerminfoRead = false;
#endif

constexpr auto Sixteen = ColourPath::Sixteen;
constexpr auto Palette256 = ColourPath::Palette256;
constexpr auto TrueColour = ColourPath::TrueColour;
constexpr auto Monochrome = ColourPath::Monochrome;
constexpr bool Erases = true, Blanks = false;
constexpr bool Cursor = true, OwnCursor = false;

const Environment kNoColourVariables = {{"COLORTERM", std::nullopt}, {"NO_COLOR", std::nullopt}};

// TERM's entry decides the colours, the erase rule and the cursor colour; the name decides only
// without one. An unknown name, with the database looked up in an empty folder first, and a
// system without the library fall back to the name.
TEST(TerminalCapabilities, FromTheTerminfoEntryElseByName) {
  struct Case {
    std::string term;
    TerminalCapabilities fromEntry;
    TerminalCapabilities byName;
  };
  const Case cases[] = {
      {"xterm", {Sixteen, Erases, Cursor}, {Sixteen, Erases, Cursor}},
      {"xterm-256color", {Palette256, Erases, Cursor}, {Palette256, Erases, Cursor}},
      {"xterm-direct", {TrueColour, Erases, Cursor}, {Sixteen, Erases, Cursor}},
      {"xterm-kitty", {Palette256, Blanks, OwnCursor}, {Palette256, Erases, Cursor}},
      {"rxvt-unicode", {Sixteen, Erases, OwnCursor}, {Sixteen, Erases, Cursor}},  // 88 colours
      {"st-256color", {Palette256, Erases, OwnCursor}, {Palette256, Erases, Cursor}},
      {"screen", {Sixteen, Blanks, OwnCursor}, {Sixteen, Blanks, Cursor}},
      {"tmux-256color", {Palette256, Blanks, Cursor}, {Palette256, Erases, Cursor}},
      {"linux", {Sixteen, Erases, OwnCursor}, {Sixteen, Erases, OwnCursor}},
      {"vt100", {Monochrome, Blanks, OwnCursor}, {Sixteen, Erases, Cursor}},
      {"dumb", {Monochrome, Blanks, OwnCursor}, {Sixteen, Erases, Cursor}},
      {"tarvelo-unknown", {Sixteen, Erases, Cursor}, {Sixteen, Erases, Cursor}},
  };
  const std::filesystem::path emptyDatabase =
      std::filesystem::path(::testing::TempDir()) / "tarvelo-empty-terminfo";
  std::filesystem::create_directories(emptyDatabase);
  for (const Case& c : cases) {
    Environment variables = kNoColourVariables;
    variables["TERM"] = c.term;
    if (c.term == "tarvelo-unknown") {
      variables["TERMINFO"] = emptyDatabase.string();
      variables["TERMINFO_DIRS"] = "";
    }
    const EnvironmentFor environment(variables);
    EXPECT_EQ(terminalCapabilities(), kTerminfoRead ? c.fromEntry : c.byName) << "TERM=" << c.term;
    EXPECT_EQ(capabilitiesByName(c.term), c.byName) << "TERM=" << c.term;
  }
  EXPECT_EQ(readTerminfoEntryWith("libtinfo-missing.so.6", "xterm-kitty"), std::nullopt);
}

TEST(TerminalCapabilities, ByNameWhereThereIsNoEntry) {
  struct Case {
    std::string term;
    TerminalCapabilities capabilities;
  };
  const Case cases[] = {
      {"", {Sixteen, Erases, Cursor}},  // TERM unset: an xterm-like terminal
      {"screen-256color", {Palette256, Blanks, Cursor}},
      {"screen.xterm-256color", {Palette256, Blanks, Cursor}},
      {"linux-16color", {Sixteen, Erases, OwnCursor}},
      {"alacritty", {Palette256, Erases, Cursor}},
      {"foot", {Palette256, Erases, Cursor}},
      {"foot-extra", {Palette256, Erases, Cursor}},
      {"wezterm", {Palette256, Erases, Cursor}},
      {"xterm-256colors", {Sixteen, Erases, Cursor}},
  };
  for (const Case& c : cases) EXPECT_EQ(capabilitiesByName(c.term), c.capabilities) << c.term;
}

// COLORTERM=truecolor or 24bit (in any case) asks for 24-bit colour whatever the entry says;
// NO_COLOR set and not empty turns colour off, and the cursor keeps the terminal's colour. The
// erase rule stays the entry's.
TEST(TerminalCapabilities, ColortermAndNoColorOverTheEntry) {
  struct Case {
    std::string term;
    std::optional<std::string> colorterm, noColor;
    TerminalCapabilities capabilities;
  };
  const auto none = std::nullopt;
  const Case cases[] = {
      {"xterm-256color", "truecolor", none, {TrueColour, Erases, Cursor}},
      {"xterm-256color", "TrueColor", none, {TrueColour, Erases, Cursor}},
      {"xterm-256color", "yes", none, {Palette256, Erases, Cursor}},
      {"xterm-256color", "truecolor", "1", {Monochrome, Erases, OwnCursor}},
      {"xterm-256color", none, "", {Palette256, Erases, Cursor}},
      {"tarvelo-unknown", "24bit", none, {TrueColour, Erases, Cursor}},
      {"xterm", none, "yes", {Monochrome, Erases, OwnCursor}},
  };
  for (const Case& c : cases) {
    const EnvironmentFor environment(
        {{"TERM", c.term}, {"COLORTERM", c.colorterm}, {"NO_COLOR", c.noColor}});
    EXPECT_EQ(terminalCapabilities(), c.capabilities)
        << "TERM=" << c.term << " COLORTERM=" << c.colorterm.value_or("(unset)")
        << " NO_COLOR=" << c.noColor.value_or("(unset)");
  }
}

}  // namespace
}  // namespace tarvelo
