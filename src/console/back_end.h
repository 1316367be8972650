// What the program runs on: a terminal with its standard streams, or a web page. The lifecycle
// builds the console from a back end and gives the device its state back at every end.
#pragma once

#include <chrono>

#include "console/console.h"
#include "console/display.h"
#include "console/key_source.h"
#include "console/output_stream.h"

namespace tarvelo {

class ConsoleBackEnd {
 public:
  virtual ~ConsoleBackEnd() = default;

  // Which standard streams are the console; fixed for the run.
  virtual ConsoleStreams streams() const = 0;
  // Columns of the screen model.
  virtual int screenColumns() const = 0;
  // Where the model is drawn; null when nothing shows it (it then lives in memory only).
  virtual Display* display() = 0;
  // Told the kind of each line asked for before its keys are read (KeySource::lineWanted).
  virtual KeySource& keyboard() = 0;
  // Where printed text goes when standard output is not the console; null when it is.
  virtual OutputStream* standardOutput() = 0;

  // From here on the break keys arrive as keys.
  virtual void enterProgramMode() = 0;
  // The pause of the any-key wait, after which the keys typed during it are discarded.
  virtual void pause(std::chrono::milliseconds duration) = 0;
  // Gives the device back as it was found. Called at every end; safe to call more than once.
  virtual void restore() = 0;
};

}  // namespace tarvelo
