// Standard output and standard input when they are not the console: plain byte streams.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/key_source.h"
#include "console/plain_line_keys.h"
#include "console/output_stream.h"

namespace tarvelo {

// Buffered writes to a file descriptor; a failed write raises the matching device error. After a
// failure nothing more is attempted, so the fatal report cannot fail twice.
class DescriptorOutput final : public OutputStream {
 public:
  explicit DescriptorOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;
  void flush() override;
  // The errno of the write that failed: the device error's number cannot tell a full disk from
  // a closed pipe, and the person should be told which.
  std::optional<int> failure() const { return failure_; }

 private:
  int fd_;
  std::string buffer_;
  std::optional<int> failure_;
};

// Bytes of a redirected standard input as keys, by the rule of plain lines (PlainLineKeys).
class RedirectedInput final : public KeySource {
 public:
  explicit RedirectedInput(int fd) : fd_(fd) {}
  bool keyWaiting() override;
  Key readKey() override;
  void discardWaitingKeys() override {}

 private:
  bool fill();

  int fd_;
  char buffer_[4096];
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  PlainLineKeys keys_;
};

}  // namespace tarvelo
