// The terminal layer: the one place that owns the tty. It puts the terminal in raw mode for the
// run and restores it on every way out (signals included), draws the screen model with ECMA-48 /
// xterm sequences, and decodes the keys the terminal sends. Every sequence it writes is named in
// escape_sequences.h.
#pragma once

#include <cstdint>
#include <memory>

#include "console/console.h"
#include "console/display.h"
#include "console/key_source.h"

namespace tarvelo {

class Terminal : public Display, public KeySource {
 public:
  // Where the screen is drawn: on standard output when it is the console, else on the
  // controlling terminal when standard input is the console. Keys come from standard input when
  // it is the console. Returns null when neither stream is the console or no terminal opens.
  static std::unique_ptr<Terminal> open(ConsoleStreams streams);

  ~Terminal() override = default;

  // Columns of the model: 40 on a terminal exactly 40 columns wide, 80 otherwise.
  virtual int modelWidth() const = 0;
  // Raw mode and the signal handlers that restore the terminal; break keys arrive as keys.
  virtual void enterProgramMode() = 0;
  // Puts back termios, attributes, cursor shape and visibility. Safe to call more than once.
  virtual void restore() = 0;
  // True when this terminal can draw (false when only the keyboard was reached).
  virtual bool canDraw() const = 0;
  virtual bool canReadKeys() const = 0;
  // Bytes written to the terminal so far; lets a test know when a frame has fully arrived.
  virtual std::uint64_t bytesWritten() const { return 0; }
};

}  // namespace tarvelo
