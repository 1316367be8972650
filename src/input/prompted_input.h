// Prompted line input: a prompt, one edited line, and its value; unfit lines are refused with
// "Redo from start" and asked for again, so callers only ever receive accepted values.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace tarvelo {

std::string inputText(Console& console, std::string_view prompt);
float inputNumber(Console& console, std::string_view prompt);

}  // namespace tarvelo
