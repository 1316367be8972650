#include "input/prompted_input.h"

#include <optional>

#include "input/line_editor.h"
#include "numeric/numeric_scan.h"
#include "errors/run_time_error.h"

namespace tarvelo {
namespace {

constexpr char kBlank = ' ';
constexpr char kQuote = '"';

// The outcome of taking a value out of a line: the value, or a refusal with an optional message.
template <typename Value>
struct Taken {
  std::optional<Value> value;
  std::optional<RunTimeError> message;
};

// An empty row (the line has been ended already), the message if any, "Redo from start".
void showRefusal(Console& console, std::optional<RunTimeError> message) {
  if (message) {
    console.newLine();
    console.writeText(messageText(*message));
  }
  console.newLine();
  console.writeText(messageText(message::RedoFromStart));
  console.newLine();
}

// One value per line: a quoted text ends at its closing quote, after which only blanks may
// stand; an unquoted one runs to the end of the line, trailing blanks dropped, and a comma in it
// would start a second value.
Taken<std::string> textValue(std::string_view line) {
  const std::size_t first = line.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {std::string(), std::nullopt};
  if (line[first] == kQuote) {
    const std::size_t close = line.find(kQuote, first + 1);
    if (close == std::string_view::npos) return {std::string(line.substr(first + 1)), std::nullopt};
    if (line.find_first_not_of(kBlank, close + 1) != std::string_view::npos) return {};
    return {std::string(line.substr(first + 1, close - first - 1)), std::nullopt};
  }
  const std::string_view value = line.substr(first, line.find_last_not_of(kBlank) + 1 - first);
  if (value.find(',') != std::string_view::npos) return {};
  return {std::string(value), std::nullopt};
}

// The conversion runs with the error trap armed, so a fault of its arithmetic refuses the line
// like a failed conversion instead of ending the program.
Taken<float> numberValue(std::string_view line) {
  NumericScanResult result;
  if (auto trapped = ErrorTrap::run([&] { result = scanNumericField(line, 0); }))
    return {std::nullopt, trapped};
  switch (result.outcome) {
    case ScanOutcome::Overflow: return {std::nullopt, error::Overflow};
    case ScanOutcome::TypeMismatch: return {std::nullopt, error::TypeMismatch};
    case ScanOutcome::Accepted: break;
  }
  if (result.terminator != kEndOfText) return {};
  return {result.value, std::nullopt};
}

template <typename Value, typename Take>
Value promptedInput(Console& console, std::string_view prompt, LineKind kind, Take take) {
  for (;;) {
    console.writeText(prompt);
    console.keyboard().lineWanted(kind);
    const std::string line = editLine(console);
    console.endTypedLine(line);
    Taken<Value> taken = take(line);
    if (taken.value) return *std::move(taken.value);
    showRefusal(console, taken.message);
  }
}

}  // namespace

std::string inputText(Console& console, std::string_view prompt) {
  return promptedInput<std::string>(console, prompt, LineKind::Text, textValue);
}

float inputNumber(Console& console, std::string_view prompt) {
  return promptedInput<float>(console, prompt, LineKind::Number, numberValue);
}

}  // namespace tarvelo
