#include "console/console.h"

namespace tarvelo {

Console::Console(TextScreen& screen, ConsoleStreams streams, OutputStream* standardOutput,
                 KeySource& keyboard, Display* display)
    : screen_(screen),
      streams_(streams),
      standardOutput_(standardOutput),
      keyboard_(keyboard),
      display_(display) {}

void Console::setColor(int foreground, int background) {
  touch();
  screen_.setColor(foreground, background);
}

void Console::locate(int row, int column) {
  touch();
  screen_.locate(row, column);
}

void Console::clearScreen() {
  touch();
  screen_.clearScreen();
}

void Console::printLine(std::string_view text) {
  touch();
  if (streams_.stdoutIsConsole) {
    screen_.printLine(text);
    return;
  }
  if (lineEndBeforeText(outputColumn_, screen_.width(), text.size())) newLine();
  writeText(text);
  newLine();
}

void Console::writeText(std::string_view text) {
  touch();
  if (streams_.stdoutIsConsole) {
    screen_.writeText(text);
    return;
  }
  standardOutput_->write(text);
  outputColumn_ += static_cast<int>(text.size());
}

void Console::newLine() {
  touch();
  if (streams_.stdoutIsConsole) {
    screen_.newLine();
    return;
  }
  standardOutput_->write("\r\n");
  outputColumn_ = 1;
}

void Console::endTypedLine(std::string_view line) {
  touch();
  if (streams_.stdoutIsConsole) {
    screen_.newLine();
    return;
  }
  if (streams_.typedLinesEchoed) {
    outputColumn_ = 1;
  } else {
    writeText(line);
    newLine();
  }
  if (streams_.stdinIsConsole) screen_.newLine();
}

void Console::putChar(std::uint8_t code) {
  touch();
  screen_.putChar(code);
}

void Console::setCursor(int row, int column) { screen_.setCursor(row, column); }

void Console::toggleFunctionKeyLine() {
  touch();
  screen_.toggleFunctionKeyLine();
}

void Console::showCursor(CursorShape shape) {
  cursor_ = CursorView{true, shape};
  if (display_ != nullptr) display_->present(screen_, cursor_);
  flushOutput();
}

void Console::hideCursor() { cursor_.visible = false; }

void Console::ringBell() {
  if (streams_.stdoutIsConsole) {
    if (display_ != nullptr) display_->bell();
  } else {
    standardOutput_->write("\a");
  }
}

void Console::present() {
  cursor_.visible = false;
  if (display_ != nullptr) display_->present(screen_, cursor_);
  flushOutput();
}

void Console::writeSystemText(std::string_view text) {
  if (!streams_.stdoutIsConsole) {
    standardOutput_->write(text);
    return;
  }
  for (char c : text) screen_.putCharKeepingAttribute(static_cast<std::uint8_t>(c));
}

void Console::systemLineBreak() {
  if (!streams_.stdoutIsConsole) {
    standardOutput_->write("\r\n");
    return;
  }
  screen_.newLine();
}

void Console::closeScreen() {
  if (used_) screen_.resetForClose();
  cursor_.visible = false;
  present();
}

void Console::flushOutput() {
  if (!streams_.stdoutIsConsole) standardOutput_->flush();
}

}  // namespace tarvelo
