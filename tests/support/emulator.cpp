/*
 * Feeds bytes to a libvterm terminal and reads its screen back as characters and CGA colour
 * numbers. feed hands bytes straight to feedRaw or, once background colour erase is off, cuts them
 * into tokens and puts background changes around those that blank cells. While libvterm parses, it
 * calls back into the Emulator, which is how the cursor's look, bells and query replies arrive.
 * The text and attribute readers all go through cell, which checks bounds and turns 1-based
 * positions into libvterm's.
 */
#include "support/emulator.h"

#include <vterm.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "support/terminal_output.h"

namespace tarvelo::screen_test {
namespace {

// ANSI has red in bit 0 and blue in bit 2, CGA the reverse, so the table swaps them: ANSI 1 (red)
// is CGA 4, ANSI 3 is CGA 6.
constexpr std::array<int, 8> kCgaOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<Rgb, 16> kCgaRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// Returns the CGA number and fills the RGB fields.
int colourNumber(const VTermColor& colour, bool foreground, int& index, bool& isRgb, Rgb& rgb) {
  index = -1;
  isRgb = false;
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    index = colour.indexed.idx;
    return cgaColourOfAnsiIndex(index);
  }
  isRgb = true;
  rgb = Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  // Only an exact match counts: AA5500 gives 6, but AF5F00 sent as RGB gives kOtherColour,
  // although palette entry 130 gives 6.
  for (int number = 0; number < 16; ++number) {
    if (kCgaRgb[static_cast<std::size_t>(number)] == rgb) return number;
  }
  return kOtherColour;
}

}  // namespace

int cgaColourOfAnsiIndex(int index) {
  // The low three bits are mapped and the bright bit is kept: index 9 becomes 4 + 8 = 12.
  if (index >= 0 && index <= 15)
    return kCgaOfAnsi[static_cast<std::size_t>(index & 7)] + (index & 8);
  const auto* entry = std::find(kPaletteEntryOfCga.begin(), kPaletteEntryOfCga.end(), index);
  return entry != kPaletteEntryOfCga.end() ? static_cast<int>(entry - kPaletteEntryOfCga.begin())
                                           : kOtherColour;
}

// Throws std::out_of_range for kDefaultColour and kOtherColour, because the cast turns a negative
// number into a huge index.
Rgb cgaRgb(int colour) { return kCgaRgb.at(static_cast<std::size_t>(colour)); }

// Stays outside the unnamed namespace because the Emulator's friend declaration names it in this
// one. Each callback gets its Emulator back from user.
struct EmulatorCallbacks {
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        // Tested before the member is overwritten, so showing a cursor that is already visible
        // adds nothing.
        if (value->boolean != 0 && !self->cursorVisible_) ++self->cursorShows_;
        self->cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK: self->cursorBlink_ = value->boolean != 0; break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursorShape_ =
            value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorState::Shape::Underline
            : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorState::Shape::Bar
                                                               : CursorState::Shape::Block;
        break;
      default: break;
    }
    // A non-zero result accepts the property; on 0 libvterm would not store the new value.
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<Emulator*>(user)->bells_;
    return 1;
  }
  static void output(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<Emulator*>(user);
    // The view borrows the bytes for this call, so a sink that keeps them must copy.
    if (self->replySink_) self->replySink_(std::string_view(bytes, length));
  }
};

namespace {
// libvterm keeps a pointer to this table, so it needs static lifetime, and its entries must follow
// the library's order.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                          // damage
    nullptr,                          // moverect
    nullptr,                          // movecursor
    &EmulatorCallbacks::setTermProp,  // settermprop
    &EmulatorCallbacks::bell,         // bell
    nullptr,                          // resize
    nullptr,                          // sb_pushline
    nullptr,                          // sb_popline
};
}  // namespace

Emulator::Emulator(int rows, int columns, bool utf8)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  if (vterm_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_, utf8 ? 1 : 0);
  vterm_output_set_callback(vterm_, &EmulatorCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  // Set before the reset so that properties it reports reach this object. cursorVisible_ starts
  // true, so a shown cursor is not counted here.
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() { vterm_free(vterm_); }

void Emulator::feed(std::string_view bytes) {
  if (backgroundColourErase_) return feedRaw(bytes);
  // Bytes held back by the last call come first, so a sequence split over two feeds becomes one
  // token.
  unparsed_ += bytes;
  const std::vector<testing::TerminalToken> tokens = testing::readTerminalOutput(unparsed_);
  std::size_t used = 0;
  for (const testing::TerminalToken& token : tokens) {
    // A sequence cut off at the end waits for the rest.
    if (token.kind == testing::TerminalToken::Kind::Malformed &&
        used + token.bytes.size() == unparsed_.size())
      break;
    used += token.bytes.size();
    if (!erases(token)) {
      feedRaw(token.bytes);
      continue;
    }
    // The pen must be read before SGR 49 overwrites it. With background 4, ESC[K goes out as
    // ESC[49m, ESC[K, ESC[48;5;4m: the blanked cells get the default background and later text is
    // still on blue.
    const std::string background = backgroundRendition();
    feedRaw("\x1b[49m");
    feedRaw(token.bytes);
    feedRaw(background);
  }
  unparsed_.erase(0, used);
}

void Emulator::feedRaw(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
}

// The controls that blank cells: line feeds (which scroll at the bottom margin), index and
// reverse index, and the erase, insert, delete and scroll sequences.
bool Emulator::erases(const testing::TerminalToken& token) {
  using Kind = testing::TerminalToken::Kind;
  const std::string_view bytes = token.bytes;
  switch (token.kind) {
    case Kind::Control: return bytes == "\n" || bytes == "\v" || bytes == "\f";
    case Kind::EscapeSequence:  // IND, NEL and RI (octal escapes: D and E are hex digits)
      return bytes == "\033D" || bytes == "\033E" || bytes == "\033M";
    case Kind::ControlSequence: {
      const char final = bytes.back();
      // An intermediate byte before the final makes it a different control: ESC[2 @, with a space
      // before the @, inserts nothing. Without parameters this byte is the [, which is outside the
      // range.
      const char before = bytes[bytes.size() - 2];
      const bool intermediate = before >= 0x20 && before <= 0x2F;
      return !intermediate && std::string_view("KJX@PLMST").find(final) != std::string_view::npos;
    }
    default: return false;
  }
}

// The SGR that sets the pen's background again.
std::string Emulator::backgroundRendition() const {
  VTermValue value{};
  vterm_state_get_penattr(vterm_obtain_state(vterm_), VTERM_ATTR_BACKGROUND, &value);
  const VTermColor& colour = value.color;
  if (VTERM_COLOR_IS_DEFAULT_BG(&colour)) return "\x1b[49m";
  if (VTERM_COLOR_IS_INDEXED(&colour))
    return "\x1b[48;5;" + std::to_string(colour.indexed.idx) + "m";
  return "\x1b[48;2;" + std::to_string(colour.rgb.red) + ";" + std::to_string(colour.rgb.green) +
         ";" + std::to_string(colour.rgb.blue) + "m";
}

void Emulator::resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

ScreenCell Emulator::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    throw std::out_of_range("cell outside the emulator's screen");
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell cell;
  // Only the first code point is taken, so combining marks in the cell are not reported.
  cell.character = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  cell.foreground =
      colourNumber(raw.fg, true, cell.foregroundIndex, cell.foregroundIsRgb, cell.foregroundRgb);
  cell.background =
      colourNumber(raw.bg, false, cell.backgroundIndex, cell.backgroundIsRgb, cell.backgroundRgb);
  cell.blink = raw.attrs.blink != 0;
  cell.bold = raw.attrs.bold != 0;
  cell.reverse = raw.attrs.reverse != 0;
  return cell;
}

int Emulator::attribute(int row, int column) const {
  const ScreenCell at = cell(row, column);
  // Both special colour numbers are negative. A background above 7 would spill into the blink bit:
  // 9 << 4 is 0x90.
  if (at.foreground < 0 || at.background < 0 || at.background > 7) return -1;
  return (at.blink ? 0x80 : 0) | (at.background << 4) | at.foreground;
}

CursorState Emulator::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return CursorState{position.row + 1, position.col + 1, cursorVisible_, cursorBlink_,
                     cursorShape_};
}

std::string Emulator::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) appendUtf8(text, cell(row, column).character);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which erases everything.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Emulator::text() const {
  std::string all;
  // Three rows with ab in the first end as ab and one line end. Blank rows above text stay, and a
  // blank screen gives one line end.
  for (int row = 1; row <= rows_; ++row) all += rowText(row) + "\n";
  while (all.size() >= 2 && all.ends_with("\n\n")) all.pop_back();
  return all;
}

std::string Emulator::transcript() const {
  const CursorState at = cursor();
  std::ostringstream out;
  out << "\n    +" << std::string(static_cast<std::size_t>(columns_), '-') << "+\n";
  for (int row = 1; row <= rows_; ++row) {
    // Built at full width instead of through rowText, whose trimming would pull the right bar in.
    std::string line;
    for (int column = 1; column <= columns_; ++column)
      appendUtf8(line, cell(row, column).character);
    out << (row < 10 ? "   " : "  ") << row << "|" << line << "|"
        << (row == at.row ? " <- cursor" : "") << "\n";
  }
  out << "    +" << std::string(static_cast<std::size_t>(columns_), '-') << "+\n"
      << "    cursor at " << at.row << "," << at.column << (at.visible ? " shown" : " hidden")
      << (at.shape == CursorState::Shape::Underline ? " underline"
          : at.shape == CursorState::Shape::Bar     ? " bar"
                                                    : " block")
      << "\n";
  return out.str();
}

bool Emulator::contains(std::string_view utf8Text) const {
  for (int row = 1; row <= rows_; ++row) {
    // The row is searched untrimmed, so text with trailing blanks can match, while text wrapped
    // onto the next row cannot.
    std::string line;
    for (int column = 1; column <= columns_; ++column)
      appendUtf8(line, cell(row, column).character);
    if (line.find(utf8Text) != std::string::npos) return true;
  }
  return false;
}

testing::ScreenCapture captureOf(const Emulator& emulator) {
  testing::ScreenCapture capture;
  capture.rows = emulator.rows();
  capture.columns = emulator.columns();
  const CursorState cursor = emulator.cursor();
  capture.cursorRow = cursor.row;
  capture.cursorColumn = cursor.column;
  // Cells are appended row by row: with 80 columns, row 2, column 1 becomes entry 80, counted from
  // 0.
  for (int row = 1; row <= emulator.rows(); ++row) {
    for (int column = 1; column <= emulator.columns(); ++column) {
      const ScreenCell cell = emulator.cell(row, column);
      capture.cells.push_back({cell.character, {cell.foreground, cell.background, cell.blink}});
    }
  }
  return capture;
}

}  // namespace tarvelo::screen_test
