// Redirected standard output: a byte sink whose write failures become device errors.
#pragma once

#include <string_view>

namespace tarvelo {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
};

}  // namespace tarvelo
