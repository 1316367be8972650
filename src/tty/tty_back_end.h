// The program on a Linux terminal: the one owner of the process's standard streams. It decides
// once which streams are the console, opens the Terminal (the owner of the tty) for the screen
// and the keyboard, and reads and writes the redirected streams.
#pragma once

#include <memory>
#include <optional>

#include "console/back_end.h"
#include "tty/redirected_streams.h"
#include "tty/terminal.h"

namespace tarvelo {

class TtyBackEnd final : public ConsoleBackEnd {
 public:
  // plainLines: no stream is the console, as on TERM=dumb.
  explicit TtyBackEnd(bool plainLines = false);
  ~TtyBackEnd() override;
  TtyBackEnd(const TtyBackEnd&) = delete;
  TtyBackEnd& operator=(const TtyBackEnd&) = delete;

  ConsoleStreams streams() const override { return streams_; }
  int screenColumns() const override;
  Display* display() override;
  KeySource& keyboard() override;
  OutputStream* standardOutput() override;
  void enterProgramMode() override;
  void pause(std::chrono::milliseconds duration) override;
  void restore() override;

  // The errno of the redirected standard output's failed write, if one failed.
  std::optional<int> standardOutputFailure() const { return standardOutput_.failure(); }

 private:
  ConsoleStreams streams_;
  std::unique_ptr<Terminal> terminal_;
  DescriptorOutput standardOutput_;
  RedirectedInput redirectedInput_;
};

// Before anything else of the process: a closed pipe becomes a device error to report rather
// than a silent death, and closed standard streams are held so the terminal cannot take their
// numbers.
void prepareStandardStreams();

}  // namespace tarvelo
