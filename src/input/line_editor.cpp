#include <algorithm>
#include <cstring>

#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "input/key_pattern.h"
#include "input/line_editor_internals.h"

namespace tarvelo {

namespace {

constexpr std::uint8_t kBlank = ' ';

// Codes that are stored in the line as they come.
bool isTypingCode(std::uint8_t code) {
  return code >= 32 ? code != kIgnoredCode : isTypingControlCode(code);
}

bool isWordCharacter(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

constexpr KeyPattern key(Key k) { return {k.base, k.code, k.code, k.modifiers}; }
constexpr KeyPattern key(char c, std::uint8_t held = modifier::None) {
  return key(Key::character(static_cast<std::uint8_t>(c), held));
}
constexpr KeyPattern key(BaseKey base, std::uint8_t held = modifier::None) {
  return key(Key::named(base, held));
}
constexpr KeyPattern altCharacters(char first, char last) {
  return {BaseKey::Character, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last),
          modifier::Alt};
}
// F1..F12 alone.
constexpr KeyPattern functionKeys() { return {BaseKey::Function, 1, 12, modifier::None}; }
// F1..F12 with Shift, Ctrl or Alt held, in any combination.
constexpr KeyPattern modifiedFunctionKeys() {
  return {BaseKey::Function, 1, 12, modifier::None, true};
}

// What a key does to insert mode before its operation runs.
enum class InsertEffect : std::uint8_t { Off, Kept };

}  // namespace

// What the keys do: each operation is defined here once and named by the binding rows below. A
// new key is a row there, and a function here when it does something new.
struct LineEditor::Operations {
  static void deleteLeft(LineEditor& e) {
    if (e.length_ == 0) return;
    const std::size_t oldLength = e.length_;
    if (e.cursor_ > 0) --e.cursor_;
    std::memmove(&e.buffer_[e.cursor_], &e.buffer_[e.cursor_ + 1], e.length_ - e.cursor_ - 1);
    --e.length_;
    e.redraw(e.cursor_, oldLength);
  }

  static void deleteUnder(LineEditor& e) {
    if (e.cursor_ == e.length_) return;
    const std::size_t oldLength = e.length_;
    std::memmove(&e.buffer_[e.cursor_], &e.buffer_[e.cursor_ + 1], e.length_ - e.cursor_ - 1);
    --e.length_;
    e.redraw(e.cursor_, oldLength);
  }

  static void eraseLine(LineEditor& e) {
    const std::size_t oldLength = e.length_;
    e.length_ = 0;
    e.cursor_ = 0;
    e.redraw(0, oldLength);
  }

  static void eraseToEnd(LineEditor& e) {
    const std::size_t oldLength = e.length_;
    e.length_ = e.cursor_;
    e.redraw(e.cursor_, oldLength);
  }

  static void toStart(LineEditor& e) { e.moveCursorTo(0); }

  static void toEnd(LineEditor& e) {
    e.moveCursorTo(e.length_);
    e.keepCursorOffRightEdge();
  }

  static void cursorLeft(LineEditor& e) {
    if (e.cursor_ > 0) e.moveCursorTo(e.cursor_ - 1);
  }

  // At the end of the line Right types a blank, so the line grows.
  static void cursorRight(LineEditor& e) {
    if (e.cursor_ == e.length_) {
      e.putGroup(&kBlank, 1);
      return;
    }
    e.moveCursorTo(e.cursor_ + 1);
    e.keepCursorOffRightEdge();
  }

  static void wordLeft(LineEditor& e) {
    std::size_t index = e.cursor_;
    while (index > 0 && !isWordCharacter(e.buffer_[index - 1])) --index;
    while (index > 0 && isWordCharacter(e.buffer_[index - 1])) --index;
    e.moveCursorTo(index);
  }

  static void wordRight(LineEditor& e) {
    std::size_t index = e.cursor_;
    while (index < e.length_ && isWordCharacter(e.buffer_[index])) ++index;
    while (index < e.length_ && !isWordCharacter(e.buffer_[index])) ++index;
    e.moveCursorTo(index);
    e.keepCursorOffRightEdge();
  }

  // The cursor shape follows at the next wait.
  static void toggleInsert(LineEditor& e) { e.insertMode_ = !e.insertMode_; }

  static void toggleKeyLine(LineEditor& e) { e.console_.toggleFunctionKeyLine(); }

  // Tab stops count from the start of the line, not from the screen column.
  static void insertTab(LineEditor& e) {
    constexpr std::size_t kTabStop = 8;
    static constexpr std::array<std::uint8_t, kTabStop> kBlanks{' ', ' ', ' ', ' ',
                                                                ' ', ' ', ' ', ' '};
    e.putGroup(kBlanks.data(), kTabStop - e.cursor_ % kTabStop);
  }

  // The screen cursor ends just after the line, past the right edge when the line ends in the
  // last column, so that the caller's line end lands on the row below the line.
  static void acceptLine(LineEditor& e) {
    e.moveCursorTo(e.length_);
    e.complete_ = true;
  }

  [[noreturn]] static void breakInput(LineEditor& e) {
    e.moveCursorTo(e.length_);
    breakProgram();
  }

  [[noreturn]] static void endOfInput(LineEditor& e) {
    e.moveCursorTo(e.length_);
    raiseRunTimeError(error::InputPastEndOfFile);
  }

  static void refuse(LineEditor& e) { e.console_.ringBell(); }

  static void ignoreKey(LineEditor&) {}
};

struct LineEditor::Binding {
  KeyPattern keys;
  void (*operation)(LineEditor&);
  InsertEffect insert;
};

// Every key that does not type a character: the operation it runs, and what it does to insert
// mode before. A key has one binding at most (so the order of the rows means nothing); a key none
// takes is ignored.
const LineEditor::Binding& LineEditor::bindingFor(const Key& pressed) {
  namespace cc = control_code;
  using enum BaseKey;
  using enum InsertEffect;
  using E = Operations;
  constexpr std::uint8_t kCtrl = modifier::Ctrl;
  static constexpr std::array kBindings = {
      Binding{key(cc::Enter), &E::acceptLine, Off},
      Binding{key(cc::Backspace), &E::deleteLeft, Kept},
      Binding{key(Delete), &E::deleteUnder, Kept},
      Binding{key(cc::Escape), &E::eraseLine, Off},
      Binding{key(cc::CtrlU), &E::eraseLine, Off},
      Binding{key(End, kCtrl), &E::eraseToEnd, Off},
      Binding{key(cc::CtrlE), &E::eraseToEnd, Off},
      Binding{key(Home), &E::toStart, Off},
      Binding{key(cc::CtrlK), &E::toStart, Off},
      Binding{key(End), &E::toEnd, Off},
      Binding{key(cc::CtrlN), &E::toEnd, Off},
      Binding{key(Left), &E::cursorLeft, Off},
      Binding{key(cc::CtrlRightBracket), &E::cursorLeft, Off},
      Binding{key(Right), &E::cursorRight, Off},
      Binding{key(cc::CtrlBackslash), &E::cursorRight, Off},
      Binding{key(Left, kCtrl), &E::wordLeft, Off},
      Binding{key(cc::CtrlB), &E::wordLeft, Off},
      Binding{key(Right, kCtrl), &E::wordRight, Off},
      Binding{key(cc::CtrlF), &E::wordRight, Off},
      Binding{key(Insert), &E::toggleInsert, Kept},
      Binding{key(cc::CtrlR), &E::toggleInsert, Kept},
      Binding{key(cc::Tab), &E::insertTab, Kept},
      Binding{key(cc::CtrlT), &E::toggleKeyLine, Kept},
      Binding{key(cc::CtrlC), &E::breakInput, Off},
      Binding{key(cc::CtrlJ), &E::ignoreKey, Off},
      Binding{key(Key::endOfInput()), &E::endOfInput, Kept},
      Binding{key(Up), &E::refuse, Kept},
      Binding{key(Down), &E::refuse, Kept},
      Binding{key(Home, kCtrl), &E::refuse, Kept},
      Binding{key(PageDown, kCtrl), &E::refuse, Kept},
      Binding{key(cc::CtrlG), &E::refuse, Kept},
      Binding{key(cc::CtrlL), &E::refuse, Kept},
      Binding{key(cc::CtrlCaret), &E::refuse, Kept},
      Binding{key(cc::CtrlMinus), &E::refuse, Kept},
      Binding{key(cc::Null), &E::refuse, Kept},
      Binding{key(PageUp), &E::refuse, Kept},
      Binding{key(PageDown), &E::refuse, Kept},
      Binding{key(PageUp, kCtrl), &E::refuse, Kept},
      Binding{key(cc::Tab, modifier::Shift), &E::refuse, Kept},
      Binding{key('2', kCtrl), &E::refuse, Kept},
      Binding{altCharacters('A', 'Z'), &E::refuse, Kept},
      Binding{altCharacters('0', '9'), &E::refuse, Kept},
      Binding{key('-', modifier::Alt), &E::refuse, Kept},
      Binding{key('=', modifier::Alt), &E::refuse, Kept},
      Binding{key(Unmappable), &E::refuse, Kept},
      Binding{functionKeys(), &E::ignoreKey, Kept},
      Binding{modifiedFunctionKeys(), &E::refuse, Kept},
      Binding{key(Key::character(kIgnoredCode)), &E::ignoreKey, Kept},
  };
  static_assert(noKeyMatchesTwo(kBindings));
  static constexpr Binding kIgnored{key(Other), &E::ignoreKey, Kept};
  for (const Binding& binding : kBindings)
    if (binding.keys.matches(pressed)) return binding;
  return kIgnored;
}

LineEditor::LineEditor(Console& console) : console_(console) {}

std::string LineEditor::edit() {
  begin();
  while (!step()) {
  }
  return std::string(line());
}

void LineEditor::begin() {
  length_ = 0;
  cursor_ = 0;
  insertMode_ = false;
  pendingCount_ = 0;
  shownIndex_ = 0;
  complete_ = false;
  keepCursorOffRightEdge();  // a prompt that ended in the last column
}

bool LineEditor::step() {
  KeySource& keys = console_.keyboard();
  if (!keys.keyWaiting()) putPendingIntoLine();
  console_.showCursor(insertMode_ ? CursorShape::Insert : CursorShape::Overwrite);
  const Key key = keys.readKey();
  handleKey(key);
  return complete_;
}

void LineEditor::handleKey(Key key) {
  if (key.isPlainCharacter() && isTypingCode(key.code)) {
    typeCharacter(key.code);
    return;
  }
  putPendingIntoLine();
  const Binding& binding = bindingFor(key);
  if (binding.insert == InsertEffect::Off) insertMode_ = false;
  binding.operation(*this);
}

void LineEditor::typeCharacter(std::uint8_t code) {
  if (pendingCount_ == kMaxPending) putPendingIntoLine();
  pending_[pendingCount_++] = code;
}

void LineEditor::putPendingIntoLine() {
  if (pendingCount_ == 0) return;
  const std::size_t count = pendingCount_;
  pendingCount_ = 0;
  putGroup(pending_.data(), count);
}

// A group goes in whole or not at all: one bell for a group that would overflow the line.
void LineEditor::putGroup(const std::uint8_t* group, std::size_t count) {
  const std::size_t oldLength = length_;
  if (insertMode_) {
    if (length_ + count > kMaxLineLength) return Operations::refuse(*this);
    std::memmove(&buffer_[cursor_ + count], &buffer_[cursor_], length_ - cursor_);
    length_ += count;
  } else {
    const std::size_t growth = cursor_ + count > length_ ? cursor_ + count - length_ : 0;
    if (length_ + growth > kMaxLineLength) return Operations::refuse(*this);
    length_ += growth;
  }
  std::memcpy(&buffer_[cursor_], group, count);
  const std::size_t firstChanged = cursor_;
  cursor_ += count;
  redraw(firstChanged, oldLength);
}

// Brings the screen into line with the buffer from firstChanged on: the characters again, blanks
// over cells the line no longer covers, then back to the cursor.
void LineEditor::redraw(std::size_t firstChanged, std::size_t oldLength) {
  stepBackTo(firstChanged);
  writeForwardTo(length_);
  for (std::size_t index = length_; index < oldLength; ++index) {
    console_.putChar(kBlank);
    ++shownIndex_;
  }
  stepBackTo(cursor_);
  keepCursorOffRightEdge();
}

// The screen cursor follows cell by cell: forward by writing the characters passed, backward by
// stepping back.
void LineEditor::moveCursorTo(std::size_t index) {
  cursor_ = index;
  stepBackTo(index);
  writeForwardTo(index);
}

void LineEditor::writeForwardTo(std::size_t index) {
  for (; shownIndex_ < index; ++shownIndex_) console_.putChar(buffer_[shownIndex_]);
}

void LineEditor::stepBackTo(std::size_t index) {
  for (; shownIndex_ > index; --shownIndex_) stepBackOneCell();
}

// One cell back from column 1 is the last column of the row above; from past the right edge it
// is the last column of the same row.
void LineEditor::stepBackOneCell() {
  const TextScreen& screen = console_.screen();
  int row = screen.cursorRow();
  int column = screen.cursorColumn();
  if (column > screen.width()) {
    column = screen.width();
  } else if (column > 1) {
    --column;
  } else {
    row = std::max(1, row - 1);
    column = screen.width();
  }
  console_.setCursor(row, column);
}

// The cursor never waits past the right edge: the cell at column 1 of the next row is written
// (scrolling the viewport when needed) with what belongs there, and the cursor stays on it.
void LineEditor::keepCursorOffRightEdge() {
  const TextScreen& screen = console_.screen();
  if (screen.cursorColumn() <= screen.width()) return;
  console_.putChar(cursor_ < length_ ? buffer_[cursor_] : kBlank);
  console_.setCursor(screen.cursorRow(), 1);
}

std::string editLine(Console& console) {
  LineEditor editor(console);
  return editor.edit();
}

}  // namespace tarvelo
