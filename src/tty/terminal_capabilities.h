// What the environment says about the terminal: whether glyphs go out as UTF-8, what it can show
// (from its terminfo entry), and its size.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "terminal_codec/terminal_renderer.h"

namespace tarvelo {

// The locale name that governs character types: LC_ALL, else LC_CTYPE, else LANG (empty values
// count as unset), else "C" -- the precedence setlocale(LC_CTYPE, "") follows.
std::string characterLocaleName();
// Whether that locale's character set is UTF-8, asked of the C library without touching the
// program's own locale. A locale the system does not have is judged by its name
// ("xx_YY.UTF-8", "C.utf8").
bool localeUsesUtf8(const std::string& localeName);
// What the terminal can show, of what the renderer asks.
struct TerminalCapabilities {
  ColourPath colours = ColourPath::Sixteen;
  bool erasesInBackground = true;  // erased and scrolled-in cells take the current background
  bool takesCursorColour = true;   // OSC 12 sets the cursor colour and OSC 112 gives it back
};
// From TERM's terminfo entry: its `colors` (none: no colour; 8 or more: the 16 ANSI colours; 256
// or more: the 256-colour palette; direct colour: 24-bit), `bce`, and the cursor colour where it
// can be given back (Cs and Cr). A TERM without an entry (or none at all) is judged by its name.
// Then COLORTERM=truecolor or 24bit asks for 24-bit colour, and NO_COLOR set and not empty for
// none; without colour the cursor keeps the terminal's colour.
TerminalCapabilities terminalCapabilities();
// By TERM's name alone: 256 colours where it ends in -256color or names kitty, alacritty, foot
// or WezTerm, else 16; GNU screen (screen...) does not erase in the background; the Linux
// console (linux...) does not parse the cursor colour.
TerminalCapabilities capabilitiesByName(std::string_view term);
// The size the terminal reports, or nothing when it does not say.
std::optional<TerminalSize> terminalSize(int fd);

}  // namespace tarvelo
