/*
 * Asks for a line in a fixed order: prompt, editing, then a line end so that later text starts
 * below. If editLine throws, the line end is not written.
 */
#include "console/prompted_input.h"

#include "console/line_editor.h"

namespace tarvelo {

std::string inputText(Console& console, std::string_view prompt) {
  console.writeText(prompt);
  std::string line = editLine(console);
  console.newLine();
  return line;
}

float inputNumber(Console& console, std::string_view prompt) {
  console.writeText(prompt);
  editLine(console);
  console.newLine();
  return 0.0f;
}

}  // namespace tarvelo
