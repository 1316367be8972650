// "Hit any key to return to system" on a console, through a fake back end that knows when the
// wait's pause happens: keys typed before the prompt or during the pause are thrown away, and
// only a key typed after the pause ends the wait.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/back_end.h"
#include "errors/run_time_error.h"
#include "lifecycle/program.h"
#include "support/screen_assert.h"

namespace tarvelo {
namespace {

using testing::captureOf;
using testing::ScreenCapture;
using testing::screenShows;

// When a key reaches the keyboard.
enum class Arrival {
  WhenAwaited,   // typed while the program waits for a key
  WithPrevious,  // typed ahead: already waiting once the key before it has been read
  DuringPause,   // typed during the any-key wait's pause: waiting when the pause ends
};

struct TypedKey {
  char character;
  Arrival arrival = Arrival::WhenAwaited;
};

// A console on a terminal, both standard streams on it; it records the frame shown when the
// pause starts and every key the program reads.
class ConsoleOnlyBackEnd final : public ConsoleBackEnd, Display, KeySource {
 public:
  explicit ConsoleOnlyBackEnd(std::vector<TypedKey> keys) : keys_(std::move(keys)) {}

  ConsoleStreams streams() const override { return {true, true}; }
  int screenColumns() const override { return 80; }
  Display* display() override { return this; }
  KeySource& keyboard() override { return *this; }
  OutputStream* standardOutput() override { return nullptr; }
  void enterProgramMode() override {
    if (failsToEnterProgramMode) raiseRunTimeError(error::DeviceIoError);
  }
  void pause(std::chrono::milliseconds) override {
    ++pauses;
    frameAtPause = lastFrame_;
    paused_ = true;
  }
  void restore() override { ++restores; }

  void present(const TextScreen& screen, CursorView) override { lastFrame_ = captureOf(screen); }
  void bell() override {}
  void showEndLines(const std::vector<std::string>& lines) override { endLines = lines; }
  void anyKeyWanted() override { anyKeyWantedAt = read.size(); }

  bool keyWaiting() override {
    if (next_ == keys_.size()) return false;
    switch (keys_[next_].arrival) {
      case Arrival::WithPrevious: return true;
      case Arrival::DuringPause: return paused_;
      case Arrival::WhenAwaited: return false;
    }
    return false;
  }
  Key readKey() override {
    if (next_ == keys_.size()) return Key::endOfInput();
    const TypedKey typed = keys_[next_++];
    if (typed.arrival == Arrival::DuringPause && !paused_) ADD_FAILURE() << "read before the pause";
    read.push_back(typed.character);
    return Key::character(static_cast<std::uint8_t>(typed.character));
  }
  void discardWaitingKeys() override {
    while (keyWaiting()) discarded.push_back(keys_[next_++].character);
  }

  bool failsToEnterProgramMode = false;  // the terminal cannot be taken: before any statement
  int pauses = 0;
  int restores = 0;
  ScreenCapture frameAtPause;
  std::vector<std::string> endLines;  // as the display was given them
  std::size_t anyKeyWantedAt = 0;     // the keys read by then
  std::string read;       // every key read, in order
  std::string discarded;  // every key thrown away unread

 private:
  std::vector<TypedKey> keys_;
  std::size_t next_ = 0;
  bool paused_ = false;
  ScreenCapture lastFrame_;
};

std::vector<TypedKey> typed(const std::string& text) {
  std::vector<TypedKey> keys;
  for (char c : text) keys.push_back({c});
  return keys;
}

std::vector<TypedKey> operator+(std::vector<TypedKey> keys, const std::vector<TypedKey>& more) {
  keys.insert(keys.end(), more.begin(), more.end());
  return keys;
}

// The two ways to the wait: the break key at the first prompt, and a sum of answers too low to
// score ("Overflow"). B is typed ahead, D during the pause, L and M after it: L ends the wait and
// M stays unread.
TEST(AnyKeyWait, OnlyAKeyTypedAfterThePauseEndsIt) {
  const std::vector<TypedKey> aroundTheWait = {
      {'B', Arrival::WithPrevious}, {'D', Arrival::DuringPause}, {'L'}, {'M'}};
  const struct {
    const char* name;
    std::vector<TypedKey> keys;
    int status;
    const char* frameAtPause;
    std::vector<std::string> endLines;
  } cases[] = {
      {"break key", typed("\x03") + aroundTheWait, 0, R"(
        23|           To begin, push <ENTER> *Break*
        24|Hit any key to return to system)",
       {"*Break*", "Hit any key to return to system"}},
      {"overflow while scoring",
       typed("\r0\r0\r0\r0\r0\r0\r0\r0\r0\r-40000\r") + aroundTheWait, 1, R"(
         1|
         2|Overflow in module TARVELO  at address 1A2F:0240
         3|
         4|Hit any key to return to system)",
       {"", "Overflow in module TARVELO  at address 1A2F:0240", "",
        "Hit any key to return to system"}},
  };
  for (const auto& c : cases) {
    ConsoleOnlyBackEnd backEnd(c.keys);
    EXPECT_EQ(runProgram(backEnd), c.status) << c.name;
    EXPECT_EQ(backEnd.pauses, 1) << c.name;
    EXPECT_TRUE(screenShows(backEnd.frameAtPause, c.frameAtPause)) << c.name;
    EXPECT_EQ(backEnd.discarded, "BD") << c.name;
    ASSERT_FALSE(backEnd.read.empty()) << c.name;
    EXPECT_EQ(backEnd.read.back(), 'L') << c.name << ": read " << backEnd.read;
    // What a terminal too small for the frame shows instead, and that it refuses no key now.
    EXPECT_EQ(backEnd.endLines, c.endLines) << c.name;
    EXPECT_EQ(backEnd.anyKeyWantedAt, backEnd.read.size() - 1) << c.name;
    EXPECT_GE(backEnd.restores, 1) << c.name;
  }
}

// The NO87 value is written before the title screen clears it: the end's lines that a window too
// small for the frame shows hold only what came after that clear.
TEST(AnyKeyWait, TheEndLinesStartAtTheLastClear) {
  ASSERT_EQ(setenv("NO87", "coprocessor off", 1), 0);
  ConsoleOnlyBackEnd backEnd(typed("\x03L"));
  EXPECT_EQ(runProgram(backEnd), 0);
  unsetenv("NO87");
  EXPECT_EQ(backEnd.endLines,
            (std::vector<std::string>{"*Break*", "Hit any key to return to system"}));
}

// The statement in progress belongs to its run: a run that fails before the script's first
// statement names none, even after an earlier run in the same process failed inside one.
TEST(AnyKeyWait, AReportNamesOnlyTheStatementOfItsOwnRun) {
  ConsoleOnlyBackEnd first(typed("\r0\r0\r0\r0\r0\r0\r0\r0\r0\r-40000\rL"));
  EXPECT_EQ(runProgram(first), 1);
  EXPECT_TRUE(screenShows(first.frameAtPause, R"(
     2|Overflow in module TARVELO  at address 1A2F:0240)"));
  ConsoleOnlyBackEnd second(typed("L"));
  second.failsToEnterProgramMode = true;
  EXPECT_EQ(runProgram(second), 1);
  EXPECT_TRUE(screenShows(second.frameAtPause, R"(
     1|
     2|Device I/O error
     3|
     4|Hit any key to return to system)"));
}

}  // namespace
}  // namespace tarvelo
