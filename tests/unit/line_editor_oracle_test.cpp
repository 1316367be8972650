// The line editor against a second, much smaller editor written from the key table alone: a
// string, a cursor and the insert flag. Random keys, typed one at a time or pasted, at 40 and 80
// columns, from anywhere on the screen; at every wait the two must agree on the line, the
// cursor, the insert flag (the cursor's shape), the bells and the key line, and the screen must
// show the line from its first cell with the screen cursor on the cell of the cursor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "input/line_editor_internals.h"
#include "screen/text_screen.h"
#include "support/fakes.h"
#include "support/key_names.h"

namespace tarvelo {
namespace {

using testing::keyNamed;

enum class Command {
  Type,
  Accept,
  DeleteLeft,
  DeleteUnder,
  Erase,
  EraseToEnd,
  ToStart,
  ToEnd,
  Left,
  Right,
  WordLeft,
  WordRight,
  ToggleInsert,
  Tab,
  KeyLine,
  Break,
  Nothing,
  Bell,
  Silent,
};

// The reference: what each key does to the line, as the key table says it.
struct ReferenceEditor {
  std::string line;
  std::size_t cursor = 0;
  bool insert = false;
  std::string pending;
  int bells = 0;
  bool keyLine = false;

  static bool wordCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  }
  void type(char c) {
    if (pending.size() == 16) putPending();
    pending.push_back(c);
  }
  void putPending() {
    if (pending.empty()) return;
    const std::size_t end = cursor + pending.size();
    const std::size_t grows = insert ? pending.size() : (end > line.size() ? end - line.size() : 0);
    if (line.size() + grows > 255) {
      ++bells;
    } else {
      if (insert)
        line.insert(cursor, pending);
      else
        line.replace(cursor, pending.size(), pending);
      cursor = end;
    }
    pending.clear();
  }
  void run(Command command) {
    putPending();
    switch (command) {
      case Command::DeleteLeft:
        if (cursor > 0)
          line.erase(--cursor, 1);
        else if (!line.empty())
          line.erase(0, 1);
        return;
      case Command::DeleteUnder:
        if (cursor < line.size()) line.erase(cursor, 1);
        return;
      case Command::ToggleInsert: insert = !insert; return;
      case Command::Tab: pending.assign(8 - cursor % 8, ' '); return;
      case Command::KeyLine: keyLine = !keyLine; return;
      case Command::Bell: ++bells; return;
      case Command::Silent: return;
      default: break;
    }
    insert = false;  // every other command switches insert mode off
    switch (command) {
      case Command::Erase:
        line.clear();
        cursor = 0;
        break;
      case Command::EraseToEnd: line.resize(cursor); break;
      case Command::ToStart: cursor = 0; break;
      case Command::ToEnd:
      case Command::Accept:
      case Command::Break: cursor = line.size(); break;
      case Command::Left: cursor -= cursor > 0 ? 1 : 0; break;
      case Command::Right:
        if (cursor < line.size())
          ++cursor;
        else
          type(' ');
        break;
      case Command::WordLeft:
        while (cursor > 0 && !wordCharacter(line[cursor - 1])) --cursor;
        while (cursor > 0 && wordCharacter(line[cursor - 1])) --cursor;
        break;
      case Command::WordRight:
        while (cursor < line.size() && wordCharacter(line[cursor])) ++cursor;
        while (cursor < line.size() && !wordCharacter(line[cursor])) ++cursor;
        break;
      default: break;
    }
  }
};

struct CommandKey {
  const char* name;
  Command command;
};
// Every command key of the table and its control-code twin, and a sample of the refused ones.
const CommandKey kCommandKeys[] = {
    {"BS", Command::DeleteLeft},   {"^H", Command::DeleteLeft},
    {"Del", Command::DeleteUnder}, {"Esc", Command::Erase},
    {"^U", Command::Erase},        {"CtrlEnd", Command::EraseToEnd},
    {"^E", Command::EraseToEnd},   {"Home", Command::ToStart},
    {"^K", Command::ToStart},      {"End", Command::ToEnd},
    {"^N", Command::ToEnd},        {"Left", Command::Left},
    {"^]", Command::Left},         {"Right", Command::Right},
    {"^\\", Command::Right},       {"CtrlLeft", Command::WordLeft},
    {"^B", Command::WordLeft},     {"CtrlRight", Command::WordRight},
    {"^F", Command::WordRight},    {"Ins", Command::ToggleInsert},
    {"^R", Command::ToggleInsert}, {"Tab", Command::Tab},
    {"^I", Command::Tab},          {"^T", Command::KeyLine},
    {"^J", Command::Nothing},      {"Up", Command::Bell},
    {"Down", Command::Bell},       {"CtrlHome", Command::Bell},
    {"CtrlPgDn", Command::Bell},   {"^G", Command::Bell},
    {"^L", Command::Bell},         {"#30", Command::Bell},
    {"#31", Command::Bell},        {"PgUp", Command::Bell},
    {"CtrlPgUp", Command::Bell},   {"ShiftTab", Command::Bell},
    {"AltQ", Command::Bell},       {"ShiftF3", Command::Bell},
    {"F1", Command::Silent},       {"F12", Command::Silent},
    {"Other", Command::Silent},    {"#253", Command::Silent},
};

struct Step {
  Key key;
  Command command;
  bool afterPause;
};

// Keys for one line: characters (mostly letters, digits and blanks, so that words form) typed
// alone or pasted, commands typed alone, and an end: Enter, the break key or none at all.
std::vector<Step> randomKeys(std::mt19937& random) {
  const auto below = [&](std::size_t n) { return static_cast<std::uint32_t>(random() % n); };
  const auto typingCode = [&]() -> std::uint8_t {
    const std::uint32_t kind = below(10);
    if (kind < 5) return static_cast<std::uint8_t>("abcXYZ019"[below(9)]);
    if (kind < 7) return ' ';
    if (kind < 8) return static_cast<std::uint8_t>(kTypingControlCodes[below(11)]);
    const auto code = static_cast<std::uint8_t>(32 + below(224));
    return code == 253 ? '.' : code;
  };
  std::vector<Step> steps;
  const std::uint32_t typingShare = 3 + below(6);  // of 10: some lines fill up, others stay short
  for (std::uint32_t n = below(300); n > 0; --n) {
    if (below(10) < typingShare) {
      const std::uint32_t count = below(4) == 0 ? 2 + below(40) : 1;
      for (std::uint32_t i = 0; i < count; ++i)
        steps.push_back({Key::character(typingCode()), Command::Type, i == 0});
    } else {
      const CommandKey& command = kCommandKeys[below(std::size(kCommandKeys))];
      steps.push_back({keyNamed(command.name), command.command, true});
    }
  }
  const std::uint32_t end = below(8);
  if (end < 6)
    steps.push_back({keyNamed("Enter"), Command::Accept, true});
  else if (end == 6)
    steps.push_back({keyNamed("^C"), Command::Break, true});
  return steps;
}

class LastCursor final : public Display {
 public:
  void present(const TextScreen&, CursorView shown) override { cursor = shown; }
  void bell() override { ++bells; }
  CursorView cursor;
  int bells = 0;
};

// Keys read one by one, with a look at both editors at every wait.
class CheckedKeys final : public KeySource {
 public:
  explicit CheckedKeys(const std::vector<Step>& steps) : steps_(steps) {}
  std::function<void(std::size_t)> atWait;  // the number of keys read before this wait
  bool keyWaiting() override { return next_ < steps_.size() && !steps_[next_].afterPause; }
  Key readKey() override {
    atWait(next_);
    return next_ < steps_.size() ? steps_[next_++].key : Key::endOfInput();
  }
  void discardWaitingKeys() override {}

 private:
  const std::vector<Step>& steps_;
  std::size_t next_ = 0;
};

void checkOneLine(int width, std::uint32_t seed) {
  std::mt19937 random(seed);
  const std::vector<Step> steps = randomKeys(random);
  TextScreen screen(width, 25);
  LastCursor display;
  testing::NullOutput output;
  CheckedKeys keys(steps);
  Console console(screen, ConsoleStreams{true, true}, &output, keys, &display);
  // The viewport full of other text, which the line may cover but no cell beyond it.
  for (int row = 1; row <= 24; ++row) {
    screen.setCursor(row, 1);
    for (int column = 1; column <= width; ++column)
      screen.putChar(static_cast<std::uint8_t>('!' + (row * 7 + column) % 90));
  }
  const TextScreen before = screen;
  // Anywhere on the viewport, past the right edge included: the line then starts a row lower.
  const int startRow = 1 + static_cast<int>(random() % 24);
  const int startColumn = 1 + static_cast<int>(random() % static_cast<unsigned>(width + 1));
  screen.setCursor(startRow, startColumn);
  const bool pastEdge = startColumn > width;
  const int firstCell =
      (pastEdge ? startRow : startRow - 1) * width + (pastEdge ? 0 : startColumn - 1);
  const std::uint64_t scrollsBefore = screen.scrollCount();

  LineEditor editor(console);
  ReferenceEditor reference;
  std::size_t applied = 0;
  std::size_t covered = 0;  // cells the line has ever covered: blank again once given up
  std::set<std::size_t> cursorAtRowStart;  // past the line's end: the editor blanked that cell
  std::string trace;
  const auto cellOf = [&](std::size_t index) {
    const int moved = static_cast<int>(screen.scrollCount() - scrollsBefore) * width;
    return firstCell - moved + static_cast<int>(index);
  };
  const auto compare = [&] {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(width) +
                 " columns, from row " + std::to_string(startRow) + " column " +
                 std::to_string(startColumn) + ", keys:" + trace);
    ASSERT_EQ(editor.line(), reference.line);
    ASSERT_EQ(editor.pendingCount(), reference.pending.size());
    ASSERT_EQ(editor.cursor(), reference.cursor);
    ASSERT_EQ(display.bells, reference.bells);
    ASSERT_EQ(screen.functionKeyLine(), reference.keyLine);
    if (!reference.pending.empty()) return;  // typed ahead: not on the screen yet
    covered = std::max(covered, reference.line.size());
    for (std::size_t i = 0; i < covered; ++i) {
      const int cell = cellOf(i);
      ASSERT_GE(cell, 0) << "index " << i << " scrolled off the top";
      const char shown = static_cast<char>(screen.cell(1 + cell / width, 1 + cell % width).code);
      ASSERT_EQ(shown, i < reference.line.size() ? reference.line[i] : ' ') << "index " << i;
    }
    const int cursorCell = cellOf(reference.cursor);
    ASSERT_EQ(screen.cursorRow(), 1 + cursorCell / width);
    ASSERT_EQ(screen.cursorColumn(), 1 + cursorCell % width);
    if (screen.cursorColumn() == 1 && reference.cursor == reference.line.size())
      cursorAtRowStart.insert(reference.cursor);
    // The row of cells after the line still shows what was there before it (rows scrolled in
    // since are blank).
    for (std::size_t i = covered; i < covered + static_cast<std::size_t>(width); ++i) {
      const int cell = cellOf(i);
      const int atStart = firstCell + static_cast<int>(i);
      if (cell < 0 || cell >= 24 * width) continue;
      const char was =
          atStart < 24 * width
              ? static_cast<char>(before.cell(1 + atStart / width, 1 + atStart % width).code)
              : ' ';
      const char shown = static_cast<char>(screen.cell(1 + cell / width, 1 + cell % width).code);
      if (shown == ' ' && cursorAtRowStart.count(i) != 0) continue;
      ASSERT_EQ(shown, was) << "index " << i << ", after the line";
    }
  };
  keys.atWait = [&](std::size_t read) {
    if (::testing::Test::HasFatalFailure()) return;
    for (; applied < read; ++applied) {
      const Step& step = steps[applied];
      trace += " " + testing::nameOf(step.key);
      if (step.command == Command::Type)
        reference.type(static_cast<char>(step.key.code));
      else
        reference.run(step.command);
    }
    if (read == steps.size() || steps[read].afterPause) reference.putPending();
    compare();
    ASSERT_TRUE(display.cursor.visible);
    ASSERT_EQ(display.cursor.shape == CursorShape::Insert, reference.insert) << trace;
  };

  const Command last = steps.empty() ? Command::Type : steps.back().command;
  try {
    const std::string returned = editor.edit();
    ASSERT_EQ(last, Command::Accept);
    reference.run(Command::Accept);
    EXPECT_EQ(returned, reference.line);
  } catch (const BreakKeyPressed&) {
    ASSERT_EQ(last, Command::Break);
    reference.run(Command::Break);
  } catch (const RaisedRunTimeError& raised) {
    ASSERT_EQ(raised.number, error::InputPastEndOfFile);
    ASSERT_TRUE(last != Command::Accept && last != Command::Break);
    reference.putPending();
    reference.cursor = reference.line.size();
  }
  EXPECT_EQ(editor.line(), reference.line) << "seed " << seed << trace;
  EXPECT_EQ(editor.cursor(), reference.cursor) << "seed " << seed << trace;
}

TEST(LineEditorOracle, AgreesWithTheKeyTableOverRandomKeysAt40And80Columns) {
  for (const int width : {40, 80}) {
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
      checkOneLine(width, seed);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tarvelo
