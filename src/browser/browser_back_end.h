// The program in a web page, in one of its two views. The console view: both standard streams
// are the page's screen and keyboard. The plain view: neither is, and the program writes and
// reads plain lines as on redirected standard streams, with the page as their reader and writer.
// There is no tty, no signal and no terminal mode to enter or give back: the break key arrives
// as a key from the start, and the last frame or line stays on the page when the run ends.
#pragma once

#include "browser/page_plain_text.h"
#include "browser/page_terminal.h"
#include "console/back_end.h"

namespace tarvelo {

class BrowserBackEnd final : public ConsoleBackEnd {
 public:
  explicit BrowserBackEnd(bool plainView) : plainView_(plainView) {}

  ConsoleStreams streams() const override {
    return {.stdinIsConsole = !plainView_, .stdoutIsConsole = !plainView_};
  }
  int screenColumns() const override { return PageTerminal::kSize.columns; }
  Display* display() override { return plainView_ ? nullptr : &terminal_; }
  KeySource& keyboard() override {
    if (plainView_) return plainText_;
    return terminal_;
  }
  OutputStream* standardOutput() override { return plainView_ ? &plainText_ : nullptr; }
  void enterProgramMode() override {}
  // The browser goes on meanwhile, so keys typed during the pause reach the page and are then
  // discarded, as the any-key wait asks.
  void pause(std::chrono::milliseconds duration) override;
  void restore() override {}

 private:
  bool plainView_;
  PageTerminal terminal_;
  PagePlainText plainText_;
};

}  // namespace tarvelo
