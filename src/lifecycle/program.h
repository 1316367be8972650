// The process from its first instruction to its exit: start-up, the one run of the script, and
// the four ways out (normal end, break key, fatal run-time error, failed start-up).
#pragma once

#include <cstdint>

namespace tarvelo {

// The statement of the script in progress, shown as "SSSS:OOOO" by the fatal report.
struct ScriptLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};
void enterStatement(ScriptLocation location);

[[noreturn]] void startProgram(int argc, char** argv);
// Called by the line editor on the break key, after it has moved to the end of the line.
[[noreturn]] void breakProgram();

// Thrown by breakProgram; caught only by startProgram.
struct BreakKeyPressed {};

}  // namespace tarvelo
