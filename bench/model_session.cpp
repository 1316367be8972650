#include "model_session.h"

#include <algorithm>

#include "console/console.h"
#include "console/output_stream.h"
#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "questionnaire/questionnaire.h"
#include "support/fakes.h"

namespace tarvelo::bench {
namespace {

// A frame as the console presented it, stamped with the bursts begun by then.
Frame frameOf(const testing::RecordingDisplay::Frame& recorded) {
  const TextScreen& screen = recorded.screen;
  Frame frame;
  frame.width = screen.width();
  frame.rows = screen.rows();
  frame.cells.reserve(static_cast<std::size_t>(frame.width * frame.rows));
  for (int row = 1; row <= frame.rows; ++row)
    for (int column = 1; column <= frame.width; ++column)
      frame.cells.push_back(screen.cell(row, column));
  frame.cursorRow = screen.cursorRow();
  frame.cursorColumn = std::min(screen.cursorColumn(), screen.width());
  frame.cursor = recorded.cursor;
  frame.bell = recorded.bell;
  frame.burst = recorded.stamp;
  return frame;
}

}  // namespace

std::vector<Key> keysOf(const Burst& burst) {
  std::vector<Key> keys;
  for (const char c : burst) {
    const auto byte = static_cast<std::uint8_t>(c);
    // The terminal's erase character (DEL) is the Backspace key.
    keys.push_back(
        Key::character(byte == control_code::DeleteCharacter ? control_code::Backspace : byte));
  }
  return keys;
}

std::vector<Frame> recordModelSession(const std::vector<Burst>& bursts) {
  // A burst arrives whole when its first key is read: the rest of it is then waiting.
  testing::ScriptedKeys keys;
  for (const Burst& burst : bursts) keys.paste(keysOf(burst));
  testing::RecordingDisplay display([&keys] { return keys.burstsBegun(); });
  testing::NullOutput output;
  TextScreen screen(80, 25);
  Console console(screen, ConsoleStreams{true, true}, &output, keys, &display);
  ScriptProgress progress;
  try {
    runQuestionnaire(console, progress);
  } catch (const RaisedRunTimeError&) {
  } catch (const BreakKeyPressed&) {
  }
  console.closeScreen();
  std::vector<Frame> frames;
  for (const auto& recorded : display.frames()) frames.push_back(frameOf(recorded));
  return frames;
}

}  // namespace tarvelo::bench
