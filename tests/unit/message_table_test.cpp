#include <gtest/gtest.h>

#include <new>

#include "errors/run_time_error.h"

namespace tarvelo {
namespace {

// Every number the program raises has a text of its own: one missing from the table would reach
// the person as "Unprintable error". The texts themselves are checked where they are shown.
TEST(MessageTable, EveryRaisedNumberHasItsOwnText) {
  for (RunTimeError number :
       {error::IllegalFunctionCall, error::Overflow, error::OutOfMemory, error::TypeMismatch,
        error::DeviceTimeout, error::DeviceFault, error::DeviceIoError, error::InputPastEndOfFile,
        error::DeviceUnavailable, error::PermissionDenied, error::DiskNotReady,
        error::DiskMediaError, message::RedoFromStart, message::HitAnyKey, message::In,
        message::Module, message::AtAddress, message::Break})
    EXPECT_NE(messageText(number), "Unprintable error") << number;
}

TEST(MessageTable, NumbersWithoutEntryAreUnprintable) {
  for (int number : {0, 1, 11, 12, 27, 255, 0x8001, 0x9800, 0x9A00, 0xFFFF})
    EXPECT_EQ(messageText(static_cast<RunTimeError>(number)), "Unprintable error") << number;
}

TEST(ErrorTrap, CatchesOnlyWhileArmed) {
  EXPECT_EQ(ErrorTrap::run([] { raiseRunTimeError(error::Overflow); }), error::Overflow);
  EXPECT_EQ(ErrorTrap::run([] {}), std::nullopt);
  EXPECT_THROW(raiseRunTimeError(error::TypeMismatch), RaisedRunTimeError);
}

// Memory that runs out reaches the trap as the run-time error it is, like any raised one.
TEST(ErrorTrap, OutOfMemoryIsTheRunTimeErrorOutOfMemory) {
  EXPECT_EQ(ErrorTrap::run([] { throw std::bad_alloc(); }), error::OutOfMemory);
  EXPECT_EQ(messageText(error::OutOfMemory), "Out of memory");
}

}  // namespace
}  // namespace tarvelo
