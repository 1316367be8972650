#include <gtest/gtest.h>

#include "errors/run_time_error.h"

namespace tarvelo {
namespace {

TEST(MessageTable, NumberedErrorsAndSystemTexts) {
  const struct {
    RunTimeError number;
    const char* text;
  } cases[] = {
      {5, "Illegal function call"},     {6, "Overflow"},
      {7, "Out of memory"},             {11, "Division by zero"},
      {13, "Type mismatch"},            {24, "Device timeout"},
      {25, "Device fault"},             {27, "Out of paper"},
      {57, "Device I/O error"},         {62, "Input past end of file"},
      {68, "Device unavailable"},       {70, "Permission denied"},
      {71, "Disk not ready"},           {72, "Disk-media error"},
      {0x8000, "Redo from start"},      {0x8007, "Hit any key to return to system"},
      {0x8008, " in "},                 {0x800B, "module "},
      {0x800C, " at address "},         {0x800D, "*Break*"},
      {0x9800, "Requires DOS 2.10 or later"},
      {0x9A00, "R6000\r\n- stack overflow\r\n"},
      {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
      {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
      {0x9AFF, "\r\nrun-time error "},
  };
  for (const auto& c : cases) EXPECT_EQ(messageText(c.number), c.text) << c.number;
}

TEST(MessageTable, NumbersWithoutEntryAreUnprintable) {
  for (int number : {0, 1, 12, 255, 0x8001, 0x9801, 0xFFFF})
    EXPECT_EQ(messageText(static_cast<RunTimeError>(number)), "Unprintable error") << number;
}

TEST(ErrorTrap, CatchesOnlyWhileArmed) {
  EXPECT_EQ(ErrorTrap::run([] { raiseRunTimeError(error::Overflow); }), error::Overflow);
  EXPECT_EQ(ErrorTrap::run([] {}), std::nullopt);
  EXPECT_THROW(raiseRunTimeError(error::TypeMismatch), RaisedRunTimeError);
}

}  // namespace
}  // namespace tarvelo
