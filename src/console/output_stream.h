// Redirected standard output: a byte sink whose write failures become device errors.
#pragma once

#include <string_view>

#include "screen/text_attribute.h"

namespace tarvelo {

class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
  // The colours of the text written from here on. A byte stream has no place for them; a reader
  // that can show emphasis (the web page's plain view) marks coloured and blinking lines.
  virtual void attributeChanged(TextAttribute) {}
};

}  // namespace tarvelo
