/*
 * Puts system text into the screen model, and writes redirected text as bytes while counting
 * columns. The count starts at 1, grows by one per byte and returns to 1 at a line end; printLine
 * uses it to decide on a line end first.
 */
#include "console/text_route.h"

#include <cstdint>

namespace tarvelo {

void ScreenRoute::writeSystemText(std::string_view text) {
  for (char c : text) screen_.putCharKeepingAttribute(static_cast<std::uint8_t>(c));
}

void ScreenRoute::bell() {
  if (display_ != nullptr) display_->bell();
}

void StreamRoute::printLine(std::string_view text) {
  if (lineEndBeforeText(column_, width_, text.size())) newLine();
  writeText(text);
  newLine();
}

void StreamRoute::writeText(std::string_view text) {
  output_.write(text);
  // Ten bytes written from column 1 leave the count at 11.
  column_ += static_cast<int>(text.size());
}

void StreamRoute::newLine() {
  output_.write(control_code::kLineEnd);
  column_ = 1;
}

void StreamRoute::endTypedLine(std::string_view line) {
  if (typedLinesEchoed_) {
    // Nothing is written, but a stale count would mislead the next printLine.
    column_ = 1;
  } else {
    writeText(line);
    newLine();
  }
  if (screenEcho_ != nullptr) screenEcho_->newLine();
}

}  // namespace tarvelo
