// The program in a web page. Both standard streams are the page's screen and keyboard; there is
// no tty, no signal, no redirected stream and no terminal mode to enter or give back: the break
// key arrives as a key from the start, and the last frame stays on the page when the run ends.
#pragma once

#include "browser/page_terminal.h"
#include "console/back_end.h"

namespace tarvelo {

class BrowserBackEnd final : public ConsoleBackEnd {
 public:
  ConsoleStreams streams() const override {
    return {.stdinIsConsole = true, .stdoutIsConsole = true};
  }
  int screenColumns() const override { return PageTerminal::kSize.columns; }
  Display* display() override { return &terminal_; }
  KeySource& keyboard() override { return terminal_; }
  OutputStream* standardOutput() override { return nullptr; }
  void enterProgramMode() override {}
  // The browser goes on meanwhile, so keys typed during the pause reach the page and are then
  // discarded, as the any-key wait asks.
  void pause(std::chrono::milliseconds duration) override;
  void restore() override {}

 private:
  PageTerminal terminal_;
};

}  // namespace tarvelo
