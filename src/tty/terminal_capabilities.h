// What the environment says about the terminal: whether glyphs go out as UTF-8, which colours it
// shows, and its size.
#pragma once

#include <optional>
#include <string>

#include "terminal_codec/terminal_renderer.h"

namespace tarvelo {

// The locale name that governs character types: LC_ALL, else LC_CTYPE, else LANG (empty values
// count as unset), else "C" -- the precedence setlocale(LC_CTYPE, "") follows.
std::string characterLocaleName();
// Whether that locale's character set is UTF-8, asked of the C library without touching the
// program's own locale. A locale the system does not have is judged by its name
// ("xx_YY.UTF-8", "C.utf8").
bool localeUsesUtf8(const std::string& localeName);
// NO_COLOR set and not empty: none. Else COLORTERM=truecolor or 24bit: 24-bit. Else a TERM that
// ends in -256color or names kitty, alacritty, foot or WezTerm: the 256-colour palette. Else the
// 16 ANSI colours.
ColourPath terminalColourPath();
// Whether erased cells take the current background colour. Every xterm-class terminal does; GNU
// screen (TERM=screen...) by default does not.
bool terminalErasesInBackground();
// Whether the terminal takes a cursor colour (OSC 12 / 112): all but the Linux console, which
// does not parse them (TERM=linux...).
bool terminalTakesCursorColour();
// The size the terminal reports, or nothing when it does not say.
std::optional<TerminalSize> terminalSize(int fd);

}  // namespace tarvelo
