// What the script and the line editor tell the lifecycle without depending on it: the statement
// in progress, which the fatal report names, and the break key, which ends the run.
#pragma once

#include <cstdint>
#include <optional>

namespace tarvelo {

// The statement of the script in progress, shown as "SSSS:OOOO" by the fatal report.
struct ScriptLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};
void enterStatement(ScriptLocation location);
std::optional<ScriptLocation> currentStatement();

// Thrown by breakProgram; caught only by the lifecycle.
struct BreakKeyPressed {};
// Called by the line editor on the break key, after it has moved to the end of the line.
[[noreturn]] inline void breakProgram() { throw BreakKeyPressed{}; }

}  // namespace tarvelo
