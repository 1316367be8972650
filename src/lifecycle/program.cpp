#include "lifecycle/program.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "questionnaire/questionnaire.h"

namespace tarvelo {
namespace {

// The any-key wait's pause. Keys typed before it ends are thrown away, so a key pressed in
// haste at the end cannot take the report off the screen before it has been read.
constexpr std::chrono::milliseconds kAnyKeyPause{500};

// The script's name as the fatal report shows it, its trailing blank included.
constexpr std::string_view kModuleName = "TARVELO ";

enum class EndReason { NormalEnd, BreakKey, FatalError };

// "SSSS:OOOO" in upper-case hexadecimal.
std::string locationText(ScriptLocation location) {
  std::string text;
  for (const std::uint16_t part : {location.segment, location.offset}) {
    if (!text.empty()) text += ':';
    for (int shift = 12; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(part >> shift) & 15];
  }
  return text;
}

// The fatal report's one line: the message, then the statement in progress when there is one
// (none before the script's first statement).
std::string fatalReportLine(RunTimeError number, std::optional<ScriptLocation> statement) {
  std::string line(messageText(number));
  if (statement) {
    line.append(messageText(message::In))
        .append(messageText(message::Module))
        .append(kModuleName)
        .append(messageText(message::AtAddress))
        .append(locationText(*statement));
  }
  return line;
}

// The value of NO87 without its leading blanks; empty when it is not set.
std::string_view no87Value() {
  const char* value = std::getenv("NO87");
  std::string_view text(value != nullptr ? value : "");
  text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

// The failure of a way out, given back, unless it is "Out of memory": that one is thrown on as
// bad_alloc, since there is no console left to say so; the process entry, which the exception
// ends, reports it plainly.
std::optional<RunTimeError> throwIfOutOfMemory(std::optional<RunTimeError> failure) {
  if (failure == error::OutOfMemory) throw std::bad_alloc();
  return failure;
}

// One run: the screen and console over the back end, the script, and the way out it took.
class Run {
 public:
  explicit Run(ConsoleBackEnd& backEnd)
      : backEnd_(backEnd),
        screen_(backEnd.screenColumns(), 25),
        console_(screen_, backEnd.streams(), backEnd.standardOutput(), backEnd.keyboard(),
                 backEnd.display()) {}

  int run() {
    EndReason reason = EndReason::NormalEnd;
    try {
      const auto failure = ErrorTrap::run([&] {
        writeNo87Value();
        backEnd_.enterProgramMode();
        runQuestionnaire(console_, progress_);
      });
      if (failure) reason = reportFatalError(*failure);
    } catch (const BreakKeyPressed&) {
      reason = writeBreak();
    }
    return endSequence(reason);
  }

 private:
  void writeNo87Value() {
    const std::string_view value = no87Value();
    if (value.empty()) return;
    console_.writeSystemText(value);
    console_.systemLineBreak();
  }

  // "*Break*" right after the typed text. Keys typed ahead of the break die with it.
  EndReason writeBreak() {
    const auto failure = throwIfOutOfMemory(ErrorTrap::run([&] {
      console_.keyboard().discardWaitingKeys();
      console_.writeSystemText(messageText(message::Break));
    }));
    return failure ? EndReason::FatalError : EndReason::BreakKey;
  }

  // A failure while the report itself is written (standard output failed) gets no second report.
  EndReason reportFatalError(RunTimeError number) {
    throwIfOutOfMemory(ErrorTrap::run([&] {
      console_.systemLineBreak();
      console_.writeSystemText(fatalReportLine(number, progress_.statement));
      console_.systemLineBreak();
    }));
    return EndReason::FatalError;
  }

  void waitForAnyKey() {
    console_.systemLineBreak();
    console_.writeSystemText(messageText(message::HitAnyKey));
    console_.presentEnd();
    backEnd_.pause(kAnyKeyPause);
    console_.keyboard().discardWaitingKeys();
    console_.keyboard().anyKeyWanted();
    console_.keyboard().readKey();
    console_.systemLineBreak();
  }

  // Every way out ends here. It raises nothing of its own: a stream that fails now only makes
  // the status a failure.
  int endSequence(EndReason reason) {
    int status = reason == EndReason::FatalError ? kStatusFatal : kStatusNormal;
    const ConsoleStreams streams = backEnd_.streams();
    const auto failure = throwIfOutOfMemory(ErrorTrap::run([&] {
      if (reason != EndReason::NormalEnd && streams.stdinIsConsole && streams.stdoutIsConsole)
        waitForAnyKey();
      console_.closeScreen();
      console_.flushOutput();
    }));
    if (failure) status = kStatusFatal;
    backEnd_.restore();
    return status;
  }

  ConsoleBackEnd& backEnd_;
  TextScreen screen_;
  Console console_;
  ScriptProgress progress_;
};

}  // namespace

int runProgram(ConsoleBackEnd& backEnd) { return Run(backEnd).run(); }

}  // namespace tarvelo
