// Every control the program writes to a terminal, named once (ECMA-48 and xterm). ESC is 0x1B,
// CSI is ESC [. Nothing outside this folder writes an escape sequence; the key decoder reads
// the ones a terminal sends for its keys.
//
// When they are written:
//   - at the start, where the terminal's entry does not say that its cursor colour can be given
//     back: the questions for its cursor colour and its device attributes;
//   - the first frame, and a frame after the process was continued or resized: program mode
//     (autowrap off, cursor hidden) and, where the terminal takes it, the cursor's colour;
//   - every frame: the cursor moves, SGR colours, erasing, text and the bell (terminal_renderer);
//     the cursor is hidden while a long frame is written and shown with its shape while a
//     prompt waits for a key;
//   - a scroll of the viewport: the scrolling region, line feeds at its bottom, the region reset;
//   - every way out, signals included: the restore bytes, with the terminal's own cursor colour
//     where it was changed (the default, or the colour it answered); after the normal end, the
//     break and a fatal report, then the move to column 1 of a fresh row below the last frame.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/key.h"

namespace tarvelo::escape {

inline constexpr char kEscape = '\x1b';
inline constexpr char kCsiIntroducer = '[';  // after ESC: a control sequence follows
inline constexpr char kSs3Introducer = 'O';  // after ESC: one character of the G3 set follows
inline constexpr char kOscIntroducer = ']';  // after ESC: an operating system command follows
inline constexpr char kStringTerminatorFinal = '\\';  // after ESC: ST, the end of a string

// C0 controls.
inline constexpr char kBell = control_code::Bell;  // BEL: sounds the bell
inline constexpr char kBackspace = static_cast<char>(control_code::Backspace);  // BS: a column left
inline constexpr char kCarriageReturn = control_code::CarriageReturn;           // CR: to column 1
inline constexpr char kLineFeed = control_code::LineFeed;  // LF: a row down; at the bottom, scrolls

// Modes, one to a sequence (not every terminal takes more than one parameter there).
inline constexpr std::string_view kAutowrapOff = "\x1b[?7l";  // DECAWM off: last column never wraps
inline constexpr std::string_view kAutowrapOn = "\x1b[?7h";   // DECAWM on, as terminals start
inline constexpr std::string_view kCursorHidden = "\x1b[?25l";  // DECTCEM off: no cursor shown
inline constexpr std::string_view kCursorShown = "\x1b[?25h";   // DECTCEM on: the cursor shows

// Cursor shapes (DECSCUSR).
inline constexpr std::string_view kBlinkingBlockCursor = "\x1b[1 q";      // insert mode
inline constexpr std::string_view kBlinkingUnderlineCursor = "\x1b[3 q";  // overwrite mode
inline constexpr std::string_view kDefaultCursorShape = "\x1b[0 q";       // the terminal's own

// Colours and erasing.
inline constexpr std::string_view kResetAttributes = "\x1b[0m";   // SGR 0: the default colours
inline constexpr std::string_view kCursorHome = "\x1b[H";         // CUP: row 1, column 1
inline constexpr std::string_view kEraseScreen = "\x1b[2J";       // ED 2: every cell blank
inline constexpr std::string_view kEraseToLineEnd = "\x1b[K";     // EL: blank from the cursor on
inline constexpr std::string_view kResetScrollRegion = "\x1b[r";  // DECSTBM: all rows scroll again

// The text cursor's colour (OSC), so that it shows on the blue screen. In the full form, OSC Ps ;
// Pt BEL: every terminal that parses OSC takes BEL, where some print the backslash of ST (ESC \)
// or lose what follows it; and some read on past BEL until ST when Ps is not followed by ';'.
inline constexpr std::string_view kLightGreyCursor = "\x1b]12;#AAAAAA\a";  // OSC 12: the text's
inline constexpr std::string_view kDefaultCursorColour = "\x1b]112;\a";    // OSC 112: its own
// OSC 12 ; colour: the cursor colour given back as the terminal named it when asked.
std::string cursorColour(std::string_view colour);

// Questions, answered on the terminal's input, where the key decoder takes the answers: the
// cursor colour (OSC 12 ; ? -- answered OSC 12 ; colour, by the terminals that can be given it
// back), then the device attributes (DA -- answered CSI ? ... c by every terminal), whose answer
// says that no other is still to come.
inline constexpr std::string_view kCursorColourQuery = "\x1b]12;?\a";
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// SGR parameters (joined by ';' inside one CSI ... m).
inline constexpr int kSgrReset = 0;
inline constexpr int kSgrBlink = 5;
inline constexpr int kSgrSteady = 25;            // blink off
inline constexpr int kSgrForeground = 30;        // + ANSI colour 0..7
inline constexpr int kSgrBrightForeground = 90;  // + ANSI colour 0..7
inline constexpr int kSgrBackground = 40;        // + ANSI colour 0..7
inline constexpr int kSgrRgbForeground = 38;     // ;2;r;g;b
inline constexpr int kSgrRgbBackground = 48;     // ;2;r;g;b
inline constexpr int kSgrRgbSelector = 2;        // after 38 or 48: red;green;blue follow
inline constexpr int kSgrPaletteSelector = 5;    // after 38 or 48: a 256-colour palette entry
inline constexpr int kSgrBold = 1;
inline constexpr int kSgrReverse = 7;           // foreground and background swapped
inline constexpr int kSgrNormalIntensity = 22;  // bold off
inline constexpr int kSgrNotReversed = 27;

// Sequences with parameters; a parameter equal to the default 1 is left out.
std::string cursorPosition(int row, int column);  // CUP: to (row, column)
std::string cursorUp(int rows);                   // CUU
std::string cursorDown(int rows);                 // CUD
std::string cursorForward(int columns);           // CUF: right
std::string cursorBack(int columns);              // CUB: left
std::string cursorToColumn(int column);           // CHA: to a column of the same row
std::string eraseCharacters(int count);           // ECH: count cells from the cursor blank
std::string scrollRegion(int top, int bottom);    // DECSTBM: rows top..bottom scroll
std::string graphicRendition(std::string_view parameters);  // SGR: CSI parameters m

// A sequence made of others, joined when the program is compiled (the restore bytes are
// written by a signal handler, which must not allocate).
template <std::size_t N>
struct Joined {
  std::array<char, N> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), N}; }
  constexpr operator std::string_view() const { return view(); }
};

template <const std::string_view&... Parts>
constexpr auto join() {
  Joined<(Parts.size() + ...)> joined;
  std::size_t at = 0;
  (
      [&] {
        for (const char c : Parts) joined.bytes[at++] = c;
      }(),
      ...);
  return joined;
}

// Written before the first frame: a cell in the last column stays there; no cursor runs along.
inline constexpr auto kProgramMode = join<kAutowrapOff, kCursorHidden>();
// Written on every way out: default colours, autowrap on, the terminal's cursor shape, the
// cursor shown. The cursor stays where it is.
inline constexpr auto kRestore =
    join<kResetAttributes, kAutowrapOn, kDefaultCursorShape, kCursorShown>();

}  // namespace tarvelo::escape
