/*
 * Opens no terminal: the result is null whatever streams are given.
 */
#include "console/terminal.h"

namespace tarvelo {

std::unique_ptr<Terminal> Terminal::open(ConsoleStreams) { return nullptr; }

}  // namespace tarvelo
