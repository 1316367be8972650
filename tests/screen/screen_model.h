// The screen model's cells (a TextScreen's capture, or a screen_driver dump) compared with what
// the emulator shows, and seeded random scripts of screen operations.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console/display.h"
#include "screen/text_screen.h"
#include "support/pty_session.h"
#include "support/screen_rows.h"

namespace tarvelo::screen_test {

using testing::ScreenCapture;

// Reads a screen_driver dump; throws when the file is missing or malformed.
ScreenCapture readDump(const std::string& path);

// What a terminal of `terminalRows` rows still shows of the model after the program ended:
// when the frame reached the terminal's last row, the fresh row made for the shell below it
// has moved the rows up by one; the fresh row itself is not part of the model.
ScreenCapture leftOnTerminal(const ScreenCapture& model, int terminalRows);

// The first cell beside or below the program's 80 x 25 screen that has a colour of its own
// (not the terminal's default) or a character, described; "" when there is none.
std::string paintedOutsideTheScreen(const Emulator& emulator);

// The character a terminal shows for a model's glyph: the glyph itself in UTF-8, else ASCII with
// stand-ins.
char32_t expectedCharacter(char32_t glyph, bool utf8);

// Every visible cell compared: character, foreground, background, blink; without colour, the
// character, reverse video, bold and blink the attribute calls for, in the terminal's own
// colours. Empty when all agree; otherwise the first differences, one per line, for the failure
// message.
std::string differencesFromModel(const Emulator& emulator, const ScreenCapture& model,
                                 bool utf8 = true, bool withoutColour = false);

// A seeded random script of screen_driver operations that never raises an error: colours,
// locates, texts with any codes, single characters, line ends (so scrolls), clears, the key line,
// cursor placements, and frames presented in between.
std::vector<std::string> randomScript(std::uint32_t seed, int operations);
// Applies one script line to a model; returns true when the line presents a frame, setting
// `cursor` to the cursor state of that frame.
bool applyScriptLine(TextScreen& screen, const std::string& line, CursorView& cursor);

}  // namespace tarvelo::screen_test
