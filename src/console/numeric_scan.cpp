#include "console/numeric_scan.h"

namespace tarvelo {

// Sets next to the end of the text, or to start if that lies beyond it.
NumericScanResult scanNumericField(std::string_view text, std::size_t start) {
  NumericScanResult result;
  result.next = text.size() > start ? text.size() : start;
  return result;
}

}  // namespace tarvelo
