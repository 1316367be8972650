#include "terminal_codec/escape_sequences.h"

namespace tarvelo::escape {
namespace {

std::string controlSequence(std::string_view parameters, char final) {
  std::string sequence{kEscape, kCsiIntroducer};
  sequence += parameters;
  sequence += final;
  return sequence;
}

// CSI n <final>, with n left out where it is the default 1.
std::string counted(int n, char final) {
  return controlSequence(n == 1 ? std::string() : std::to_string(n), final);
}

}  // namespace

std::string cursorPosition(int row, int column) {
  std::string parameters;
  if (row != 1 || column != 1) parameters = std::to_string(row);
  if (column != 1) parameters += ';' + std::to_string(column);
  return controlSequence(parameters, 'H');
}

std::string cursorUp(int rows) { return counted(rows, 'A'); }
std::string cursorDown(int rows) { return counted(rows, 'B'); }
std::string cursorForward(int columns) { return counted(columns, 'C'); }
std::string cursorBack(int columns) { return counted(columns, 'D'); }
std::string cursorToColumn(int column) { return counted(column, 'G'); }
std::string eraseCharacters(int count) { return counted(count, 'X'); }

std::string scrollRegion(int top, int bottom) {
  return controlSequence(std::to_string(top) + ';' + std::to_string(bottom), 'r');
}

std::string cursorColour(std::string_view colour) {
  std::string sequence{kEscape, kOscIntroducer};
  sequence += "12;";
  sequence += colour;
  sequence += kBell;
  return sequence;
}

std::string graphicRendition(std::string_view parameters) {
  return controlSequence(parameters, 'm');
}

}  // namespace tarvelo::escape
