// Where the console's text goes: printed lines, prompts, messages, the typed line once it is
// ended, the lifecycle's own text and the bell. The console picks one route when it is made:
// the screen model when standard output is the console, else that output as bytes.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/display.h"
#include "console/output_stream.h"
#include "screen/text_screen.h"

namespace tarvelo {

class TextRoute {
 public:
  virtual ~TextRoute() = default;
  virtual void printLine(std::string_view text) = 0;
  virtual void writeText(std::string_view text) = 0;
  virtual void newLine() = 0;
  // The line the user typed has been edited: end it, and write it where nothing has shown it.
  virtual void endTypedLine(std::string_view line) = 0;
  // Plain text that leaves the colours of the cells it lands on alone.
  virtual void writeSystemText(std::string_view text) = 0;
  virtual void systemLineBreak() = 0;
  virtual void bell() = 0;
  virtual void flush() = 0;
  // The colours set for the text to come (the model holds them already).
  virtual void attributeChanged(TextAttribute) {}
};

// Text into the model at the cursor; the bell with the next frame.
class ScreenRoute final : public TextRoute {
 public:
  ScreenRoute(TextScreen& screen, Display* display) : screen_(screen), display_(display) {}
  void printLine(std::string_view text) override { screen_.printLine(text); }
  void writeText(std::string_view text) override { screen_.writeText(text); }
  void newLine() override { screen_.newLine(); }
  void endTypedLine(std::string_view) override { screen_.newLine(); }
  void writeSystemText(std::string_view text) override;
  void systemLineBreak() override { screen_.newLine(); }
  void bell() override;
  void flush() override {}

 private:
  TextScreen& screen_;
  Display* display_;
};

// Bytes to redirected standard output, line ends CR LF, counted in columns for the fit rule
// against the screen's width; nothing wraps. A line typed on the screen gets its line end there
// too, so the next echo starts below it.
class StreamRoute final : public TextRoute {
 public:
  // typedLinesEchoed: the terminal has shown each typed line and its line end on the output.
  // screenEcho: the screen the typed lines were echoed on, or null.
  StreamRoute(OutputStream& output, int width, bool typedLinesEchoed, TextScreen* screenEcho)
      : output_(output),
        width_(width),
        typedLinesEchoed_(typedLinesEchoed),
        screenEcho_(screenEcho) {}
  void printLine(std::string_view text) override;
  void writeText(std::string_view text) override;
  void newLine() override;
  void endTypedLine(std::string_view line) override;
  void writeSystemText(std::string_view text) override { writeText(text); }
  void systemLineBreak() override { newLine(); }
  void bell() override { output_.write("\a"); }
  void flush() override { output_.flush(); }
  void attributeChanged(TextAttribute attribute) override { output_.attributeChanged(attribute); }

 private:
  OutputStream& output_;
  int width_;
  bool typedLinesEchoed_;
  TextScreen* screenEcho_;
  int column_ = 1;
};

}  // namespace tarvelo
