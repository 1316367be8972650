// The tty's modes for the run: raw input, so that Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+Z and Ctrl+V
// arrive as keys, and no output processing, so that the bytes written are the bytes shown. What
// the program changes is put back on every way out: the normal end, and the signals that end or
// stop the process (the handlers write the restore bytes and reset termios, async-signal-safely,
// then let the signal take its default course).
#pragma once

#include <termios.h>

#include <cstdint>
#include <optional>

namespace tarvelo::terminal_modes {

// The terminal's termios as found, or nothing when fd is not a terminal.
std::optional<termios> currentModes(int fd);

// Saves the modes of modesFd, switches it to raw mode and installs the handlers; drawFd (-1: no
// screen) is where the restore bytes go. Once per process.
void enter(int modesFd, int drawFd);
// Writes the restore bytes, puts the saved termios back and reinstates the previous signal
// dispositions. Does nothing when not entered; safe to call more than once.
void leave();
// True once after the terminal's size changed or the process was continued after a stop: what
// the terminal shows is then to be drawn again.
bool takeRedrawRequest();

// The raw modes made from the modes found.
termios rawModes(termios found);

}  // namespace tarvelo::terminal_modes
