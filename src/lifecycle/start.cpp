/*
 * Answers the help or version option and exits, or else prepares the standard streams, builds the
 * terminal back end and runs the program on it. The run's status becomes the exit status.
 */
#include "lifecycle/start.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

#include "lifecycle/program.h"
#include "terminal/tty_back_end.h"

namespace tarvelo {
namespace {

void printUsage() {
  std::fputs(
      "Usage: tarvelo\n"
      "A self-administered screening questionnaire for depression: ten statements, each\n"
      "answered 1 (YES) or 0 (NO), then a verdict and where to get help.\n"
      "Answers may be piped in, one per line: tarvelo < answers.txt\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n",
      stdout);
}

}  // namespace

void startProgram(int argc, char** argv) {
  // The first recognized option wins; other arguments are ignored.
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--help" || argument == "-h") {
      printUsage();
      std::exit(kStatusNormal);
    }
    if (argument == "--version") {
      std::fputs("tarvelo " TARVELO_VERSION "\n", stdout);
      std::exit(kStatusNormal);
    }
  }
  prepareStandardStreams();
  // Outlives the run: the process exits from inside it, without unwinding.
  static std::optional<TtyBackEnd> backEnd;
  // Stays fatal when bad_alloc skips the assignment below, so that exit reports failure.
  int status = kStatusFatal;
  try {
    backEnd.emplace();
    status = runProgram(*backEnd);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the console existed to report it.
    static constexpr char kReport[] = "\r\nOut of memory\r\n";
    // Writes straight to the descriptor, needing no stdio buffer; the 1 subtracted leaves out the
    // terminating null.
    [[maybe_unused]] auto ignored = ::write(STDOUT_FILENO, kReport, sizeof kReport - 1);
  }
  // Skips static destructors, so backEnd is never destroyed.
  std::_Exit(status);
}

}  // namespace tarvelo
