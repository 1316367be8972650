// The one-line keyboard editor behind both input operations: up to 255 characters.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"

namespace tarvelo {

inline constexpr std::size_t kMaxLineLength = 255;

// Edits one line at the cursor and returns it when Enter is pressed. Does not return on the
// break key (breakProgram) or when redirected input runs out ("Input past end of file").
std::string editLine(Console& console);

}  // namespace tarvelo
