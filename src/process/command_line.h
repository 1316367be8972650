// The command line. The program takes no arguments; its only options are --help (also -h),
// --version and --plain. Options are read first, in order, and "--" ends them, as GNU programs
// do.
#pragma once

#include <span>
#include <string_view>

namespace tarvelo {

// The exit status for a command line the program does not take.
inline constexpr int kStatusUsage = 2;

struct CommandLine {
  enum class Request { Run, Help, Version, UnrecognizedOption, UnexpectedArgument };
  Request request = Request::Run;
  std::string_view offending;  // the refused argument, for the two refusals
  // --plain: plain lines on the terminal, as on TERM=dumb (for a screen reader).
  bool plainLines = false;
};

// arguments: the command line without the program's name.
CommandLine readCommandLine(std::span<char* const> arguments);

// What --help prints.
std::string_view usageText();

}  // namespace tarvelo
