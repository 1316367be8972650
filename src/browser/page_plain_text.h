// The web page's plain view: the program's plain text route, as on a redirected standard output,
// with the page as its reader and writer. Text goes to the page as written, with the colours of
// each stretch of it and the kind of each line asked for, so the page can mark the coloured
// lines and offer the fitting answer buttons; the answers come back as plain lines of bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "browser/page_key_source.h"
#include "console/output_stream.h"
#include "console/plain_line_keys.h"

namespace tarvelo {

class PagePlainText final : public OutputStream, public PageKeySource {
 public:
  void write(std::string_view bytes) override;
  void flush() override {}
  void attributeChanged(TextAttribute attribute) override;

  // A person is there to wait for: a key is waiting only when the page has sent it.
  bool keyWaiting() override;
  // Suspends the run until the page sends an answer.
  Key readKey() override;
  void discardWaitingKeys() override;
  void lineWanted(LineKind kind) override;

 private:
  // Moves what the page holds of sent bytes here; false when it held none.
  bool takeSentBytes();

  char buffer_[256];
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  PlainLineKeys keys_;
};

}  // namespace tarvelo
