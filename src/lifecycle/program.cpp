#include "lifecycle/program.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/redirected_streams.h"
#include "console/terminal.h"
#include "lifecycle/run_time_error.h"
#include "questionnaire/questionnaire.h"

namespace tarvelo {
namespace {

// Exit statuses: a failure is never reported as success to a caller.
constexpr int kStatusNormal = 0;
constexpr int kStatusFatal = 1;

std::optional<ScriptLocation> currentStatement;

// The any-key wait's pause: keys typed before it ends are discarded.
constexpr timespec kAnyKeyPause{0, 500'000'000};

bool isConsole(int fd) {
  if (isatty(fd) == 0) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

char hexDigit(unsigned value) { return "0123456789ABCDEF"[value & 15]; }

std::string hex4(std::uint16_t value) {
  return {hexDigit(value >> 12u), hexDigit(value >> 8u), hexDigit(value >> 4u), hexDigit(value)};
}

// The value of NO87 with its leading blanks skipped, when the variable is set.
std::optional<std::string_view> no87Value() {
  const char* value = std::getenv("NO87");
  if (value == nullptr) return std::nullopt;
  std::string_view text(value);
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

// A standard stream closed by the caller gets /dev/null opened the wrong way round in its place:
// using it still fails as a closed one does (EBADF), but the terminal, opened later, cannot take
// its number and receive what was meant for the closed stream.
void holdClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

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

// Everything the run owns, built once at start-up and torn down by the end sequence.
class Program {
 public:
  Program()
      : streams_{isConsole(STDIN_FILENO), isConsole(STDOUT_FILENO)},
        terminal_(streams_.stdinIsConsole || streams_.stdoutIsConsole ? Terminal::open(streams_)
                                                                       : nullptr),
        screen_(terminal_ != nullptr ? terminal_->modelWidth() : 80, 25),
        standardOutput_(STDOUT_FILENO),
        redirectedInput_(STDIN_FILENO),
        console_(screen_, streams_, standardOutput_, keyboard(), display()) {}

  [[noreturn]] void run() {
    if (auto value = no87Value(); value && !value->empty()) {
      console_.writeSystemText(*value);
      console_.systemLineBreak();
    }
    if (terminal_ != nullptr) terminal_->enterProgramMode();
    try {
      runQuestionnaire(console_);
      endSequence(kStatusNormal, false);
    } catch (const BreakKeyPressed&) {
      writeBreak();
    } catch (const FatalRunTimeError& failure) {
      reportFatalError(failure.number);
    } catch (const std::bad_alloc&) {
      reportFatalError(error::OutOfMemory);
    }
  }

 private:
  KeySource& keyboard() {
    if (streams_.stdinIsConsole && terminal_ != nullptr && terminal_->canReadKeys())
      return *terminal_;
    return redirectedInput_;
  }
  Display* display() {
    return terminal_ != nullptr && terminal_->canDraw() ? terminal_.get() : nullptr;
  }

  [[noreturn]] void writeBreak() {
    try {
      console_.keyboard().discardWaitingKeys();
      console_.writeSystemText(messageText(message::Break));
    } catch (const FatalRunTimeError&) {
      endSequence(kStatusFatal, false);
    }
    endSequence(kStatusNormal, true);
  }

  [[noreturn]] void reportFatalError(RunTimeError number) {
    try {
      console_.systemLineBreak();
      console_.writeSystemText(messageText(number));
      if (currentStatement) {
        std::string where;
        where.append(messageText(message::In))
            .append(messageText(message::Module))
            .append("TARVELO ")
            .append(messageText(message::AtAddress))
            .append(hex4(currentStatement->segment))
            .append(":")
            .append(hex4(currentStatement->offset));
        console_.writeSystemText(where);
      }
      console_.systemLineBreak();
    } catch (const FatalRunTimeError&) {
      // Standard output failed while the report itself was written: no second report.
    }
    endSequence(kStatusFatal, true);
  }

  void waitForAnyKey() {
    console_.systemLineBreak();
    console_.writeSystemText(messageText(message::HitAnyKey));
    console_.present();
    nanosleep(&kAnyKeyPause, nullptr);
    console_.keyboard().discardWaitingKeys();
    console_.keyboard().readKey();
    console_.systemLineBreak();
  }

  [[noreturn]] void endSequence(int status, bool offerAnyKeyWait) {
    try {
      if (offerAnyKeyWait && streams_.stdinIsConsole && streams_.stdoutIsConsole) waitForAnyKey();
      console_.closeScreen();
      standardOutput_.flush();
    } catch (const FatalRunTimeError&) {
      // The end sequence raises nothing of its own; a stream that fails now just ends the run.
      status = kStatusFatal;
    } catch (const BreakKeyPressed&) {
    }
    if (terminal_ != nullptr) terminal_->restore();
    std::fflush(stdout);
    std::_Exit(status);
  }

  ConsoleStreams streams_;
  std::unique_ptr<Terminal> terminal_;
  TextScreen screen_;
  DescriptorOutput standardOutput_;
  RedirectedInput redirectedInput_;
  Console console_;
};

}  // namespace

void enterStatement(ScriptLocation location) { currentStatement = location; }

void breakProgram() { throw BreakKeyPressed{}; }

void startProgram(int argc, char** argv) {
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
  // A closed pipe is a device error to report, not a silent death.
  signal(SIGPIPE, SIG_IGN);
  holdClosedStandardStreams();
  static std::optional<Program> program;  // outlives the run: the process exits from inside it
  try {
    program.emplace();
  } catch (const std::bad_alloc&) {
    static constexpr char kReport[] = "\r\nOut of memory\r\n";
    [[maybe_unused]] auto ignored = ::write(STDOUT_FILENO, kReport, sizeof kReport - 1);
    std::_Exit(kStatusFatal);
  }
  program->run();
}

}  // namespace tarvelo
