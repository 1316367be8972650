/*
 * Looks up the text, position and colours of a verdict, prints that one line and puts the plain
 * colours back for the text that follows.
 */
#include "questionnaire/verdict_screen.h"

#include <string_view>

namespace tarvelo {
namespace {

struct VerdictLine {
  std::string_view text;
  int row;
  int column;
  int foreground;
  int background;
};

constexpr int kPlainForeground = colorNumber(CgaColor::LightGrey);
constexpr int kBlue = colorNumber(CgaColor::Blue);

constexpr VerdictLine lineFor(Verdict verdict) {
  switch (verdict) {
    case Verdict::NotDepressed:
      return {"             You do not seem to be suffering from serious depression.", 3, 1,
              kPlainForeground, kBlue};
    case Verdict::MaySuffer:
      return {"               You may be suffering from serious depression.", 3, 1,
              colorNumber(CgaColor::Yellow), kBlue};
    // Leaves the switch for the return below it, so the function ends in a value on every path.
    case Verdict::SeriousStatement: break;
  }
  // Green is 2, so its blinking number is 18; the attribute turns that into the blink bit plus 18
  // & 15 = 2.
  return {" You have made a very serious statement and should seek immediate help!", 5, 5,
          blinkingColorNumber(CgaColor::Green), kBlue};
}

}  // namespace

void drawVerdict(Console& console, Verdict verdict) {
  const VerdictLine line = lineFor(verdict);
  console.locate(line.row, line.column);
  // The results screen was cleared in the plain colours, so the plain verdict needs no change.
  if (verdict != Verdict::NotDepressed) console.setColor(line.foreground, line.background);
  console.printLine(line.text);
  console.setColor(kPlainForeground, kBlue);
}

}  // namespace tarvelo
