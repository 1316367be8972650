#include "model_session.h"

#include <algorithm>

#include "console/console.h"
#include "console/output_stream.h"
#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "questionnaire/questionnaire.h"

namespace tarvelo::bench {
namespace {

class RecordingDisplay final : public Display {
 public:
  explicit RecordingDisplay(const std::size_t& burst) : burst_(burst) {}

  void present(const TextScreen& screen, CursorView cursor) override {
    Frame frame;
    frame.width = screen.width();
    frame.rows = screen.rows();
    frame.cells.reserve(static_cast<std::size_t>(frame.width * frame.rows));
    for (int row = 1; row <= frame.rows; ++row)
      for (int column = 1; column <= frame.width; ++column)
        frame.cells.push_back(screen.cell(row, column));
    frame.cursorRow = screen.cursorRow();
    frame.cursorColumn = std::min(screen.cursorColumn(), screen.width());
    frame.cursor = cursor;
    frame.bell = bellPending_;
    frame.burst = burst_;
    bellPending_ = false;
    frames_.push_back(std::move(frame));
  }
  void bell() override { bellPending_ = true; }

  std::vector<Frame> take() { return std::move(frames_); }

 private:
  const std::size_t& burst_;
  bool bellPending_ = false;
  std::vector<Frame> frames_;
};

// A burst arrives whole when its first key is read: the rest of it is then waiting.
class ScriptedKeys final : public KeySource {
 public:
  explicit ScriptedKeys(const std::vector<Burst>& bursts) {
    for (const auto& burst : bursts) bursts_.push_back(keysOf(burst));
  }
  bool keyWaiting() override { return begun_ > 0 && next_ < bursts_[begun_ - 1].size(); }
  Key readKey() override {
    if (begun_ == 0 || next_ == bursts_[begun_ - 1].size()) {
      if (begun_ == bursts_.size()) return Key::endOfInput();
      ++begun_;
      next_ = 0;
    }
    return bursts_[begun_ - 1][next_++];
  }
  void discardWaitingKeys() override {}
  const std::size_t& begun() const { return begun_; }

 private:
  std::vector<std::vector<Key>> bursts_;
  std::size_t begun_ = 0;
  std::size_t next_ = 0;
};

class NoOutput final : public OutputStream {
 public:
  void write(std::string_view) override {}
  void flush() override {}
};

}  // namespace

std::vector<Key> keysOf(const Burst& burst) {
  std::vector<Key> keys;
  for (const char c : burst) {
    const auto byte = static_cast<std::uint8_t>(c);
    keys.push_back(Key::character(byte == 127 ? std::uint8_t{8} : byte));
  }
  return keys;
}

std::vector<Frame> recordModelSession(const std::vector<Burst>& bursts) {
  ScriptedKeys keys(bursts);
  RecordingDisplay display(keys.begun());
  NoOutput output;
  TextScreen screen(80, 25);
  Console console(screen, ConsoleStreams{true, true}, &output, keys, &display);
  try {
    runQuestionnaire(console);
  } catch (const RaisedRunTimeError&) {
  } catch (const BreakKeyPressed&) {
  }
  console.closeScreen();
  return display.take();
}

}  // namespace tarvelo::bench
