#include "questionnaire/questionnaire.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <tuple>

#include "errors/program_end.h"
#include "input/prompted_input.h"
#include "questionnaire/scoring.h"
#include "questionnaire/verdict_screen.h"

namespace tarvelo {
namespace {

// Every statement of the script has a fixed address, shown by the fatal report when an
// operation of that statement fails.
constexpr std::uint16_t kScriptSegment = 0x1A2F;
// Addresses lie 8 apart: statement 1 gives offset 0x0018, 10 gives 0x0060 and 101 gives 0x0338.
void statement(ScriptProgress& progress, std::uint16_t number) {
  progress.statement =
      ScriptLocation{kScriptSegment, static_cast<std::uint16_t>(0x0010 + 8 * number)};
}

// The statement numbers of a part of the script, or of a run of its lines, first to last.
struct StatementRange {
  std::uint16_t first;
  std::uint16_t last;

  constexpr bool holds(StatementRange inner) const {
    return first <= inner.first && inner.last <= last;
  }
  // The statement of the line at `index` of a run.
  constexpr std::uint16_t line(std::size_t index) const {
    return static_cast<std::uint16_t>(first + index);
  }
};

// One statement for each of `count` lines, from `first` on.
constexpr StatementRange linesFrom(std::uint16_t first, std::size_t count) {
  return {first, static_cast<std::uint16_t>(first + count - 1)};
}

using enum CgaColor;

// The title screen from row 1, one printLine per entry; entry 1 is the red heading.
constexpr auto kTitleLines = std::to_array<std::string_view>({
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
});
constexpr std::size_t kTitleHeadingIndex = 1;

constexpr std::array<std::string_view, std::tuple_size_v<Answers>> kStatements = {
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
constexpr auto kClosingLines = std::to_array<std::string_view>({
    "                 Thank you for taking this test.",
    "",
    "",
    "         If you find that you are depressed and your symptoms have",
    "    persisted for at least two weeks, you may be suffering from depression.",
    "    If you have any concern about whether or not you are depressed",
    "    please consult a psychiatrist, psychologist, social worker,",
    "    clergy person or counselor. You could look in the Yellow Pages.",
    "                      Or call 1-800-273-8255.",
});
// Below the advice, empty rows down to the exit prompt's row: eight on an 80-column screen. On a
// 40-column one the wrapped advice reaches that row by itself, and more rows would scroll the
// verdict off the top before anyone has seen it. (On redirected output the screen's cursor stays
// where it was, so all eight line ends are written.)
constexpr std::size_t kClosingBlankRows = 8;
constexpr int kExitPromptRow = 24;

// The parts of the script, each with a range of statement numbers of its own, so that a line
// added to one part moves no statement of another (the numbers show in the fatal report).
constexpr StatementRange kTitlePart{1, 40};
constexpr StatementRange kStatementsPart{41, 69};
constexpr StatementRange kVerdictPart{70, 79};
constexpr StatementRange kClosingPart{80, 99};
constexpr StatementRange kExitPart{100, 101};
constexpr std::array kParts = {kTitlePart, kStatementsPart, kVerdictPart, kClosingPart, kExitPart};
static_assert(
    [] {
      for (std::size_t i = 1; i < kParts.size(); ++i)
        if (kParts[i - 1].last >= kParts[i].first) return false;
      return true;
    }(),
    "the parts of the script overlap");

// The title: the blue screen cleared, one statement a line, the prompt.
constexpr std::uint16_t kTitleClear = kTitlePart.first;
constexpr StatementRange kTitleLineStatements = linesFrom(10, kTitleLines.size());
constexpr std::uint16_t kTitlePrompt = kTitlePart.last;
static_assert(kTitleClear < kTitleLineStatements.first && kTitleLineStatements.last < kTitlePrompt);

// The statements: their heading, then one statement number for each.
constexpr std::uint16_t kStatementsHeading = kStatementsPart.first;
constexpr StatementRange kStatementStatements = linesFrom(50, kStatements.size());
static_assert(kStatementsHeading < kStatementStatements.first &&
              kStatementsPart.holds(kStatementStatements));

// The verdict: the screen cleared and the score summed, the verdict chosen, and drawn.
constexpr std::uint16_t kScoreSum = kVerdictPart.first;
constexpr std::uint16_t kVerdictChoice = kScoreSum + 1;
constexpr std::uint16_t kVerdictDrawing = kScoreSum + 2;
static_assert(kVerdictPart.holds({kScoreSum, kVerdictDrawing}));

// The closing: the cursor placed, then one statement a line of the advice.
constexpr std::uint16_t kClosingPlacement = kClosingPart.first;
constexpr StatementRange kClosingLineStatements =
    linesFrom(kClosingPlacement + 1, kClosingLines.size() + kClosingBlankRows);
static_assert(kClosingPart.holds(kClosingLineStatements),
              "the closing text has more lines than its part has statements");

// The exit: the prompt, then the colours put back.
constexpr std::uint16_t kExitPrompt = kExitPart.first;
constexpr std::uint16_t kExitColours = kExitPart.last;

void drawTitleScreen(Console& console, ScriptProgress& progress) {
  for (std::size_t i = 0; i < kTitleLines.size(); ++i) {
    statement(progress, kTitleLineStatements.line(i));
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
    statement(progress, kStatementStatements.line(k));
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
  statement(progress, kTitleClear);
  console.setColor(LightGrey, Blue);
  console.clearScreen();
  drawTitleScreen(console, progress);

  statement(progress, kTitlePrompt);
  console.setColor(LightGrey, LightMagenta);  // shows as magenta
  inputText(console, "           To begin, push <ENTER> ");
  console.setColor(LightGrey, Blue);
  console.clearScreen();

  statement(progress, kStatementsHeading);
  console.printLine("");
  console.setColor(LightGrey, Yellow);  // shows as brown
  console.printLine(" For YES <ENTER> (1) ......For NO <ENTER> (0)");
  console.setColor(LightGrey, Blue);
  console.printLine("");

  const Answers answers = askStatements(console, progress);

  statement(progress, kScoreSum);
  console.clearScreen();
  const Score score = computeScore(answers);
  statement(progress, kVerdictChoice);
  const Verdict verdict = chooseVerdict(answers, score);
  statement(progress, kVerdictDrawing);
  drawVerdict(console, verdict);
  console.keyboard().verdictShown(verdict);

  statement(progress, kClosingPlacement);
  console.locate(7, 5);  // in the plain colours the verdict ends with
  for (std::size_t i = 0; i < kClosingLines.size(); ++i) {
    statement(progress, kClosingLineStatements.line(i));
    console.printLine(kClosingLines[i]);
  }
  for (std::size_t i = 0; i < kClosingBlankRows && console.screen().cursorRow() < kExitPromptRow;
       ++i) {
    statement(progress, kClosingLineStatements.line(kClosingLines.size() + i));
    console.printLine("");
  }

  statement(progress, kExitPrompt);
  console.setColor(LightGrey, Yellow);  // shows as brown
  inputText(console, "Press <ENTER> to EXIT.");
  statement(progress, kExitColours);
  console.setColor(LightGrey, Blue);
}

}  // namespace tarvelo
