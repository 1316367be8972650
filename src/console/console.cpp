#include "console/console.h"

#include "console/text_route.h"

namespace tarvelo {
namespace {

std::unique_ptr<TextRoute> routeFor(TextScreen& screen, ConsoleStreams streams,
                                    OutputStream* standardOutput, Display* display) {
  if (streams.stdoutIsConsole) return std::make_unique<ScreenRoute>(screen, display);
  return std::make_unique<StreamRoute>(*standardOutput, screen.width(), streams.typedLinesEchoed,
                                       streams.stdinIsConsole ? &screen : nullptr);
}

}  // namespace

Console::Console(TextScreen& screen, ConsoleStreams streams, OutputStream* standardOutput,
                 KeySource& keyboard, Display* display)
    : screen_(screen),
      keyboard_(keyboard),
      display_(display),
      route_(routeFor(screen, streams, standardOutput, display)),
      echo_(streams.stdinIsConsole || streams.stdoutIsConsole) {}

Console::~Console() = default;

void Console::setColor(int foreground, int background) {
  screen_.setColor(foreground, background);
  route_->attributeChanged(screen_.currentAttribute());
}
void Console::locate(int row, int column) { screen_.locate(row, column); }
void Console::clearScreen() {
  screen_.clearScreen();
  systemLines_.clear();
}
void Console::printLine(std::string_view text) { route_->printLine(text); }
void Console::writeText(std::string_view text) { route_->writeText(text); }
void Console::newLine() { route_->newLine(); }
void Console::endTypedLine(std::string_view line) { route_->endTypedLine(line); }

void Console::toggleFunctionKeyLine() { screen_.toggleFunctionKeyLine(); }

void Console::showCursor(CursorShape shape) {
  cursor_ = CursorView{true, shape};
  if (display_ != nullptr) display_->present(screen_, cursor_);
  flushOutput();
}

void Console::ringBell() { route_->bell(); }

void Console::present() {
  cursor_.visible = false;
  if (display_ != nullptr) display_->present(screen_, cursor_);
  flushOutput();
}

void Console::presentEnd() {
  if (display_ != nullptr) display_->showEndLines(systemLines_);
  present();
}

void Console::writeSystemText(std::string_view text) {
  route_->writeSystemText(text);
  if (systemLines_.empty()) systemLines_.emplace_back();
  systemLines_.back().append(text);
}

void Console::systemLineBreak() {
  route_->systemLineBreak();
  if (systemLines_.empty()) systemLines_.emplace_back();
  systemLines_.emplace_back();
}

// A screen no operation touched is in the start state already, so resetting it changes nothing.
void Console::closeScreen() {
  screen_.resetForClose();
  present();
}

void Console::flushOutput() { route_->flush(); }

}  // namespace tarvelo
