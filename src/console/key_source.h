// Where the line editor's keys come from: the terminal's keyboard, redirected standard input, or
// a script in tests.
#pragma once

#include "console/key.h"

namespace tarvelo {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // True when a key can be read without waiting (already buffered, or ready on the device).
  virtual bool keyWaiting() = 0;
  // Blocks until a key arrives. Read failures raise the matching device error.
  virtual Key readKey() = 0;
  virtual void discardWaitingKeys() = 0;
};

}  // namespace tarvelo
