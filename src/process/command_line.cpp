/*
 * Sorts the arguments into one request in a single pass and leaves printing and exiting to the
 * caller. Help, version and an unknown option return at once, so the earliest of them wins. A
 * refused argument comes back as a view of the caller's own string, which must outlive the result.
 */
#include "process/command_line.h"

#include <optional>

namespace tarvelo {

CommandLine readCommandLine(std::span<char* const> arguments) {
  using Request = CommandLine::Request;
  // Optional rather than an empty view, because an empty argument is an operand too and has to be
  // refused.
  std::optional<std::string_view> firstOperand;
  bool optionsEnded = false;
  bool plainLines = false;
  for (const std::string_view argument : arguments) {
    // A lone "-" names standard input in many programs: an operand, not an option.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      // Held until the loop ends, so a later option can still decide: "x --help" gives Help, while
      // "x y" refuses x.
      if (!firstOperand) firstOperand = argument;
      continue;
    }
    if (argument == "--") {
      // From here on even "--help" or a second "--" is an operand.
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      return {Request::Help, {}};
    } else if (argument == "--version") {
      return {Request::Version, {}};
    } else if (argument == "--plain") {
      plainLines = true;
    } else {
      return {Request::UnrecognizedOption, argument};
    }
  }
  if (firstOperand) return {Request::UnexpectedArgument, *firstOperand};
  return {Request::Run, {}, plainLines};
}

std::string_view usageText() {
  return "Usage: tarvelo [--plain] [-h | --help | --version]\n"
         "A self-administered screening questionnaire for depression: ten statements, each\n"
         "answered 1 (YES) or 0 (NO), then a verdict and where to get help. It takes no\n"
         "arguments. Answers may be piped in, one per line: tarvelo < answers.txt\n"
         "\n"
         "  --plain     plain lines on the terminal, no screen: the terminal's own line\n"
         "              editing takes each answer (as with TERM=dumb; for screen readers)\n"
         "  -h, --help  show this text and exit\n"
         "  --version   show the version and exit\n"
         "\n"
         "Exit status: 0 after the end, also after Ctrl+C; 1 after a run-time error such as\n"
         "\"Input past end of file\" or a failing standard stream; 2 for a wrong command line.\n";
}

}  // namespace tarvelo
