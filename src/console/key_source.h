// Where the line editor's keys come from: the terminal's keyboard, redirected standard input, or
// a script in tests.
#pragma once

#include <cstdint>

#include "console/key.h"

namespace tarvelo {

// What the line being asked for is read as: a text, or a number.
enum class LineKind : std::uint8_t { Text, Number };

// The three results the script can show. Named here, below the script, because a key source is
// told which one is shown.
enum class Verdict : std::uint8_t { NotDepressed, MaySuffer, SeriousStatement };

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when a key can be read without waiting (already buffered, or ready on the device).
  virtual bool keyWaiting() = 0;
  // Blocks until a key arrives. Read failures raise the matching device error.
  virtual Key readKey() = 0;
  virtual void discardWaitingKeys() = 0;

  // Where the script stands, for a source that shows more around the program than its lines
  // (the web page: its answer controls, its progress, help beside a result); a terminal ignores
  // all three.

  // The keys to come make a line of this kind, asked for after its prompt was written. A source
  // that offers its own controls for a line (the web page's plain view) shows the fitting ones.
  virtual void lineWanted(LineKind) {}
  // Statement `number` (1..count) is asked next: each time it is asked, also when asked again.
  virtual void statementAsked(int /*number*/, int /*count*/) {}
  // The verdict's line has just been written; the closing advice and the exit prompt follow.
  virtual void verdictShown(Verdict) {}

  // The next key read ends the program's last wait, whichever key it is: a source that refuses
  // keys for a while (a terminal whose window is too small) takes it all the same.
  virtual void anyKeyWanted() {}
};

}  // namespace tarvelo
