#include "process/start.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "process/command_line.h"
#include "lifecycle/program.h"
#include "tty/fd_io.h"
#include "tty/tty_back_end.h"

namespace tarvelo {
namespace {

// Standard error takes the program's complaints. When it fails too there is nowhere left to say
// anything.
void complain(const std::string& text) {
  fd_io::writeAll(STDERR_FILENO, text, fd_io::WhenNotReady::GiveUp);
}

void complainAboutStandardOutput(int cause) {
  complain(std::string("tarvelo: standard output: ").append(std::strerror(cause)).append("\n"));
}

// The text of --help or --version; a standard output that cannot take it is a failure.
[[noreturn]] void printAndExit(std::string_view text) {
  errno = 0;
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    complainAboutStandardOutput(errno != 0 ? errno : EIO);
    std::_Exit(kStatusFatal);
  }
  std::_Exit(kStatusNormal);
}

// Refused before anything else happens, so no screen is ever drawn for a wrong command line.
// Gives back whether the run asks for plain lines.
bool followCommandLine(int argc, char** argv) {
  const std::size_t count = argc > 1 ? static_cast<std::size_t>(argc - 1) : 0;
  // argv ends with a null pointer, so argv + 1 stays within it even when argc is 0.
  const CommandLine commandLine = readCommandLine({argv + 1, count});
  std::string refusal = "tarvelo: ";
  switch (commandLine.request) {
    case CommandLine::Request::Run: return commandLine.plainLines;
    case CommandLine::Request::Help: printAndExit(usageText());
    case CommandLine::Request::Version: printAndExit("tarvelo " TARVELO_VERSION "\n");
    case CommandLine::Request::UnrecognizedOption: refusal += "unrecognized option '"; break;
    case CommandLine::Request::UnexpectedArgument: refusal += "unexpected argument '"; break;
  }
  refusal.append(commandLine.offending).append("'\nTry 'tarvelo --help' for more information.\n");
  complain(refusal);
  std::_Exit(kStatusUsage);
}

}  // namespace

void startProgram(int argc, char** argv) {
  const bool plainLines = followCommandLine(argc, argv);
  prepareStandardStreams();
  // Outlives the run: the process exits from inside it, without unwinding.
  static std::optional<TtyBackEnd> backEnd;
  int status = kStatusFatal;
  try {
    backEnd.emplace(plainLines);
    status = runProgram(*backEnd);
    // The fatal report went to the output that failed; the person learns why from here.
    if (const auto cause = backEnd->standardOutputFailure()) complainAboutStandardOutput(*cause);
  } catch (const std::bad_alloc&) {
    // Memory ran out where the console could not report it: before it existed, or in the
    // report itself. The terminal is given back first, in case the run had taken it.
    if (backEnd) backEnd->restore();
    static constexpr char kReport[] = "\r\nOut of memory\r\n";
    fd_io::writeAll(STDOUT_FILENO, {kReport, sizeof kReport - 1}, fd_io::WhenNotReady::GiveUp);
  }
  std::_Exit(status);
}

}  // namespace tarvelo
