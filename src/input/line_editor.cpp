#include <algorithm>
#include <cstring>

#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "input/line_editor_internals.h"

namespace tarvelo {

namespace {

constexpr std::uint8_t kBlank = ' ';
// Neither typed nor a command: ignored without a bell.
constexpr std::uint8_t kIgnoredCode = 253;

// Codes that are stored in the line as they come.
bool isTypingCode(std::uint8_t code) {
  return code >= 32 ? code != kIgnoredCode : isTypingControlCode(code);
}

bool isWordCharacter(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

// The keys a binding takes: one base key with exactly these modifiers (or with any), and its
// codes from `code` through `lastCode` (the letters of Alt+letter, the numbers of F1..F12).
struct KeyPattern {
  BaseKey base;
  std::uint8_t code;
  std::uint8_t lastCode;
  std::uint8_t modifiers;
  bool anyModifiers = false;

  constexpr bool matches(const Key& key) const {
    return key.base == base && key.code >= code && key.code <= lastCode &&
           (anyModifiers || key.modifiers == modifiers);
  }
};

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
constexpr KeyPattern functionKeys(bool anyModifiers) {
  return {BaseKey::Function, 1, 12, modifier::None, anyModifiers};
}

// What a key does to insert mode before its operation runs.
enum class InsertEffect : std::uint8_t { Off, Kept };

}  // namespace

struct LineEditor::Binding {
  KeyPattern keys;
  void (LineEditor::*operation)();
  InsertEffect insert;
};

// Every key that does not type a character: the operation it runs, and what it does to insert
// mode before. The first binding that takes the key is its own; a key none takes is ignored.
const LineEditor::Binding& LineEditor::bindingFor(const Key& pressed) {
  namespace cc = control_code;
  using enum BaseKey;
  using enum InsertEffect;
  using E = LineEditor;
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
      Binding{functionKeys(false), &E::ignoreKey, Kept},
      Binding{functionKeys(true), &E::refuse, Kept},
      Binding{key(Key::character(kIgnoredCode)), &E::ignoreKey, Kept},
  };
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
  (this->*binding.operation)();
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
    if (length_ + count > kMaxLineLength) return refuse();
    std::memmove(&buffer_[cursor_ + count], &buffer_[cursor_], length_ - cursor_);
    length_ += count;
  } else {
    const std::size_t growth = cursor_ + count > length_ ? cursor_ + count - length_ : 0;
    if (length_ + growth > kMaxLineLength) return refuse();
    length_ += growth;
  }
  std::memcpy(&buffer_[cursor_], group, count);
  const std::size_t firstChanged = cursor_;
  cursor_ += count;
  redraw(firstChanged, oldLength);
}

void LineEditor::deleteLeft() {
  if (length_ == 0) return;
  const std::size_t oldLength = length_;
  if (cursor_ > 0) --cursor_;
  std::memmove(&buffer_[cursor_], &buffer_[cursor_ + 1], length_ - cursor_ - 1);
  --length_;
  redraw(cursor_, oldLength);
}

void LineEditor::deleteUnder() {
  if (cursor_ == length_) return;
  const std::size_t oldLength = length_;
  std::memmove(&buffer_[cursor_], &buffer_[cursor_ + 1], length_ - cursor_ - 1);
  --length_;
  redraw(cursor_, oldLength);
}

void LineEditor::eraseLine() {
  const std::size_t oldLength = length_;
  length_ = 0;
  cursor_ = 0;
  redraw(0, oldLength);
}

void LineEditor::eraseToEnd() {
  const std::size_t oldLength = length_;
  length_ = cursor_;
  redraw(cursor_, oldLength);
}

void LineEditor::toStart() { moveCursorTo(0); }

void LineEditor::toEnd() {
  moveCursorTo(length_);
  keepCursorOffRightEdge();
}

void LineEditor::cursorLeft() {
  if (cursor_ > 0) moveCursorTo(cursor_ - 1);
}

// At the end of the line Right types a blank, so the line grows.
void LineEditor::cursorRight() {
  if (cursor_ == length_) {
    putGroup(&kBlank, 1);
    return;
  }
  moveCursorTo(cursor_ + 1);
  keepCursorOffRightEdge();
}

void LineEditor::wordLeft() {
  std::size_t index = cursor_;
  while (index > 0 && !isWordCharacter(buffer_[index - 1])) --index;
  while (index > 0 && isWordCharacter(buffer_[index - 1])) --index;
  moveCursorTo(index);
}

void LineEditor::wordRight() {
  std::size_t index = cursor_;
  while (index < length_ && isWordCharacter(buffer_[index])) ++index;
  while (index < length_ && !isWordCharacter(buffer_[index])) ++index;
  moveCursorTo(index);
  keepCursorOffRightEdge();
}

// The cursor shape follows at the next wait.
void LineEditor::toggleInsert() { insertMode_ = !insertMode_; }

void LineEditor::toggleKeyLine() { console_.toggleFunctionKeyLine(); }

// Tab stops count from the start of the line, not from the screen column.
void LineEditor::insertTab() {
  constexpr std::size_t kTabStop = 8;
  static constexpr std::array<std::uint8_t, kTabStop> kBlanks{' ', ' ', ' ', ' ',
                                                              ' ', ' ', ' ', ' '};
  putGroup(kBlanks.data(), kTabStop - cursor_ % kTabStop);
}

// The screen cursor ends just after the line, past the right edge when the line ends in the last
// column, so that the caller's line end lands on the row below the line.
void LineEditor::acceptLine() {
  moveCursorTo(length_);
  complete_ = true;
}

void LineEditor::breakInput() {
  moveCursorTo(length_);
  breakProgram();
}

void LineEditor::endOfInput() {
  moveCursorTo(length_);
  raiseRunTimeError(error::InputPastEndOfFile);
}

void LineEditor::refuse() { console_.ringBell(); }

void LineEditor::ignoreKey() {}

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
