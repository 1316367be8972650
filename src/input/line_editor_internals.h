// The editor behind editLine, apart from the product header so that a test can watch the line
// between keys: the editor calls its KeySource at every wait. The program calls editLine only.
//
// The line is shown from the cell where editing began, one cell per character, continued from
// column 1 of the next row. The editor keeps no screen position of its own: it moves the screen
// cursor forward by writing characters and backward by setting it one cell back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key.h"
#include "input/line_editor.h"

namespace tarvelo {

class LineEditor {
 public:
  static constexpr std::size_t kMaxPending = 16;

  explicit LineEditor(Console& console);

  // Edits one line until Enter and returns it. Does not return on the break key or when
  // redirected input runs out.
  std::string edit();

  // The line so far, and typed characters not yet put into it.
  std::string_view line() const { return {reinterpret_cast<const char*>(buffer_.data()), length_}; }
  std::size_t cursor() const { return cursor_; }
  std::size_t pendingCount() const { return pendingCount_; }

 private:
  void begin();
  // One turn of the loop: pending characters into the line when no key waits, cursor shown,
  // one key read and handled. True when the key completed the line.
  bool step();
  void handleKey(Key key);
  // Pending characters into the line as one group.
  void putPendingIntoLine();
  void typeCharacter(std::uint8_t code);
  void putGroup(const std::uint8_t* group, std::size_t count);

  // A key that types no character runs the operation its binding names; both are defined in
  // line_editor.cpp alone.
  struct Operations;
  struct Binding;
  static const Binding& bindingFor(const Key& pressed);

  // Screen following: shownIndex_ is the index of the line whose cell the screen cursor is on.
  void redraw(std::size_t firstChanged, std::size_t oldLength);
  void moveCursorTo(std::size_t index);
  void writeForwardTo(std::size_t index);
  void stepBackTo(std::size_t index);
  void stepBackOneCell();
  void keepCursorOffRightEdge();

  Console& console_;
  // A cell more than the longest line: the moves take the address one past a full line.
  std::array<std::uint8_t, kMaxLineLength + 1> buffer_{};
  std::size_t length_ = 0;
  std::size_t cursor_ = 0;
  bool insertMode_ = false;
  std::array<std::uint8_t, kMaxPending> pending_{};
  std::size_t pendingCount_ = 0;
  std::size_t shownIndex_ = 0;
  bool complete_ = false;
};

}  // namespace tarvelo
