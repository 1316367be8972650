// The console: the screen model, where its text goes, and the keyboard, behind the operations the
// script, the line input, the line editor and the lifecycle call.
//
// With standard output redirected, printed text, prompts and messages go to that output as bytes
// (line ends CR LF) while colours, locate and clear still act on the model. With a terminal, the
// model is drawn on it whenever the program is about to wait.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "console/key_source.h"
#include "console/output_stream.h"
#include "screen/text_screen.h"

namespace tarvelo {

struct ConsoleStreams {
  bool stdinIsConsole = false;
  bool stdoutIsConsole = false;
  // Standard input is a terminal in its own line mode, which echoes each typed line and its line
  // end where standard output shows them: the program must not write the line a second time.
  bool typedLinesEchoed = false;
};

class TextRoute;

class Console {
 public:
  // display may be null (no terminal: the screen lives in memory only); standardOutput may be
  // null when standard output is the console, which then takes no text of its own.
  Console(TextScreen& screen, ConsoleStreams streams, OutputStream* standardOutput,
          KeySource& keyboard, Display* display);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const TextScreen& screen() const { return screen_; }
  KeySource& keyboard() { return keyboard_; }

  void setColor(int foreground, int background);
  void setColor(CgaColor foreground, CgaColor background) {
    setColor(colorNumber(foreground), colorNumber(background));
  }
  void locate(int row, int column);
  void clearScreen();
  void printLine(std::string_view text);
  void writeText(std::string_view text);
  void newLine();
  // Ends the line the user typed: a line end on the screen; on redirected output the line as
  // read and its line end, unless the terminal has shown both already.
  void endTypedLine(std::string_view line);

  // The line editor's echo: on the screen model, or nowhere when neither standard stream is the
  // console.
  void putChar(std::uint8_t code) {
    if (echo_) screen_.putChar(code);
  }
  void setCursor(int row, int column) {
    if (echo_) screen_.setCursor(row, column);
  }

  void toggleFunctionKeyLine();
  // Showing the cursor is the moment the user looks: the frame is drawn.
  void showCursor(CursorShape shape);
  void ringBell();
  // Draws the model as it stands, cursor hidden.
  void present();
  // The frame of the wait for the last key: as present(), with the lifecycle's lines written since
  // the screen was last cleared given to a display that cannot show the frame.
  void presentEnd();

  // The lifecycle's own plain text ("*Break*", reports, the any-key prompt): to standard output
  // when redirected, else into the model at the cursor, each cell keeping its attribute.
  void writeSystemText(std::string_view text);
  void systemLineBreak();

  // The end step: back to the start colours, key line off, last frame drawn.
  void closeScreen();
  // Hands buffered redirected output to the system.
  void flushOutput();

 private:
  TextScreen& screen_;
  KeySource& keyboard_;
  Display* display_;
  std::unique_ptr<TextRoute> route_;
  bool echo_;
  CursorView cursor_{};
  std::vector<std::string> systemLines_;  // since the last clearScreen
};

}  // namespace tarvelo
