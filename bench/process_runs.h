// Running a program with redirected standard streams: its status and resources, and its
// instruction count under callgrind.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvelo::bench {

struct ProcessRun {
  int status = -1;
  long maxResidentKiB = 0;
};

// Standard input from `input`, standard output to `output`, standard error to /dev/null.
ProcessRun runRedirected(const std::vector<std::string>& argv, const std::string& input,
                         const std::string& output = "/dev/null");

// Instructions executed by the whole process (dynamic loader included), from callgrind.
std::optional<long long> countInstructions(const std::vector<std::string>& argv,
                                           const std::string& input);

std::string readFile(const std::string& path);

}  // namespace tarvelo::bench
