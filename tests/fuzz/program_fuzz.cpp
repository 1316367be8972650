// The whole program on arbitrary standard input: each input runs the real (instrumented) binary
// with that input as its standard input and a pipe as its standard output. The run must end in
// time, write nothing to standard error (no sanitizer report), and end in one of its ordinary
// ways with the matching status: the normal end (0), "*Break*" (0), "Input past end of file"
// (1), or "Overflow" at scoring (1).
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/program_launch.h"

namespace {

constexpr int kTimeoutMs = 10000;

[[noreturn]] void fail(const char* why, const std::string& output, const std::string& errors,
                       int status) {
  std::fprintf(
      stderr, "program run failed: %s (status %d)\n--- stdout tail:\n%s\n--- stderr:\n%s\n", why,
      status, output.substr(output.size() > 400 ? output.size() - 400 : 0).c_str(), errors.c_str());
  std::abort();
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// "<text> in module TARVELO  at address SSSS:OOOO\r\n" at the very end.
bool endsWithReport(std::string_view output, std::string_view text) {
  const std::string head = "\r\n" + std::string(text) + " in module TARVELO  at address ";
  const std::size_t tail = head.size() + 11;
  return output.size() >= tail && output.substr(output.size() - tail, head.size()) == head &&
         output[output.size() - 7] == ':' && endsWith(output, "\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvelo::testing::Launch launch;
  launch.input.assign(reinterpret_cast<const char*>(data), size);
  launch.stdinSetup = tarvelo::testing::StreamSetup::InputFile;
  // A sanitizer report exits with 86, which no ordinary end uses.
  launch.inheritOnly.emplace();
  launch.environment = {"ASAN_OPTIONS=exitcode=86:detect_leaks=0",
                        "UBSAN_OPTIONS=exitcode=86:print_stacktrace=1", "PATH=/usr/bin:/bin"};
  launch.deadline = std::chrono::milliseconds(kTimeoutMs);
  const tarvelo::testing::ProgramRun run = tarvelo::testing::runProgram(launch);
  const std::string& output = run.output;
  const std::string& errors = run.errors;
  const int status = run.status;
  if (!run.started) fail("not started", output, errors, status);
  if (run.timedOut) fail("no end within the time limit", output, errors, status);
  if (!errors.empty()) fail("wrote to standard error", output, errors, status);

  if (status == 0) {
    if (endsWith(output, "*Break*")) return 0;
    const std::size_t exitPrompt = output.rfind("Press <ENTER> to EXIT.");
    // The accepted exit line, echoed, holds no line end of its own.
    if (exitPrompt != std::string::npos && output.find("\r\n", exitPrompt) == output.size() - 2)
      return 0;
    fail("status 0 without the normal end or *Break*", output, errors, status);
  }
  if (status == 1) {
    if (endsWithReport(output, "Input past end of file") || endsWithReport(output, "Overflow"))
      return 0;
    fail("status 1 without the report of its cause", output, errors, status);
  }
  fail("unexpected status", output, errors, status);
}
