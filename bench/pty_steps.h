// A whole session in an 80x25 pseudo-terminal (support/pty_session.h, libvterm answering the
// terminal's queries), measured burst by burst: each burst of keys is typed once the previous
// output has settled, and its bytes and write calls (from /proc/<pid>/io) are counted.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvelo::bench {

struct PtyStep {
  std::size_t bytes = 0;
  std::size_t writes = 0;  // write system calls while the step ran (0 when unknown)
  bool writesKnown = false;
};

struct PtyRun {
  bool started = false;
  int status = -1;               // exit status, or 128 + signal
  std::string output;            // every byte written to the terminal
  PtyStep start;                 // up to the first key
  std::vector<PtyStep> steps;    // one per burst; the last one includes the exit
  long maxResidentKiB = 0;       // VmHWM of the program while it waits for its last key
  std::vector<std::string> screenRows;  // the final screen as libvterm shows it
};

struct PtyOptions {
  std::vector<std::string> argv;
  std::vector<std::string> environment;  // NAME=value, added to the session's clean base
  int rows = 25;
  int columns = 80;
  int settleMilliseconds = 60;  // output quiet for this long: the program waits for a key
};

PtyRun runInPty(const PtyOptions& options, const std::vector<std::string>& bursts);

}  // namespace tarvelo::bench
