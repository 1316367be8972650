#include "lifecycle/program.h"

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

// The any-key wait's pause: keys typed before it ends are discarded.
constexpr std::chrono::milliseconds kAnyKeyPause{500};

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

// The screen and console of one run over its back end.
class Run {
 public:
  explicit Run(ConsoleBackEnd& backEnd)
      : backEnd_(backEnd),
        screen_(backEnd.screenColumns(), 25),
        console_(screen_, backEnd.streams(), backEnd.standardOutput(), backEnd.keyboard(),
                 backEnd.display()) {}

  int run() {
    try {
      if (auto value = no87Value(); value && !value->empty()) {
        console_.writeSystemText(*value);
        console_.systemLineBreak();
      }
      backEnd_.enterProgramMode();
      runQuestionnaire(console_);
      return endSequence(kStatusNormal, false);
    } catch (const BreakKeyPressed&) {
      return writeBreak();
    } catch (const RaisedRunTimeError& failure) {
      return reportFatalError(failure.number);
    } catch (const std::bad_alloc&) {
      return reportFatalError(error::OutOfMemory);
    }
  }

 private:
  int writeBreak() {
    try {
      console_.keyboard().discardWaitingKeys();
      console_.writeSystemText(messageText(message::Break));
    } catch (const RaisedRunTimeError&) {
      return endSequence(kStatusFatal, false);
    }
    return endSequence(kStatusNormal, true);
  }

  int reportFatalError(RunTimeError number) {
    try {
      console_.systemLineBreak();
      console_.writeSystemText(messageText(number));
      if (const auto statement = currentStatement()) {
        std::string where;
        where.append(messageText(message::In))
            .append(messageText(message::Module))
            .append("TARVELO ")
            .append(messageText(message::AtAddress))
            .append(hex4(statement->segment))
            .append(":")
            .append(hex4(statement->offset));
        console_.writeSystemText(where);
      }
      console_.systemLineBreak();
    } catch (const RaisedRunTimeError&) {
      // Standard output failed while the report itself was written: no second report.
    }
    return endSequence(kStatusFatal, true);
  }

  void waitForAnyKey() {
    console_.systemLineBreak();
    console_.writeSystemText(messageText(message::HitAnyKey));
    console_.present();
    backEnd_.pause(kAnyKeyPause);
    console_.keyboard().discardWaitingKeys();
    console_.keyboard().readKey();
    console_.systemLineBreak();
  }

  int endSequence(int status, bool offerAnyKeyWait) {
    const ConsoleStreams streams = backEnd_.streams();
    try {
      if (offerAnyKeyWait && streams.stdinIsConsole && streams.stdoutIsConsole) waitForAnyKey();
      console_.closeScreen();
      console_.flushOutput();
    } catch (const RaisedRunTimeError&) {
      // The end sequence raises nothing of its own; a stream that fails now just ends the run.
      status = kStatusFatal;
    } catch (const BreakKeyPressed&) {
    }
    backEnd_.restore();
    return status;
  }

  ConsoleBackEnd& backEnd_;
  TextScreen screen_;
  Console console_;
};

}  // namespace

int runProgram(ConsoleBackEnd& backEnd) { return Run(backEnd).run(); }

}  // namespace tarvelo
