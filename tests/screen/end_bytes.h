// What a terminal must be able to take from the bytes a run ends with: every OSC in the form
// ESC ] number ; text BEL (some terminals print the backslash of ST or lose the bytes after it,
// and some read on past BEL until ST where no ';' follows the number), and after the restore
// bytes nothing but line feeds, carriage returns and moves of the cursor to a row's column 1.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo::screen_test {

// The faults found, one a line; empty when there is none. `restore` is what the program writes
// on every way out (the restore bytes, the cursor colour given back where it was taken).
std::string endBytesFaults(std::string_view output, std::string_view restore);

}  // namespace tarvelo::screen_test
