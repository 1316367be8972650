// What a terminal's terminfo entry says it can do, of the things the renderer needs to know. The
// renderer writes its own sequences; the entry only says which of them the terminal takes.
#pragma once

#include <optional>
#include <string>

namespace tarvelo {

struct TerminfoEntry {
  int colours = 0;                     // `colors`; 0 where the entry names none
  bool directColour = false;           // the `RGB` extension, or `colors` of 2^24 and more
  bool backgroundColourErase = false;  // `bce`: erased and scrolled-in cells take the background
  bool cursorColour = false;  // the `Cs` and `Cr` extensions: the cursor colour set and reset
};

// The entry for `term`, read with the system's terminfo library (libtinfo). The library is
// loaded here, at run time, rather than linked: loading it costs the dynamic loader more
// instructions than a whole redirected session, and only a program that draws on a terminal
// needs it. Nothing when the library, the database or the entry is missing; nothing is printed.
std::optional<TerminfoEntry> readTerminfoEntry(const std::string& term);
// The same with the library of that file name: for a system that has none.
std::optional<TerminfoEntry> readTerminfoEntryWith(const char* library, const std::string& term);

}  // namespace tarvelo
