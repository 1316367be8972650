/*
 * Raises failures as numbered exceptions and turns numbers into text. messageText maps the number
 * to a table key, finds it by binary search and falls back to a fixed entry, so there is a text
 * for any number.
 */
#include "errors/run_time_error.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvelo {
namespace {

// The texts are string literals, so the views handed out stay valid for the whole run.
struct MessageEntry {
  RunTimeError number;
  std::string_view text;
};

// Sorted by number for the binary search below.
constexpr std::array kMessageTable = {
    MessageEntry{0x1005, "Illegal function call"},
    MessageEntry{0x1006, "Overflow"},
    MessageEntry{0x1007, "Out of memory"},
    MessageEntry{0x100D, "Type mismatch"},
    MessageEntry{0x1018, "Device timeout"},
    MessageEntry{0x1019, "Device fault"},
    MessageEntry{0x1039, "Device I/O error"},
    MessageEntry{0x103E, "Input past end of file"},
    MessageEntry{0x1044, "Device unavailable"},
    MessageEntry{0x1046, "Permission denied"},
    MessageEntry{0x1047, "Disk not ready"},
    MessageEntry{0x1048, "Disk-media error"},
    MessageEntry{0x10FF, "Unprintable error"},
    MessageEntry{0x8000, "Redo from start"},
    MessageEntry{0x8007, "Hit any key to return to system"},
    MessageEntry{0x8008, " in "},
    MessageEntry{0x800B, "module "},
    MessageEntry{0x800C, " at address "},
    MessageEntry{0x800D, "*Break*"},
};

// The classic algorithms: the web page's C++ library (libc++ 13) has no std::ranges ones.
constexpr bool numberBefore(const MessageEntry& entry, RunTimeError number) {
  return entry.number < number;
}
// Stops the build when an entry is out of order, because the binary search could then miss
// entries. Equal numbers would pass, and the search would find the first of them.
static_assert(std::is_sorted(kMessageTable.begin(), kMessageTable.end(),
                             [](const MessageEntry& a, const MessageEntry& b) {
                               return a.number < b.number;
                             }));

const MessageEntry* findEntry(RunTimeError number) {
  auto found = std::lower_bound(kMessageTable.begin(), kMessageTable.end(), number, numberBefore);
  // The search gives the first entry not below the number, which may be a later one or the end.
  // 0x1008 lands on 0x100D, so the result is null.
  return found != kMessageTable.end() && found->number == number ? &*found : nullptr;
}

}  // namespace

std::string_view messageText(RunTimeError number) {
  // 5 becomes 0x1005, "Illegal function call", while 0x800D has a high byte and is looked up
  // unchanged.
  const RunTimeError key = (number >> 8) == 0 ? static_cast<RunTimeError>(0x1000 + number) : number;
  if (const MessageEntry* entry = findEntry(key)) return entry->text;
  // Dereferenced without a test, so entry 0x10FF must stay in the table.
  return findEntry(0x10FF)->text;
}

// The number travels as given, without the 0x1000 that messageText adds, so a trap can compare it
// with the error constants.
void raiseRunTimeError(RunTimeError number) { throw RaisedRunTimeError{number}; }

}  // namespace tarvelo
