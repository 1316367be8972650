// Numbered failures, the single error trap and the message table.
//
// A failure is a number, never a message: raiseRunTimeError abandons the operation in progress by
// throwing. The innermost ErrorTrap gives the number to its holder: the numeric input's, which
// refuses the line, or the lifecycle's around the whole run, which writes the fatal report and
// ends the program.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string_view>

namespace tarvelo {

using RunTimeError = std::uint16_t;

namespace error {
inline constexpr RunTimeError IllegalFunctionCall = 5;
inline constexpr RunTimeError Overflow = 6;
inline constexpr RunTimeError OutOfMemory = 7;
inline constexpr RunTimeError TypeMismatch = 13;
inline constexpr RunTimeError DeviceTimeout = 24;
inline constexpr RunTimeError DeviceFault = 25;
inline constexpr RunTimeError DeviceIoError = 57;
inline constexpr RunTimeError InputPastEndOfFile = 62;
inline constexpr RunTimeError DeviceUnavailable = 68;
inline constexpr RunTimeError PermissionDenied = 70;
inline constexpr RunTimeError DiskNotReady = 71;
inline constexpr RunTimeError DiskMediaError = 72;
}  // namespace error

namespace message {
inline constexpr RunTimeError RedoFromStart = 0x8000;
inline constexpr RunTimeError HitAnyKey = 0x8007;
inline constexpr RunTimeError In = 0x8008;
inline constexpr RunTimeError Module = 0x800B;
inline constexpr RunTimeError AtAddress = 0x800C;
inline constexpr RunTimeError Break = 0x800D;
}  // namespace message

// The text for a number: numbered run-time errors (high byte 0) are looked up under 0x1000 plus
// the number; anything without an entry reads "Unprintable error".
std::string_view messageText(RunTimeError number);

// The one exception a run-time error travels as, from raiseRunTimeError to ErrorTrap::run.
struct RaisedRunTimeError {
  RunTimeError number;
};

[[noreturn]] void raiseRunTimeError(RunTimeError number);

// The error trap: run() arms it around an operation and gives back the number of a run-time
// error raised inside, or nothing when the operation completed. Memory that runs out is the
// run-time error "Out of memory" like any other: the standard library's bad_alloc is taken here,
// so every run-time error reaches the trap the same way.
class ErrorTrap {
 public:
  template <typename Operation>
  static std::optional<RunTimeError> run(Operation&& operation) {
    try {
      operation();
    } catch (const RaisedRunTimeError& raised) {
      return raised.number;
    } catch (const std::bad_alloc&) {
      return error::OutOfMemory;
    }
    return std::nullopt;
  }
};

}  // namespace tarvelo
