// Pipes and descriptors for tests: a pipe holding bytes, the write and read loops.
#pragma once

#include <string>
#include <string_view>

namespace tarvelo::testing {

// A pipe already holding the bytes, its writing end closed: reading ends after them.
class InputPipe {
 public:
  explicit InputPipe(const std::string& bytes);
  ~InputPipe();
  InputPipe(const InputPipe&) = delete;
  InputPipe& operator=(const InputPipe&) = delete;
  int fd() const { return readEnd_; }

 private:
  int readEnd_ = -1;
};

// Writes all the bytes, retrying after signals; false when a write fails.
bool writeAll(int fd, std::string_view bytes);

// Reads until the end of the file (or an error), appending to `into`.
void readAll(int fd, std::string& into);

}  // namespace tarvelo::testing
