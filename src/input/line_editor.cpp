#include "input/line_editor_internals.h"

#include <algorithm>
#include <cstring>

#include "errors/program_end.h"
#include "errors/run_time_error.h"

namespace tarvelo {

enum class EditCommand : std::uint8_t {
  AcceptLine, DeleteLeft, DeleteUnder, EraseLine, EraseToEnd, ToStart, ToEnd, CursorLeft,
  CursorRight, WordLeft, WordRight, ToggleInsert, InsertTab, ToggleKeyLine, BreakInput,
  EndOfInput,
  Nothing,  // no change, no bell
  Refuse,   // the bell, no change
};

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

// What a key does to insert mode before its command runs.
enum class InsertEffect : std::uint8_t { Off, Kept, Flipped };

struct Binding {
  Key key;
  EditCommand command;
  InsertEffect insert;
};

constexpr Key character(std::uint8_t code) { return Key::character(code); }
constexpr Key named(ExtendedKey key) { return Key::named(key); }

using enum EditCommand;
using enum InsertEffect;

// Every key that does not type a character: its command, and what it does to insert mode before
// the command runs. A key without a character that is not listed is ignored.
constexpr std::array kBindings = {
    Binding{character(control_code::Enter), AcceptLine, Off},
    Binding{character(control_code::Backspace), DeleteLeft, Kept},
    Binding{named(ExtendedKey::Delete), DeleteUnder, Kept},
    Binding{character(control_code::Escape), EraseLine, Off},
    Binding{character(control_code::CtrlU), EraseLine, Off},
    Binding{named(ExtendedKey::CtrlEnd), EraseToEnd, Off},
    Binding{character(control_code::CtrlE), EraseToEnd, Off},
    Binding{named(ExtendedKey::Home), ToStart, Off},
    Binding{character(control_code::CtrlK), ToStart, Off},
    Binding{named(ExtendedKey::End), ToEnd, Off},
    Binding{character(control_code::CtrlN), ToEnd, Off},
    Binding{named(ExtendedKey::Left), CursorLeft, Off},
    Binding{character(control_code::CtrlRightBracket), CursorLeft, Off},
    Binding{named(ExtendedKey::Right), CursorRight, Off},
    Binding{character(control_code::CtrlBackslash), CursorRight, Off},
    Binding{named(ExtendedKey::CtrlLeft), WordLeft, Off},
    Binding{character(control_code::CtrlB), WordLeft, Off},
    Binding{named(ExtendedKey::CtrlRight), WordRight, Off},
    Binding{character(control_code::CtrlF), WordRight, Off},
    Binding{named(ExtendedKey::Insert), ToggleInsert, Flipped},
    Binding{character(control_code::CtrlR), ToggleInsert, Flipped},
    Binding{character(control_code::Tab), InsertTab, Kept},
    Binding{character(control_code::CtrlT), ToggleKeyLine, Kept},
    Binding{character(control_code::CtrlC), BreakInput, Off},
    Binding{character(control_code::CtrlJ), Nothing, Off},
    Binding{Key::endOfInput(), EndOfInput, Kept},
    Binding{named(ExtendedKey::Up), Refuse, Kept},
    Binding{named(ExtendedKey::Down), Refuse, Kept},
    Binding{named(ExtendedKey::CtrlHome), Refuse, Kept},
    Binding{named(ExtendedKey::CtrlPageDown), Refuse, Kept},
    Binding{character(control_code::CtrlG), Refuse, Kept},
    Binding{character(control_code::CtrlL), Refuse, Kept},
    Binding{character(control_code::CtrlCaret), Refuse, Kept},
    Binding{character(control_code::CtrlMinus), Refuse, Kept},
    Binding{character(control_code::Null), Refuse, Kept},
    Binding{named(ExtendedKey::PageUp), Refuse, Kept},
    Binding{named(ExtendedKey::PageDown), Refuse, Kept},
    Binding{named(ExtendedKey::CtrlPageUp), Refuse, Kept},
    Binding{named(ExtendedKey::ShiftTab), Refuse, Kept},
    Binding{named(ExtendedKey::CtrlPrintScreen), Refuse, Kept},
    Binding{named(ExtendedKey::Ctrl2), Refuse, Kept},
    Binding{named(ExtendedKey::AltLetter), Refuse, Kept},
    Binding{named(ExtendedKey::AltTopRow), Refuse, Kept},
    Binding{named(ExtendedKey::ModifiedFunctionKey), Refuse, Kept},
    Binding{named(ExtendedKey::Unmappable), Refuse, Kept},
    Binding{named(ExtendedKey::FunctionKey), Nothing, Kept},
    Binding{character(kIgnoredCode), Nothing, Kept},
};

constexpr Binding kIgnored{named(ExtendedKey::Other), Nothing, Kept};

// A character key is bound by its code, another key by its name alone (the letter of Alt+letter
// and the number of a function key do not matter).
bool binds(const Key& bound, const Key& pressed) {
  if (bound.kind != pressed.kind) return false;
  switch (pressed.kind) {
    case KeyKind::Character: return bound.code == pressed.code;
    case KeyKind::Extended: return bound.extended == pressed.extended;
    case KeyKind::EndOfInput: return true;
  }
  return false;
}

const Binding& bindingFor(const Key& key) {
  for (const Binding& binding : kBindings)
    if (binds(binding.key, key)) return binding;
  return kIgnored;
}

}  // namespace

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
  buffer_[0] = 0;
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
  if (key.kind == KeyKind::Character && isTypingCode(key.code)) {
    typeCharacter(key.code);
    return;
  }
  putPendingIntoLine();
  const Binding& binding = bindingFor(key);
  switch (binding.insert) {
    case InsertEffect::Off: insertMode_ = false; break;
    case InsertEffect::Flipped: insertMode_ = !insertMode_; break;
    case InsertEffect::Kept: break;
  }
  run(binding.command);
}

void LineEditor::run(EditCommand command) {
  switch (command) {
    case AcceptLine: return acceptLine();
    case DeleteLeft: return deleteLeft();
    case DeleteUnder: return deleteUnder();
    case EraseLine: return eraseLine();
    case EraseToEnd: return eraseToEnd();
    case ToStart: return moveCursorTo(0);
    case ToEnd: return toEnd();
    case CursorLeft: return cursorLeft();
    case CursorRight: return cursorRight();
    case WordLeft: return wordLeft();
    case WordRight: return wordRight();
    case ToggleInsert: return;  // the insert column did it; the cursor shape follows at the wait
    case InsertTab: return insertTab();
    case ToggleKeyLine: return console_.toggleFunctionKeyLine();
    case BreakInput: return breakInput();
    case EndOfInput: return endOfInput();
    case Nothing: return;
    case Refuse: return refuse();
  }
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
  buffer_[length_] = 0;
  const std::size_t firstChanged = cursor_;
  cursor_ += count;
  redraw(firstChanged, oldLength);
}

void LineEditor::deleteLeft() {
  if (length_ == 0) return;
  const std::size_t oldLength = length_;
  if (cursor_ > 0) --cursor_;
  std::memmove(&buffer_[cursor_], &buffer_[cursor_ + 1], length_ - cursor_ - 1);
  buffer_[--length_] = 0;
  redraw(cursor_, oldLength);
}

void LineEditor::deleteUnder() {
  if (cursor_ == length_) return;
  const std::size_t oldLength = length_;
  std::memmove(&buffer_[cursor_], &buffer_[cursor_ + 1], length_ - cursor_ - 1);
  buffer_[--length_] = 0;
  redraw(cursor_, oldLength);
}

void LineEditor::eraseLine() {
  const std::size_t oldLength = length_;
  length_ = 0;
  cursor_ = 0;
  buffer_[0] = 0;
  redraw(0, oldLength);
}

void LineEditor::eraseToEnd() {
  const std::size_t oldLength = length_;
  length_ = cursor_;
  buffer_[length_] = 0;
  redraw(cursor_, oldLength);
}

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
  for (; shownIndex_ < index; ++shownIndex_)
    console_.putChar(buffer_[shownIndex_]);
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
