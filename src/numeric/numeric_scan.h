// Conversion of one typed numeric field into a single-precision answer.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelo {

enum class ScanOutcome { Accepted, Overflow, TypeMismatch };

inline constexpr int kEndOfText = -1;

struct NumericScanResult {
  ScanOutcome outcome = ScanOutcome::Accepted;
  float value = 0.0f;           // meaningful only when Accepted
  int terminator = kEndOfText;  // first non-blank character after the number, as a capital
  std::size_t next = 0;         // position just after the terminator; the text's length at its end
};

// Converts the field that starts at `start`. A pure function of the text: "Overflow" and
// "Type mismatch" come back as outcomes, never as raised errors.
NumericScanResult scanNumericField(std::string_view text, std::size_t start);

}  // namespace tarvelo
