#include "questionnaire/questionnaire.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "errors/program_end.h"
#include "input/prompted_input.h"
#include "questionnaire/scoring.h"
#include "questionnaire/verdict_screen.h"

namespace tarvelo {
namespace {

// Every statement of the script has a fixed address, shown by the fatal report when an
// operation of that statement fails.
constexpr std::uint16_t kScriptSegment = 0x1A2F;
void statement(ScriptProgress& progress, std::uint16_t number) {
  progress.statement =
      ScriptLocation{kScriptSegment, static_cast<std::uint16_t>(0x0010 + 8 * number)};
}

using enum CgaColor;

// The title screen from row 1, one printLine per entry; entry 1 is the red heading.
constexpr std::array<std::string_view, 23> kTitleLines = {
    "",
    "                           DEPRESSION TEST",
    "",
    "         Do you need to seek professional help for depression?",
    "",
    "                   This test will help you decide.",
    "",
    "              Answer (1)YES or (0)NO for each question.",
    "              When you have finished all the questions,",
    "   you will be told if you should seek professional help for depression.",
    "",
    "",
    "",
    "",
    "           ",
    // The maker's address: 15 blanks and a plainly fictional 41-character address.
    "               Tarvelo Project, 1 Imaginary Way, Nowhere",
    "",
    "",
    "",
    "",
    "                ",
    "",
    "",
};
constexpr std::size_t kTitleHeadingIndex = 1;

constexpr std::array<std::string_view, 10> kStatements = {
    "1. I feel downhearted, blue and sad. ",
    "2. I don't enjoy the things that I used to do. ",
    "3. I feel others would be better off if I were dead. ",
    "4. I feel that I am not useful or needed.",
    "5. I notice that I am losing weight.",
    "6. I have trouble sleeping through the night.",
    "7. I am restless and can't keep still.",
    "8. My mind isn't as clear as it used to be.",
    "9. I get tired for no reason.",
    "10. I feel hopeless about the future.",
};

// The closing advice from row 7, column 5; the help line reaches the US national crisis line.
constexpr std::array<std::string_view, 9> kClosingLines = {
    "                 Thank you for taking this test.",
    "",
    "",
    "         If you find that you are depressed and your symptoms have",
    "    persisted for at least two weeks, you may be suffering from depression.",
    "    If you have any concern about whether or not you are depressed",
    "    please consult a psychiatrist, psychologist, social worker,",
    "    clergy person or counselor. You could look in the Yellow Pages.",
    "                      Or call 1-800-273-8255.",
};
// Below the advice, empty rows down to the exit prompt's row: eight on an 80-column screen. On a
// 40-column one the wrapped advice reaches that row by itself, and more rows would scroll the
// verdict off the top before anyone has seen it. (On redirected output the screen's cursor stays
// where it was, so all eight line ends are written.)
constexpr std::size_t kClosingBlankRows = 8;
constexpr int kExitPromptRow = 24;

void drawTitleScreen(Console& console, ScriptProgress& progress) {
  for (std::size_t i = 0; i < kTitleLines.size(); ++i) {
    statement(progress, static_cast<std::uint16_t>(10 + i));
    if (i == kTitleHeadingIndex) {
      console.setColor(Red, Blue);
      console.printLine(kTitleLines[i]);
      console.setColor(LightGrey, Blue);
    } else {
      console.printLine(kTitleLines[i]);
    }
  }
}

Answers askStatements(Console& console, ScriptProgress& progress) {
  Answers answers{};
  for (std::size_t k = 0; k < kStatements.size(); ++k) {
    statement(progress, static_cast<std::uint16_t>(50 + k));
    do {
      console.keyboard().statementAsked(static_cast<int>(k + 1),
                                        static_cast<int>(kStatements.size()));
      answers[k] = inputNumber(console, kStatements[k]);
    } while (answers[k] > 1.0f);
  }
  return answers;
}

}  // namespace

void runQuestionnaire(Console& console, ScriptProgress& progress) {
  statement(progress, 1);
  console.setColor(LightGrey, Blue);
  console.clearScreen();
  drawTitleScreen(console, progress);

  statement(progress, 40);
  console.setColor(LightGrey, LightMagenta);  // shows as magenta
  inputText(console, "           To begin, push <ENTER> ");
  console.setColor(LightGrey, Blue);
  console.clearScreen();

  statement(progress, 41);
  console.printLine("");
  console.setColor(LightGrey, Yellow);  // shows as brown
  console.printLine(" For YES <ENTER> (1) ......For NO <ENTER> (0)");
  console.setColor(LightGrey, Blue);
  console.printLine("");

  const Answers answers = askStatements(console, progress);

  statement(progress, 70);
  console.clearScreen();
  const Score score = computeScore(answers);
  statement(progress, 71);
  const Verdict verdict = chooseVerdict(answers, score);
  statement(progress, 72);
  drawVerdict(console, verdict);
  console.keyboard().verdictShown(verdict);

  statement(progress, 80);
  console.locate(7, 5);  // in the plain colours the verdict ends with
  for (std::size_t i = 0; i < kClosingLines.size(); ++i) {
    statement(progress, static_cast<std::uint16_t>(81 + i));
    console.printLine(kClosingLines[i]);
  }
  for (std::size_t i = 0; i < kClosingBlankRows && console.screen().cursorRow() < kExitPromptRow;
       ++i) {
    statement(progress, static_cast<std::uint16_t>(81 + kClosingLines.size() + i));
    console.printLine("");
  }

  statement(progress, 100);
  console.setColor(LightGrey, Yellow);  // shows as brown
  inputText(console, "Press <ENTER> to EXIT.");
  statement(progress, 101);
  console.setColor(LightGrey, Blue);
}

}  // namespace tarvelo
