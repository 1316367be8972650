#include "input/line_editor.h"

#include <algorithm>
#include <cstring>

#include "errors/program_end.h"
#include "errors/run_time_error.h"

namespace tarvelo {
namespace {

constexpr std::uint8_t kBlank = ' ';

// Codes that are stored in the line as they come. 253 is swallowed; the other control codes are
// edit commands or refused.
bool isTypingCode(std::uint8_t code) {
  if (code >= 32) return code != 253;
  switch (code) {
    case 1: case 4: case 15: case 16: case 17: case 19:
    case 22: case 23: case 24: case 25: case 26:
      return true;
    default:
      return false;
  }
}

bool isWordCharacter(std::uint8_t code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

}  // namespace

// The echo reaches the screen unless both standard streams are redirected; then it goes nowhere.
LineEditor::LineEditor(Console& console)
    : console_(console),
      echo_(console.streams().stdoutIsConsole || console.streams().stdinIsConsole) {}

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
  console_.hideCursor();
}

bool LineEditor::step() {
  KeySource& keys = console_.keyboard();
  if (!keys.keyWaiting()) putPendingIntoLine();
  console_.showCursor(insertMode_ ? CursorShape::Insert : CursorShape::Overwrite);
  const Key key = keys.readKey();
  console_.hideCursor();
  handleKey(key);
  return complete_;
}

void LineEditor::handleKey(Key key) {
  if (key.kind == KeyKind::Character && isTypingCode(key.code)) {
    typeCharacter(key.code);
    return;
  }
  putPendingIntoLine();
  switch (key.kind) {
    case KeyKind::Character: handleCharacterCommand(key.code); break;
    case KeyKind::Extended: handleExtended(key); break;
    case KeyKind::EndOfInput: endOfInput();
  }
}

void LineEditor::handleCharacterCommand(std::uint8_t code) {
  switch (code) {
    case 2: wordLeft(); break;
    case 3: breakInput();
    case 5: eraseToEnd(); break;
    case 6: wordRight(); break;
    case 8: deleteLeft(); break;
    case 9: insertTab(); break;
    case 10: insertMode_ = false; break;  // Ctrl+J, Ctrl+Enter: nothing else
    case 11: toStart(); break;
    case 13: acceptLine(); break;
    case 14: toEnd(); break;
    case 18: insertMode_ = !insertMode_; break;
    case 20: console_.toggleFunctionKeyLine(); break;
    case 21: case 27: eraseLine(); break;
    case 28: cursorRight(); break;
    case 29: cursorLeft(); break;
    case 0: case 7: case 12: case 30: case 31: refuse(); break;
    default: break;  // 253
  }
}

void LineEditor::handleExtended(const Key& key) {
  switch (key.extended) {
    case ExtendedKey::Left: cursorLeft(); break;
    case ExtendedKey::Right: cursorRight(); break;
    case ExtendedKey::Home: toStart(); break;
    case ExtendedKey::End: toEnd(); break;
    case ExtendedKey::Insert: insertMode_ = !insertMode_; break;
    case ExtendedKey::Delete: deleteUnder(); break;
    case ExtendedKey::CtrlLeft: wordLeft(); break;
    case ExtendedKey::CtrlRight: wordRight(); break;
    case ExtendedKey::CtrlEnd: eraseToEnd(); break;
    case ExtendedKey::Up:
    case ExtendedKey::Down:
    case ExtendedKey::CtrlHome:
    case ExtendedKey::CtrlPageDown:
    case ExtendedKey::PageUp:
    case ExtendedKey::PageDown:
    case ExtendedKey::CtrlPageUp:
    case ExtendedKey::ShiftTab:
    case ExtendedKey::CtrlPrintScreen:
    case ExtendedKey::Ctrl2:
    case ExtendedKey::AltLetter:
    case ExtendedKey::AltTopRow:
    case ExtendedKey::ModifiedFunctionKey:
    case ExtendedKey::Unmappable:
      refuse();
      break;
    case ExtendedKey::FunctionKey:
    case ExtendedKey::Other:
    case ExtendedKey::None:
      break;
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
    if (length_ + count > kMaxLength) return refuse();
    std::memmove(&buffer_[cursor_ + count], &buffer_[cursor_], length_ - cursor_);
    length_ += count;
  } else {
    const std::size_t growth = cursor_ + count > length_ ? cursor_ + count - length_ : 0;
    if (length_ + growth > kMaxLength) return refuse();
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
  insertMode_ = false;
  const std::size_t oldLength = length_;
  length_ = 0;
  cursor_ = 0;
  buffer_[0] = 0;
  redraw(0, oldLength);
}

void LineEditor::eraseToEnd() {
  insertMode_ = false;
  const std::size_t oldLength = length_;
  length_ = cursor_;
  buffer_[length_] = 0;
  redraw(cursor_, oldLength);
}

void LineEditor::toStart() {
  insertMode_ = false;
  moveCursorTo(0);
}

void LineEditor::toEnd() {
  insertMode_ = false;
  moveCursorTo(length_);
  keepCursorOffRightEdge();
}

void LineEditor::cursorLeft() {
  insertMode_ = false;
  if (cursor_ > 0) moveCursorTo(cursor_ - 1);
}

// At the end of the line Right types a blank, so the line grows.
void LineEditor::cursorRight() {
  insertMode_ = false;
  if (cursor_ == length_) {
    putGroup(&kBlank, 1);
    return;
  }
  moveCursorTo(cursor_ + 1);
  keepCursorOffRightEdge();
}

void LineEditor::wordLeft() {
  insertMode_ = false;
  std::size_t index = cursor_;
  while (index > 0 && !isWordCharacter(buffer_[index - 1])) --index;
  while (index > 0 && isWordCharacter(buffer_[index - 1])) --index;
  moveCursorTo(index);
}

void LineEditor::wordRight() {
  insertMode_ = false;
  std::size_t index = cursor_;
  while (index < length_ && isWordCharacter(buffer_[index])) ++index;
  while (index < length_ && !isWordCharacter(buffer_[index])) ++index;
  moveCursorTo(index);
  keepCursorOffRightEdge();
}

// Tab stops count from the start of the line, not from the screen column.
void LineEditor::insertTab() {
  static constexpr std::array<std::uint8_t, 8> kBlanks{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  putGroup(kBlanks.data(), 8 - cursor_ % 8);
}

// The screen cursor ends just after the line, past the right edge when the line ends in the last
// column, so that the caller's line end lands on the row below the line.
void LineEditor::acceptLine() {
  insertMode_ = false;
  moveCursorTo(length_);
  complete_ = true;
}

void LineEditor::breakInput() {
  insertMode_ = false;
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
    if (echo_) console_.putChar(kBlank);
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
    if (echo_) console_.putChar(buffer_[shownIndex_]);
}

void LineEditor::stepBackTo(std::size_t index) {
  for (; shownIndex_ > index; --shownIndex_) stepBackOneCell();
}

// One cell back from column 1 is the last column of the row above; from past the right edge it
// is the last column of the same row.
void LineEditor::stepBackOneCell() {
  if (!echo_) return;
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
  if (!echo_) return;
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
