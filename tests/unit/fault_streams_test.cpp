// Standard streams that fail: the program ends at once with status 1, writes its report where it
// still can, and never hangs or dies of a signal.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "support/program_launch.h"

namespace tarvelo {
namespace {

using testing::Launch;
using testing::runProgram;
using testing::StreamSetup;

// "SSSS:OOOO" in upper-case hexadecimal, then CR LF, and nothing after.
bool isLocationThenLineEnd(const std::string& tail) {
  if (tail.size() != 11 || tail[4] != ':' || tail.substr(9) != "\r\n") return false;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u})
    if (std::string_view("0123456789ABCDEF").find(tail[i]) == std::string_view::npos) return false;
  return true;
}

constexpr char kFullSession[] = "\n1\n0\n1\n0\n0\n0\n1\n0\n0\n0\n\n";

// Output whose every write fails: the report cannot be seen, since writing it fails too, but the
// status says so, whatever the input would have led to, and standard error says why.
TEST(FaultStreams, FailingStandardOutputEndsWithStatusOneAndOneLineOnStandardError) {
  const struct {
    const char* name;
    StreamSetup output;
    int cause;
  } outputs[] = {
      {"/dev/full", StreamSetup::DevFull, ENOSPC},
      {"pipe without reader", StreamSetup::BrokenPipe, EPIPE},
      {"closed", StreamSetup::Closed, EBADF},
  };
  const struct {
    const char* name;
    std::string input;
  } inputs[] = {
      {"full session", kFullSession},
      {"no input", ""},
      {"break key", "\x03"},
  };
  for (const auto& output : outputs) {
    for (const auto& input : inputs) {
      Launch launch;
      launch.input = input.input;
      launch.stdoutSetup = output.output;
      const auto run = runProgram(launch);
      EXPECT_FALSE(run.timedOut) << output.name << ", " << input.name;
      EXPECT_EQ(run.status, 1) << output.name << ", " << input.name;
      EXPECT_EQ(run.errors,
                std::string("tarvelo: standard output: ") + std::strerror(output.cause) + "\n")
          << output.name << ", " << input.name;
    }
  }
}

// With standard error failing as well there is nowhere to say it: the same status, no hang, and
// nothing leaks elsewhere.
TEST(FaultStreams, FailingStandardOutputAndErrorEndWithStatusOne) {
  for (const StreamSetup errors : {StreamSetup::DevFull, StreamSetup::Closed}) {
    for (const StreamSetup output : {StreamSetup::DevFull, StreamSetup::BrokenPipe}) {
      Launch launch;
      launch.input = kFullSession;
      launch.stdoutSetup = output;
      launch.stderrSetup = errors;
      const auto run = runProgram(launch);
      EXPECT_FALSE(run.timedOut);
      EXPECT_EQ(run.status, 1);
    }
  }
}

// A standard output that works says nothing on standard error, whatever way the run ends.
TEST(FaultStreams, WorkingStandardOutputLeavesStandardErrorEmpty) {
  for (const std::string& input : {std::string(kFullSession), std::string(), std::string("\x03")}) {
    Launch launch;
    launch.input = input;
    const auto run = runProgram(launch);
    EXPECT_EQ(run.errors, "") << input;
  }
}

// A failing standard input is a device error, reported on standard output like any fatal error.
TEST(FaultStreams, FailingStandardInputIsReportedAsDeviceError) {
  const struct {
    const char* name;
    StreamSetup input;
    const char* message;
  } cases[] = {
      {"directory (EISDIR)", StreamSetup::Directory, "Device I/O error"},
      {"closed (EBADF)", StreamSetup::Closed, "Device unavailable"},
  };
  for (const auto& c : cases) {
    Launch launch;
    launch.stdinSetup = c.input;
    const auto run = runProgram(launch);
    EXPECT_FALSE(run.timedOut) << c.name;
    EXPECT_EQ(run.status, 1) << c.name;
    const std::string head = std::string("To begin, push <ENTER> \r\n") + c.message +
                             " in module TARVELO  at address ";
    const auto at = run.output.rfind(head);
    ASSERT_NE(at, std::string::npos) << c.name << ":\n" << run.output;
    EXPECT_TRUE(isLocationThenLineEnd(run.output.substr(at + head.size())))
        << c.name << ":\n" << run.output;
  }
}

}  // namespace
}  // namespace tarvelo
