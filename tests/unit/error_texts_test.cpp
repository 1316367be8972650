// What a person reads when a standard stream fails, from the system's errno to the run-time
// error and its message, and every text of the message table exactly, blanks included.
#include <gtest/gtest.h>

#include <cerrno>
#include <string_view>

#include "errors/device_errors.h"
#include "errors/run_time_error.h"

namespace tarvelo {
namespace {

TEST(ErrorTexts, EachErrnoOfAFailingStreamGivesItsMessage) {
  const struct {
    int errnoValue;
    const char* name;
    RunTimeError number;
    std::string_view text;
  } cases[] = {
      // Write-protected, or a sharing or locking rule broken.
      {EACCES, "EACCES", 70, "Permission denied"},
      {EPERM, "EPERM", 70, "Permission denied"},
      {EROFS, "EROFS", 70, "Permission denied"},
      {ETXTBSY, "ETXTBSY", 70, "Permission denied"},
      {EBUSY, "EBUSY", 70, "Permission denied"},
      // The unit does not exist (a closed stream included).
      {ENXIO, "ENXIO", 68, "Device unavailable"},
      {ENODEV, "ENODEV", 68, "Device unavailable"},
      {EBADF, "EBADF", 68, "Device unavailable"},
      {ENOENT, "ENOENT", 68, "Device unavailable"},
      // The write could not be completed.
      {EPIPE, "EPIPE", 25, "Device fault"},
      {ENOSPC, "ENOSPC", 25, "Device fault"},
      {EFBIG, "EFBIG", 25, "Device fault"},
      {EDQUOT, "EDQUOT", 25, "Device fault"},
      {ENOMEDIUM, "ENOMEDIUM", 71, "Disk not ready"},
      {EMEDIUMTYPE, "EMEDIUMTYPE", 72, "Disk-media error"},
      {ETIMEDOUT, "ETIMEDOUT", 24, "Device timeout"},
      {EAGAIN, "EAGAIN", 24, "Device timeout"},
      // Anything else: a hang-up, unreadable input, a directory.
      {EIO, "EIO", 57, "Device I/O error"},
      {EISDIR, "EISDIR", 57, "Device I/O error"},
      {EINVAL, "EINVAL", 57, "Device I/O error"},
      {ENOTTY, "ENOTTY", 57, "Device I/O error"},
      {ECONNRESET, "ECONNRESET", 57, "Device I/O error"},
      {0, "no errno", 57, "Device I/O error"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deviceErrorFor(c.errnoValue), c.number) << c.name;
    EXPECT_EQ(messageText(deviceErrorFor(c.errnoValue)), c.text) << c.name;
  }
}

TEST(ErrorTexts, EveryMessageReadsExactly) {
  const struct {
    RunTimeError number;
    std::string_view text;
  } table[] = {
      {error::IllegalFunctionCall, "Illegal function call"},
      {error::Overflow, "Overflow"},
      {error::OutOfMemory, "Out of memory"},
      {error::TypeMismatch, "Type mismatch"},
      {error::DeviceTimeout, "Device timeout"},
      {error::DeviceFault, "Device fault"},
      {error::DeviceIoError, "Device I/O error"},
      {error::InputPastEndOfFile, "Input past end of file"},
      {error::DeviceUnavailable, "Device unavailable"},
      {error::PermissionDenied, "Permission denied"},
      {error::DiskNotReady, "Disk not ready"},
      {error::DiskMediaError, "Disk-media error"},
      {0x10FF, "Unprintable error"},
      {255, "Unprintable error"},  // an error number without a text of its own
      {message::RedoFromStart, "Redo from start"},
      {message::HitAnyKey, "Hit any key to return to system"},
      {message::In, " in "},
      {message::Module, "module "},
      {message::AtAddress, " at address "},
      {message::Break, "*Break*"},
  };
  for (const auto& entry : table)
    EXPECT_EQ(messageText(entry.number), entry.text) << "number 0x" << std::hex << entry.number;
  // The numbers as the table of run-time errors gives them.
  EXPECT_EQ(error::IllegalFunctionCall, 5);
  EXPECT_EQ(error::Overflow, 6);
  EXPECT_EQ(error::OutOfMemory, 7);
  EXPECT_EQ(error::TypeMismatch, 13);
  EXPECT_EQ(error::InputPastEndOfFile, 62);
}

}  // namespace
}  // namespace tarvelo
