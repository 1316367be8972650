// What the script and the line editor tell the lifecycle without depending on it: the statement
// in progress, which the fatal report names, and the break key, which ends the run.
#pragma once

#include <cstdint>
#include <optional>

namespace tarvelo {

// The address of a statement of the script, shown as "SSSS:OOOO" by the fatal report.
struct ScriptLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
};
// How far one run of the script has come: the lifecycle keeps it, the script moves it on.
struct ScriptProgress {
  std::optional<ScriptLocation> statement;  // none before the script's first statement
};

// Thrown by breakProgram; caught only by the lifecycle. Not a run-time error: no trap takes it,
// and it ends the run.
struct BreakKeyPressed {};
// Called by the line editor on the break key, after it has moved to the end of the line.
[[noreturn]] inline void breakProgram() { throw BreakKeyPressed{}; }

}  // namespace tarvelo
