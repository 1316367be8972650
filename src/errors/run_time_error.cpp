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

// A numbered run-time error's key: the table keeps them under 0x1000 plus the number, apart from
// the messages (message::), whose numbers are their keys.
constexpr RunTimeError numberedKey(RunTimeError number) {
  return static_cast<RunTimeError>(0x1000 + number);
}
// The text of every number without an entry of its own.
constexpr RunTimeError kUnprintableKey = numberedKey(0xFF);

// Sorted by key for the binary search below.
constexpr std::array kMessageTable = {
    MessageEntry{numberedKey(error::IllegalFunctionCall), "Illegal function call"},
    MessageEntry{numberedKey(error::Overflow), "Overflow"},
    MessageEntry{numberedKey(error::OutOfMemory), "Out of memory"},
    MessageEntry{numberedKey(error::TypeMismatch), "Type mismatch"},
    MessageEntry{numberedKey(error::DeviceTimeout), "Device timeout"},
    MessageEntry{numberedKey(error::DeviceFault), "Device fault"},
    MessageEntry{numberedKey(error::DeviceIoError), "Device I/O error"},
    MessageEntry{numberedKey(error::InputPastEndOfFile), "Input past end of file"},
    MessageEntry{numberedKey(error::DeviceUnavailable), "Device unavailable"},
    MessageEntry{numberedKey(error::PermissionDenied), "Permission denied"},
    MessageEntry{numberedKey(error::DiskNotReady), "Disk not ready"},
    MessageEntry{numberedKey(error::DiskMediaError), "Disk-media error"},
    MessageEntry{kUnprintableKey, "Unprintable error"},
    MessageEntry{message::RedoFromStart, "Redo from start"},
    MessageEntry{message::HitAnyKey, "Hit any key to return to system"},
    MessageEntry{message::In, " in "},
    MessageEntry{message::Module, "module "},
    MessageEntry{message::AtAddress, " at address "},
    MessageEntry{message::Break, "*Break*"},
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
  const RunTimeError key = (number >> 8) == 0 ? numberedKey(number) : number;
  if (const MessageEntry* entry = findEntry(key)) return entry->text;
  return findEntry(kUnprintableKey)->text;
}

// The number travels as given, without the 0x1000 that messageText adds, so a trap can compare it
// with the error constants.
void raiseRunTimeError(RunTimeError number) { throw RaisedRunTimeError{number}; }

}  // namespace tarvelo
