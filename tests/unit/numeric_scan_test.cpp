#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "numeric/numeric_scan.h"

namespace tarvelo {
namespace {

constexpr ScanOutcome kAccepted = ScanOutcome::Accepted;
constexpr ScanOutcome kOverflow = ScanOutcome::Overflow;
constexpr ScanOutcome kMismatch = ScanOutcome::TypeMismatch;
constexpr int kEnd = kEndOfText;
constexpr float kAnyValue = NAN;  // the value is not meaningful for the case
constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);  // next: the text's length

struct ScanCase {
  std::string text;
  ScanOutcome outcome;
  float value;  // compared bit for bit when Accepted
  int terminator = kEnd;
  std::size_t next = kWholeLine;
};

const ScanCase kCases[] = {
    // Empty and blank lines.
    {"", kAccepted, 0.0f},
    {"   ", kAccepted, 0.0f},
    {"\t \n", kAccepted, 0.0f},
    // Ways of writing exactly 1.
    {"1", kAccepted, 1.0f},
    {" 1 ", kAccepted, 1.0f},
    {"+1", kAccepted, 1.0f},
    {"1.", kAccepted, 1.0f},
    {"1.0", kAccepted, 1.0f},
    {"01", kAccepted, 1.0f},
    {"1E0", kAccepted, 1.0f},
    {"10E-1", kAccepted, 1.0f},
    {".1E1", kAccepted, 1.0f},
    {"0.1d+01", kAccepted, 1.0f},
    {"1!", kAccepted, 1.0f},
    {"1#", kAccepted, 1.0f},
    {"1%", kAccepted, 1.0f},
    {"1&", kAccepted, 1.0f},
    {"1 !", kAccepted, 1.0f},
    {"1 %", kAccepted, 1.0f},
    {"0000000000000000000001", kAccepted, 1.0f},
    {"0.0000000000000000000001E22", kAccepted, 1.0f},
    // Blanks anywhere inside a decimal number; a carriage return too, but only there.
    {"1 0", kAccepted, 10.0f},
    {"- 5", kAccepted, -5.0f},
    {"1 e 2", kAccepted, 100.0f},
    {"1 2 . 5 E - 1", kAccepted, 1.25f},
    {"\r1\r", kAccepted, 1.0f},
    {"\r-1", kAccepted, -1.0f},
    {"1\r2", kAccepted, 12.0f},
    {"1!\r", kAccepted, 1.0f, '\r', 3},
    {"&H1\r", kAccepted, 1.0f, '\r', 4},
    {"&H1 \t", kAccepted, 1.0f},
    // Rounding to single precision, after rounding to double precision.
    {"0.99999999", kAccepted, 1.0f},
    {"1.00000005", kAccepted, 1.0f},
    {"1.0000001", kAccepted, std::bit_cast<float>(0x3F800001u)},
    {"1.0000001788139343", kAccepted, std::bit_cast<float>(0x3F800002u)},  // double tie, then even
    {"0.1", kAccepted, std::bit_cast<float>(0x3DCCCCCDu)},
    {"0.5", kAccepted, 0.5f},
    {"-0.5", kAccepted, -0.5f},
    {"0.35", kAccepted, std::bit_cast<float>(0x3EB33333u)},
    // No significant digit: zero.
    {".", kAccepted, 0.0f},
    {"..", kAccepted, 0.0f},
    {"+", kAccepted, 0.0f},
    {"-", kAccepted, 0.0f},
    {"E", kAccepted, 0.0f},
    {"E5", kAccepted, 0.0f},
    {"-E3", kAccepted, 0.0f},
    {"-0", kAccepted, 0.0f},
    {"0E99999", kAccepted, 0.0f},
    {"!", kAccepted, 0.0f},
    // An exponent without digits is 0.
    {"1E", kAccepted, 1.0f},
    {"1E+", kAccepted, 1.0f},
    // The number ends where the text stops fitting; the rest is the terminator.
    {"1x", kAccepted, 1.0f, 'X', 2},
    {"x", kAccepted, 0.0f, 'X', 1},
    {"Y", kAccepted, 0.0f, 'Y', 1},
    {"1,", kAccepted, 1.0f, ',', 2},
    {"1:", kAccepted, 1.0f, ':', 2},  // the characters beside the digits and the letters
    {"1`", kAccepted, 1.0f, '`', 2},
    {"1{", kAccepted, 1.0f, '{', 2},
    {"1/", kAccepted, 1.0f, '/', 2},   // beside the digits
    {"1z", kAccepted, 1.0f, 'Z', 2},   // the last small letter, as a capital
    {"&H1:", kAccepted, 1.0f, ':', 4},  // beside the digits and the hexadecimal letters
    {"&H1@", kAccepted, 1.0f, '@', 4},
    {"&H+1", kAccepted, 1.0f},
    {"1E1 0", kAccepted, 1E10f},        // blanks between the exponent's digits
    {"..  5", kAccepted, 0.0f, '5', 5},  // blanks after the point that ends the mantissa
    {"..\r5", kAccepted, 0.0f, '5', 4},  // a carriage return too, as inside the number
    // The integer suffixes at one past their ranges.
    {"-2147483649&", kMismatch, kAnyValue},
    {"-32769%", kMismatch, kAnyValue},
    {"&HFFFF7FFF%", kMismatch, kAnyValue},
    {"&H-8001%", kMismatch, kAnyValue},  // -32769
    {"1,2", kAccepted, 1.0f, ',', 2},
    {"1..", kAccepted, 1.0f, '.', 3},
    {"0..", kAccepted, 0.0f, '.', 3},  // a zero is a digit too
    {"..5", kAccepted, 0.0f, '5', 3},
    {"1.5.2", kAccepted, 1.5f, '.', 4},
    {"1-", kAccepted, 1.0f, '-', 2},
    {"1+5", kAccepted, 1.0f, '+', 2},
    {"1E--5", kAccepted, 1.0f, '-', 4},
    {"1 ! x", kAccepted, 1.0f, 'X', 5},
    // The single-precision range.
    {"1E38", kAccepted, std::bit_cast<float>(0x7E967699u)},
    {"3.4028235E38", kAccepted, FLT_MAX},
    {"3.4028235677973362E38", kAccepted, FLT_MAX},  // just below the overflow threshold
    {"3.4028235677973366E38", kOverflow, kAnyValue},  // rounds to the threshold itself
    {"3.4028236E38", kOverflow, kAnyValue},
    {"1E39", kOverflow, kAnyValue},
    {"1E50", kOverflow, kAnyValue},
    {"-1E50", kOverflow, kAnyValue},
    {"1D308", kOverflow, kAnyValue},
    {"1E400", kOverflow, kAnyValue},
    {"1E99999", kOverflow, kAnyValue},
    {"1234567890123456789E32767", kOverflow, kAnyValue},
    {"1E400!", kOverflow, kAnyValue},
    {"1E331", kOverflow, kAnyValue},  // the largest decimal exponent of M that is scaled
    // M's decimal exponent at the end of the power table (10^320): too large, never a finite value.
    {"1E337", kOverflow, kAnyValue},
    {"-1E337", kOverflow, kAnyValue},
    // Below the range: subnormal or zero, no message.
    {"1E-50", kAccepted, 0.0f},
    {"1E-400", kAccepted, 0.0f},
    {"1E-32767", kAccepted, 0.0f},
    {"1E-40000", kAccepted, 0.0f},
    {"1E-40", kAccepted, std::bit_cast<float>(0x000116C2u)},
    {"7.1E-46", kAccepted, std::bit_cast<float>(0x00000001u)},
    {"1.17549435E-38", kAccepted, FLT_MIN},
    // Digits past the 18th are dropped, not rounded: the 19-digit text lies above a single-
    // precision midpoint, the text without its last digit below it (and rounds to it in double).
    {"1152921573326323713", kAccepted, std::bit_cast<float>(0x5D800000u)},
    {"1152921573326323710", kAccepted, std::bit_cast<float>(0x5D800000u)},
    // Type suffixes.
    {"1.5%", kMismatch, kAnyValue},
    {"40000%", kMismatch, kAnyValue},
    {"32768%", kMismatch, kAnyValue},
    {"%", kMismatch, kAnyValue},
    {"1E2&", kMismatch, kAnyValue},
    {"2147483648&", kMismatch, kAnyValue},
    {"-&H1", kMismatch, kAnyValue},
    {"+&H1", kMismatch, kAnyValue},
    {"1E400%", kMismatch, kAnyValue},  // the mismatch is reported before the overflow
    {"0%", kAccepted, 0.0f},
    {"00&", kAccepted, 0.0f},
    {"-32768%", kAccepted, -32768.0f},
    {"32767%", kAccepted, 32767.0f},
    {"40000&", kAccepted, 40000.0f},
    {"-2147483648&", kAccepted, -2147483648.0f},
    {"2147483647&", kAccepted, 2147483648.0f},
    // The radix form.
    {"&H10", kAccepted, 16.0f},
    {" \t&H10", kAccepted, 16.0f},
    {"&h1f", kAccepted, 31.0f},
    {"&ha", kAccepted, 10.0f},
    {"&h-a", kAccepted, -10.0f},
    {"&o17", kAccepted, 15.0f},
    {"&O17", kAccepted, 15.0f},
    {"&17", kAccepted, 15.0f},
    {"&HFFFF", kAccepted, -1.0f},
    {"&HFFFF&", kAccepted, 65535.0f},
    {"&HFFFF%", kAccepted, -1.0f},
    {"&H7FFF%", kAccepted, 32767.0f},
    {"&H8000", kAccepted, -32768.0f},
    {"&H10000", kAccepted, 65536.0f},
    {"&H10000%", kMismatch, kAnyValue},
    {"&H-1", kAccepted, -1.0f},
    {"&H-8000%", kAccepted, -32768.0f},
    {"&H-80000000&", kAccepted, -2147483648.0f},
    {"&HFFFFFFFF", kAccepted, -1.0f},
    {"&H7FFFFFFF", kAccepted, 2147483648.0f},
    {"&H", kAccepted, 0.0f},
    {"&", kAccepted, 0.0f},
    {"&HFFFFFFFF&", kMismatch, kAnyValue},
    {"&H%", kMismatch, kAnyValue},
    {"&H 1", kAccepted, 0.0f, '1', 4},
    {"&O8", kAccepted, 0.0f, '8', 3},
    {"&HG", kAccepted, 0.0f, 'G', 3},
    {"&H1 %", kAccepted, 1.0f, '%', 5},
    // More than 32 bits: the digit that does not fit ends the number.
    {"&H123456789", kAccepted, kAnyValue},
    {"&H123456789&", kMismatch, kAnyValue},
    {"&H1234567890", kAccepted, kAnyValue, '0', 12},
    {"&O37777777777", kAccepted, -1.0f},
    {"&O40000000000", kAccepted, kAnyValue},
    {"&O40000000000&", kMismatch, kAnyValue},
};

std::string shown(const std::string& text) {
  std::string out;
  for (const char c : text)
    out += c == '\r'   ? std::string("\\r")
           : c == '\t' ? "\\t"
           : c == '\n' ? "\\n"
                       : std::string(1, c);
  return '"' + out + '"';
}

TEST(NumericScan, EveryFormOfTheSyntax) {
  for (const ScanCase& c : kCases) {
    SCOPED_TRACE(shown(c.text));
    const NumericScanResult result = scanNumericField(c.text, 0);
    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome == kAccepted && result.outcome == kAccepted && !std::isnan(c.value)) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(result.value), std::bit_cast<std::uint32_t>(c.value))
          << result.value << " instead of " << c.value;
    }
    if (c.outcome == kAccepted) {
      EXPECT_EQ(result.terminator, c.terminator);
      EXPECT_EQ(result.next, c.next == kWholeLine ? c.text.size() : c.next);
    }
  }
}

TEST(NumericScan, DroppedDigitsStillCountTowardsTheMagnitude) {
  const float truncated = scanNumericField("1234567890123456780000", 0).value;
  EXPECT_EQ(scanNumericField("1234567890123456789999", 0).value, truncated);
  EXPECT_EQ(scanNumericField("123456789012345678.9999E4", 0).value, truncated);
  EXPECT_NEAR(truncated, 1.2345678901234567e21, 1e15);
}

TEST(NumericScan, StartsAtTheGivenPosition) {
  const NumericScanResult result = scanNumericField("12, 34 ,", 3);
  EXPECT_EQ(result.outcome, kAccepted);
  EXPECT_EQ(result.value, 34.0f);
  EXPECT_EQ(result.terminator, ',');
  EXPECT_EQ(result.next, 8u);
  EXPECT_EQ(scanNumericField("12", 5).terminator, kEnd);
}

TEST(NumericScan, EveryByteIsSafeAndEndsTheNumberSomewhere) {
  // Long and odd lines: no byte value or length trips the scanner.
  std::string line;
  for (int i = 0; i < 255; ++i) line += static_cast<char>(i * 37 + 11);
  for (std::size_t start = 0; start <= line.size(); ++start) {
    const NumericScanResult result = scanNumericField(line, start);
    EXPECT_LE(result.next, line.size());
  }
  const std::string digits(255, '9');
  EXPECT_EQ(scanNumericField(digits, 0).outcome, kOverflow);
  EXPECT_EQ(scanNumericField("." + std::string(254, '0'), 0).value, 0.0f);
}

}  // namespace
}  // namespace tarvelo
