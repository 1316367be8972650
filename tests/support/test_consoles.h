// Real consoles over an in-memory screen with fakes for keys, output and display, and readers
// of what the screen model shows.
#pragma once

#include <string>

#include "console/console.h"
#include "screen/text_screen.h"
#include "support/fakes.h"
#include "support/pipes.h"
#include "tty/redirected_streams.h"

namespace tarvelo::testing {

// A console over an in-memory 80 x 25 screen. The display is attached only when standard output
// is the console, as with a real terminal.
struct TestConsole {
  explicit TestConsole(ConsoleStreams streams = {true, true}, int width = 80)
      : screen(width, 25),
        console(screen, streams, &output, keys, streams.stdoutIsConsole ? &display : nullptr) {}

  // Bells wherever they went: the display, or standard output as byte 7.
  int bells() const {
    int count = display.bells();
    for (char c : output.bytes()) count += c == '\a' ? 1 : 0;
    return count;
  }

  TextScreen screen;
  ScriptedKeys keys;
  RecordingOutput output;
  RecordingDisplay display;
  Console console;
};

// The characters of columns first..last of a row, as codes.
inline std::string rowText(const TextScreen& screen, int row, int first = 1, int last = -1) {
  if (last < 0) last = screen.width();
  std::string text;
  for (int column = first; column <= last; ++column)
    text.push_back(static_cast<char>(screen.cell(row, column).code));
  return text;
}

// A row's characters with trailing blanks removed.
inline std::string rowTrimmed(const TextScreen& screen, int row) {
  std::string text = rowText(screen, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A console whose keys are the bytes of a redirected standard input.
struct RedirectedConsole {
  RedirectedConsole(const std::string& bytes, bool stdoutIsConsole, bool typedLinesEchoed = false)
      : pipe(bytes),
        input(pipe.fd()),
        console(screen, {false, stdoutIsConsole, typedLinesEchoed}, &output, input,
                stdoutIsConsole ? &display : nullptr) {}
  InputPipe pipe;
  RedirectedInput input;
  TextScreen screen;
  RecordingOutput output;
  RecordingDisplay display;
  Console console;
};

}  // namespace tarvelo::testing
