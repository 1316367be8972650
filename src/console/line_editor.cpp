/*
 * Collects characters until Enter, echoing each one. Enter and the break key are tested before the
 * append, so neither joins the line; end of input and break leave by exception, dropping what was
 * collected.
 */
#include "console/line_editor.h"

#include "lifecycle/program.h"
#include "lifecycle/run_time_error.h"

namespace tarvelo {

std::string editLine(Console& console) {
  std::string line;
  for (;;) {
    const Key key = console.keyboard().readKey();
    if (key.kind == KeyKind::EndOfInput) raiseRunTimeError(error::InputPastEndOfFile);
    if (key.kind != KeyKind::Character) continue;
    if (key.code == 13) return line;
    if (key.code == 3) breakProgram();
    line.push_back(static_cast<char>(key.code));
    console.putChar(key.code);
  }
}

}  // namespace tarvelo
