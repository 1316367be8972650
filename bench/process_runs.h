// Running a program with redirected standard streams: its status and resources, and its
// instruction count under callgrind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvelo::bench {

struct ProcessRun {
  int status = -1;
  long maxResidentKiB = 0;  // only from runRedirectedMeasuringMemory
};

// Standard input from `input`, standard output to `output`, standard error to /dev/null.
ProcessRun runRedirected(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& output = "/dev/null");

// The same with output to /dev/null, traced to take the peak resident size of the program at its
// exit. getrusage cannot give it: a child's high-water mark starts from its parent's at the fork.
ProcessRun runRedirectedMeasuringMemory(const std::vector<std::string>& argv,
                                        const std::string& input);

// VmHWM of a running process, in KiB.
long peakResidentKiB(pid_t pid);

// Instructions executed by the whole process (dynamic loader included), from callgrind.
std::optional<long long> countInstructions(const std::vector<std::string>& argv,
                                           const std::string& input);

std::string readFile(const std::string& path);

}  // namespace tarvelo::bench
