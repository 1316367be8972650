// The number scanner on arbitrary bytes: it never crashes, `next` stays within the text, an
// accepted value is finite, the terminator is the capital of the byte before `next`, the same text
// gives the same result, and blanks after a complete field change nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "numeric/numeric_scan.h"

namespace {

using tarvelo::kEndOfText;
using tarvelo::NumericScanResult;
using tarvelo::ScanOutcome;

bool same(const NumericScanResult& a, const NumericScanResult& b) {
  return a.outcome == b.outcome && std::memcmp(&a.value, &b.value, sizeof a.value) == 0 &&
         a.terminator == b.terminator && a.next == b.next;
}

int capital(unsigned char c) { return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c; }

}  // namespace

// The first byte chooses the start position; the rest is the line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t start = data[0] % (text.size() + 1);

  const NumericScanResult result = tarvelo::scanNumericField(text, start);
  FUZZ_REQUIRE(result.next >= start && result.next <= text.size());
  if (result.outcome == ScanOutcome::Accepted) FUZZ_REQUIRE(std::isfinite(result.value));
  if (result.terminator == kEndOfText) {
    FUZZ_REQUIRE(result.next == text.size());
  } else {
    FUZZ_REQUIRE(result.next > start);
    FUZZ_REQUIRE(result.terminator == capital(static_cast<unsigned char>(text[result.next - 1])));
  }
  FUZZ_REQUIRE(same(result, tarvelo::scanNumericField(text, start)));

  if (result.terminator == kEndOfText) {
    const std::string padded = text + "  ";
    const NumericScanResult again = tarvelo::scanNumericField(padded, start);
    FUZZ_REQUIRE(again.outcome == result.outcome && again.terminator == kEndOfText &&
                 again.next == padded.size());
    if (result.outcome == ScanOutcome::Accepted)
      FUZZ_REQUIRE(std::memcmp(&again.value, &result.value, sizeof result.value) == 0);
  }
  return 0;
}
