#include "numeric/numeric_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "numeric/extended_real.h"
#include "numeric/power_of_ten.h"

namespace tarvelo {
namespace {

constexpr int kSignificantDigits = 18;  // the digits that make up M
constexpr std::int64_t kExponentLimit = 32767;
// Beyond these decimal exponents of M the value is certainly too large, or certainly zero.
constexpr std::int64_t kLargestScaledExponent = 314;
constexpr std::int64_t kSmallestScaledExponent = -346;
// 2^1024 - 2^971, the largest finite double: the conversion to double must stay below it.
constexpr ExtendedReal kLargestDouble = ExtendedReal::fromBits(0x43FE, 0xFFFFFFFFFFFFF800);
// 2^128 - 2^103: from here on a double would round to 2^128 in single precision.
constexpr double kSingleOverflowThreshold = 0x1.ffffffp127;
constexpr std::uint64_t kIntegerCap = std::uint64_t{1} << 32;  // integer readings saturate here

// 10^0 .. 10^18, for padding M to 18 digits.
constexpr auto kPowersOfTen = [] {
  std::array<std::uint64_t, kSignificantDigits + 1> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isBlank(int c) { return c <= ' ' && (c == ' ' || c == '\t' || c == '\n'); }
// Inside a decimal number a carriage return is skipped as well.
bool isDecimalBlank(int c) { return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r'); }

// A position in the field's text. current() gives the next byte and peek() its capital, or
// kEndOfText at the end.
class Reader {
 public:
  Reader(std::string_view text, std::size_t position)
      : text_(text), position_(std::min(position, text.size())) {}

  int current() const {
    return position_ < text_.size() ? static_cast<unsigned char>(text_[position_]) : kEndOfText;
  }
  int peek() const {
    const int c = current();
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
  }
  void take() { ++position_; }
  void skipBlanks() {
    while (isBlank(current())) take();
  }
  void skipDecimalBlanks() {
    while (isDecimalBlank(current())) take();
  }
  std::size_t position() const { return position_; }

 private:
  std::string_view text_;
  std::size_t position_;
};

int digitValue(int c, unsigned radix) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < static_cast<int>(radix) ? value : -1;
}

// What the type suffixes need to know about a number, and its value in double precision.
struct ScannedNumber {
  double value = 0.0;
  bool overflowPending = false;
  bool is16BitInteger = false;
  bool is32BitInteger = false;
};

void classifyInteger(ScannedNumber& number, bool negative, std::uint64_t magnitude) {
  const std::uint64_t limit32 = negative ? 0x80000000ULL : 0x7FFFFFFFULL;
  const std::uint64_t limit16 = negative ? 0x8000ULL : 0x7FFFULL;
  number.is32BitInteger = magnitude <= limit32;
  number.is16BitInteger = magnitude <= limit16;
}

// The decimal form: sign, mantissa, exponent, with blanks skipped anywhere inside.
struct DecimalForm {
  bool negative = false;
  std::uint64_t m = 0;        // first 18 significant digits, padded to 18 digits
  int significantDigits = 0;  // counted up to 19; beyond 18 only that they exist matters
  std::int64_t p = 0;         // digits before the point minus leading zeros
  std::int64_t x = 0;         // explicit exponent, magnitude saturated
  bool pointSeen = false;
  bool exponentLetterSeen = false;
  bool digitSeen = false;
  std::uint64_t integerMagnitude = 0;  // all digits, saturated at kIntegerCap
};

void readMantissa(Reader& reader, DecimalForm& form) {
  // Worked on in local copies: stores through references would make every character load
  // reload them, since characters may alias anything.
  Reader r = reader;
  DecimalForm f = form;
  // Leading zeros: one before the point is counted and subtracted again, so only those after the
  // point move P. They add nothing to M or to the integer reading.
  for (;; r.take()) {
    const int c = r.current();
    if (c == '0') {
      f.digitSeen = true;
      if (f.pointSeen) --f.p;
    } else if (c == '.' && !f.pointSeen) {
      f.pointSeen = true;
    } else if (!isDecimalBlank(c)) {
      break;
    }
  }
  // From the first significant digit on (or whatever ends the mantissa).
  for (;; r.take()) {
    const int c = r.current();
    if (isDecimalBlank(c)) continue;
    if (isDigit(c)) {
      const auto digit = static_cast<unsigned>(c - '0');
      f.digitSeen = true;
      if (!f.pointSeen) ++f.p;
      if (f.significantDigits < kSignificantDigits) {
        f.m = f.m * 10 + digit;
        ++f.significantDigits;
      } else {
        f.significantDigits = kSignificantDigits + 1;  // dropped, not rounded
      }
      if (f.integerMagnitude < kIntegerCap)
        f.integerMagnitude = std::min(f.integerMagnitude * 10 + digit, kIntegerCap);
    } else if (c == '.' && !f.pointSeen) {
      f.pointSeen = true;
    } else {
      if (c == '.' && !f.digitSeen) {
        r.take();  // a second point before any digit belongs to the mantissa and ends it
        r.skipDecimalBlanks();
      }
      break;
    }
  }
  reader = r;
  form = f;
}

void readExponent(Reader& reader, DecimalForm& form) {
  if (reader.peek() != 'E' && reader.peek() != 'D') return;
  form.exponentLetterSeen = true;
  reader.take();
  reader.skipDecimalBlanks();
  bool negative = false;
  if (reader.peek() == '+' || reader.peek() == '-') {
    negative = reader.peek() == '-';
    reader.take();
    reader.skipDecimalBlanks();
  }
  std::int64_t magnitude = 0;
  while (isDigit(reader.current())) {
    magnitude = std::min(magnitude * 10 + (reader.current() - '0'), kExponentLimit);
    reader.take();
    reader.skipDecimalBlanks();
  }
  form.x = negative ? -magnitude : magnitude;
}

// sign * M * 10^E in extended precision, then rounded to double precision.
void computeDecimalValue(const DecimalForm& form, ScannedNumber& number) {
  if (form.significantDigits == 0) return;  // +0, whatever sign and exponent
  const std::int64_t e = form.x + form.p - kSignificantDigits;
  if (e > kLargestScaledExponent) {
    number.overflowPending = true;
    return;
  }
  if (e < kSmallestScaledExponent) {
    number.value = form.negative ? -0.0 : 0.0;
    return;
  }
  const int padding = kSignificantDigits - std::min(form.significantDigits, kSignificantDigits);
  const ExtendedReal m =
      ExtendedReal::fromUint64(form.m * kPowersOfTen[static_cast<std::size_t>(padding)]);
  const ExtendedReal magnitude = scaleByPowerOfTen(m, static_cast<int>(e));
  if (magnitude >= kLargestDouble) {
    number.overflowPending = true;
    return;
  }
  const double value = magnitude.toDouble();
  number.value = form.negative ? -value : value;
}

ScannedNumber scanDecimal(Reader& reader) {
  DecimalForm form;
  reader.skipDecimalBlanks();
  if (reader.peek() == '+' || reader.peek() == '-') {
    form.negative = reader.peek() == '-';
    reader.take();
    reader.skipDecimalBlanks();
  }
  readMantissa(reader, form);
  readExponent(reader, form);

  ScannedNumber number;
  if (form.digitSeen && !form.pointSeen && !form.exponentLetterSeen)
    classifyInteger(number, form.negative, form.integerMagnitude);
  computeDecimalValue(form, number);
  return number;
}

// "&H" hexadecimal, "&O" or a bare "&" octal; no blanks inside.
ScannedNumber scanRadix(Reader& reader) {
  reader.take();  // '&'
  unsigned radix = 8;
  if (reader.peek() == 'H' || reader.peek() == 'O') {
    radix = reader.peek() == 'H' ? 16 : 8;
    reader.take();
  }
  bool negative = false;
  if (reader.peek() == '+' || reader.peek() == '-') {
    negative = reader.peek() == '-';
    reader.take();
  }
  std::uint32_t magnitude = 0;
  bool digitSeen = false;
  bool tooWide = false;
  for (int digit = digitValue(reader.peek(), radix); digit >= 0;
       digit = digitValue(reader.peek(), radix)) {
    reader.take();
    digitSeen = true;
    const auto d = static_cast<std::uint32_t>(digit);
    if (magnitude > (std::numeric_limits<std::uint32_t>::max() - d) / radix) {
      tooWide = true;  // the digit that does not fit ends the number
      break;
    }
    magnitude = magnitude * radix + d;
  }

  const std::uint32_t bits = negative ? 0u - magnitude : magnitude;
  std::int64_t value = static_cast<std::int32_t>(bits);
  if ((bits >> 16) == 0 && reader.peek() != '&')
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(bits));

  ScannedNumber number;
  number.value = static_cast<double>(value);
  if (digitSeen && !tooWide) {
    classifyInteger(number, negative, magnitude);
    number.is16BitInteger = number.is32BitInteger && value >= -32768 && value <= 32767;
  }
  return number;
}

}  // namespace

NumericScanResult scanNumericField(std::string_view text, std::size_t start) {
  Reader reader(text, start);
  reader.skipBlanks();
  const ScannedNumber number = reader.peek() == '&' ? scanRadix(reader) : scanDecimal(reader);

  NumericScanResult result;
  switch (reader.peek()) {
    case '!':
    case '#': reader.take(); break;
    case '%':
      reader.take();
      if (!number.is16BitInteger) result.outcome = ScanOutcome::TypeMismatch;
      break;
    case '&':
      reader.take();
      if (!number.is32BitInteger) result.outcome = ScanOutcome::TypeMismatch;
      break;
    default: break;
  }

  if (result.outcome == ScanOutcome::Accepted) {
    const double magnitude = number.value < 0 ? -number.value : number.value;
    if (number.overflowPending || magnitude >= kSingleOverflowThreshold)
      result.outcome = ScanOutcome::Overflow;
    else
      result.value = static_cast<float>(number.value);
  }

  reader.skipBlanks();
  result.terminator = reader.peek();
  if (result.terminator != kEndOfText) reader.take();
  result.next = reader.position();
  return result;
}

}  // namespace tarvelo
