#include "support/screen_rows.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "screen/cp437.h"
#include "screen/text_screen.h"

namespace tarvelo::testing {
namespace {

// What Comparison::check says of a line that is well formed but does not hold.
constexpr const char* kDiffers = "differs";

// One line of the expected block.
struct StatedLine {
  int row = 0;
  int column = 0;   // 0: the whole row
  char kind = '|';  // '|' characters, ':' colours
  std::u32string content;
};

std::u32string decodeUtf8(std::string_view bytes) {
  std::u32string text;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size()) {
      text.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    auto character = static_cast<char32_t>(length == 1 ? lead : lead & (0x7F >> length));
    for (std::size_t k = 1; k < static_cast<std::size_t>(length); ++k)
      character = (character << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3Fu);
    text.push_back(character);
    i += static_cast<std::size_t>(length);
  }
  return text;
}

std::string encodeUtf8(std::u32string_view text) {
  std::string bytes;
  for (char32_t character : text) appendUtf8(bytes, character);
  return bytes;
}

// "NN|text", "NN,CC|text" or "NN:mask", NN possibly a range "NN-MM": one line per row; empty
// for a line that is none of them.
std::vector<StatedLine> parseLine(std::string_view line) {
  std::size_t at = line.find_first_not_of(' ');
  auto number = [&]() -> int {
    int value = 0;
    const std::size_t start = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
      value = value * 10 + (line[at++] - '0');
    return at == start ? 0 : value;
  };
  StatedLine stated;
  stated.row = number();
  int lastRow = stated.row;
  if (at < line.size() && line[at] == '-') {
    ++at;
    lastRow = number();
  }
  if (stated.row == 0 || lastRow < stated.row) return {};
  if (at < line.size() && line[at] == ',') {
    ++at;
    stated.column = number();
    if (stated.column == 0) return {};
  }
  if (at >= line.size() || (line[at] != '|' && line[at] != ':')) return {};
  stated.kind = line[at];
  if (stated.kind == ':' && stated.column != 0) return {};
  stated.content = decodeUtf8(line.substr(at + 1));
  std::vector<StatedLine> rows;
  for (int row = stated.row; row <= lastRow; ++row) {
    rows.push_back(stated);
    rows.back().row = row;
  }
  return rows;
}

std::string colourName(int colour) {
  static const char* const kNames[] = {"black",     "blue",          "green",       "cyan",
                                       "red",       "magenta",       "brown",       "light grey",
                                       "dark grey", "light blue",    "light green", "light cyan",
                                       "light red", "light magenta", "yellow",      "white"};
  if (colour >= 0 && colour < 16) return kNames[colour];
  return colour == -1 ? "default" : "other";
}

std::string describe(const CellColours& colours) {
  return colourName(colours.foreground) + " on " + colourName(colours.background) +
         (colours.blink ? ", blinking" : "");
}

std::string rowLabel(const StatedLine& stated) {
  std::string label = std::to_string(stated.row);
  if (label.size() < 2) label.insert(0, " ");
  if (stated.column != 0) label += "," + std::to_string(stated.column);
  return label + stated.kind;
}

// The mask's letter for each column, '\0' where the mask does not check.
std::vector<char> maskLetters(const StatedLine& stated, int columns, std::string& problem) {
  std::vector<char> letters(static_cast<std::size_t>(columns), '\0');
  std::size_t column = 0;
  for (std::size_t i = 0; i < stated.content.size(); ++i) {
    const char32_t character = stated.content[i];
    if (character == U'*') {
      if (column == 0 || letters[column - 1] == '\0' || i + 1 != stated.content.size()) {
        problem = "'*' must follow a letter at the end of the mask";
        return {};
      }
      std::fill(letters.begin() + static_cast<std::ptrdiff_t>(column), letters.end(),
                letters[column - 1]);
      return letters;
    }
    if (column == letters.size()) {
      problem = "the mask is longer than the row";
      return {};
    }
    if (character != U' ') letters[column] = static_cast<char>(character);
    ++column;
  }
  return letters;
}

class Comparison {
 public:
  Comparison(const ScreenCapture& capture, const ColourLegend& legend)
      : capture_(capture), legend_(legend) {}

  // Checks one line; the empty string when it holds, else a problem with the line itself (or
  // kDiffers).
  std::string check(const StatedLine& stated) {
    if (stated.row > capture_.rows)
      return "row " + std::to_string(stated.row) + " is not on the screen";
    return stated.kind == ':' ? checkColours(stated) : checkCharacters(stated);
  }

  // The same line as the screen shows it.
  std::string actual(const StatedLine& stated) {
    std::u32string shown;
    if (stated.kind == ':') {
      for (int column = 1; column <= capture_.columns; ++column)
        shown.push_back(static_cast<unsigned char>(letterOf(stated.row, column)));
      const std::size_t runStart = shown.find_last_not_of(shown.back()) + 1;
      if (shown.size() - runStart >= 3) {
        shown.resize(runStart + 1);
        shown.push_back(U'*');
      }
    } else if (stated.column == 0) {
      shown = rowCharacters(stated.row, 1, capture_.columns);
      shown.erase(shown.find_last_not_of(U' ') + 1);
    } else {
      shown = rowCharacters(
          stated.row, stated.column,
          std::min(capture_.columns, stated.column + static_cast<int>(stated.content.size()) - 1));
    }
    return rowLabel(stated) + encodeUtf8(shown);
  }

  const std::vector<std::string>& unknownColours() const { return unknown_; }

 private:
  std::string checkCharacters(const StatedLine& stated) {
    std::u32string text = stated.content;
    const int first = stated.column == 0 ? 1 : stated.column;
    if (stated.column == 0 && static_cast<int>(text.size()) == capture_.columns + 1 &&
        text.back() == U'|')
      text.pop_back();
    const int last =
        stated.column == 0 ? capture_.columns : first + static_cast<int>(text.size()) - 1;
    if (first + static_cast<int>(text.size()) - 1 > capture_.columns)
      return "the text is longer than the row";
    for (int column = first; column <= last; ++column) {
      const auto index = static_cast<std::size_t>(column - first);
      const char32_t wanted = index < text.size() ? text[index] : U' ';
      if (capture_.cell(stated.row, column).character != wanted) return kDiffers;
    }
    return {};
  }

  std::string checkColours(const StatedLine& stated) {
    std::string problem;
    const std::vector<char> letters = maskLetters(stated, capture_.columns, problem);
    if (!problem.empty()) return problem;
    for (const char letter : letters) {
      if (letter != '\0' && !legend_.contains(letter))
        return std::string("the letter '") + letter + "' is not in the legend";
    }
    for (int column = 1; column <= capture_.columns; ++column) {
      const char letter = letters[static_cast<std::size_t>(column - 1)];
      if (letter != '\0' && capture_.cell(stated.row, column).colours != legend_.at(letter))
        return kDiffers;
    }
    return {};
  }

  char letterOf(int row, int column) {
    const CellColours& colours = capture_.cell(row, column).colours;
    for (const auto& [letter, legendColours] : legend_)
      if (legendColours == colours) return letter;
    const std::string note = describe(colours);
    if (std::find(unknown_.begin(), unknown_.end(), note) == unknown_.end())
      unknown_.push_back(note);
    return '?';
  }

  std::u32string rowCharacters(int row, int first, int last) const {
    std::u32string text;
    for (int column = first; column <= last; ++column)
      text.push_back(capture_.cell(row, column).character);
    return text;
  }

  const ScreenCapture& capture_;
  const ColourLegend& legend_;
  std::vector<std::string> unknown_;
};

}  // namespace

CapturedCell capturedCell(const Cell& cell) {
  return {cp437ToUnicode(cell.code),
          {foregroundOf(cell.attribute), backgroundOf(cell.attribute), blinks(cell.attribute)}};
}

ScreenCapture captureOf(const TextScreen& screen) {
  ScreenCapture capture;
  capture.rows = screen.rows();
  capture.columns = screen.width();
  capture.cursorRow = screen.cursorRow();
  capture.cursorColumn = screen.cursorColumn();
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.width(); ++column) {
      capture.cells.push_back(capturedCell(screen.cell(row, column)));
    }
  }
  return capture;
}

namespace {
void printWholeScreen(std::ostream& out, Comparison& comparison, const ScreenCapture& capture,
                      bool withMasks) {
  for (int row = 1; row <= capture.rows; ++row) {
    out << comparison.actual({row, 0, '|', {}}) << "\n";
    if (withMasks) out << comparison.actual({row, 0, ':', {}}) << "\n";
  }
  out << "cursor at " << capture.cursorRow << "," << capture.cursorColumn << "\n";
}
}  // namespace

std::string screenAsRows(const ScreenCapture& capture, const ColourLegend& legend) {
  Comparison comparison(capture, legend);
  std::ostringstream out;
  printWholeScreen(out, comparison, capture, !legend.empty());
  return out.str();
}

namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Rows first..last of one kind ('|' characters, ':' colours), a run of rows that read alike as
// one line "NN-MM|text".
std::string groupedRows(Comparison& comparison, int first, int last, char kind) {
  std::string out;
  for (int row = first; row <= last;) {
    const std::string line = comparison.actual({row, 0, kind, {}});
    const std::string content = line.substr(line.find(kind) + 1);
    int end = row;
    while (end < last) {
      const std::string next = comparison.actual({end + 1, 0, kind, {}});
      if (next.substr(next.find(kind) + 1) != content) break;
      ++end;
    }
    std::string label = std::to_string(row);
    if (end > row) label += "-" + std::to_string(end);
    if (label.size() < 2) label.insert(0, " ");
    out += label + kind + content + "\n";
    row = end + 1;
  }
  return out;
}

// The lines only one side has, by the longest common subsequence: "-" the recording's, "+" the
// screen's, in the order of the rows.
std::string lineDiff(const std::vector<std::string>& recorded,
                     const std::vector<std::string>& shown) {
  const std::size_t n = recorded.size();
  const std::size_t m = shown.size();
  std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      common[i][j] = recorded[i] == shown[j] ? common[i + 1][j + 1] + 1
                                             : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::ostringstream out;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && recorded[i] == shown[j]) {
      ++i;
      ++j;
    } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
      out << "-" << recorded[i++] << "\n";
    } else {
      out << "+" << shown[j++] << "\n";
    }
  }
  return out.str();
}

}  // namespace

std::string recordingMismatch(const ScreenCapture& capture, std::string_view name,
                              const ColourLegend& legend, RowSpan span) {
  const int last = span.last == 0 ? capture.rows : span.last;
  if (span.first < 1 || last > capture.rows || last < span.first)
    return "rows " + std::to_string(span.first) + " to " + std::to_string(last) +
           " are not on a screen of " + std::to_string(capture.rows) + " rows\n";
  Comparison comparison(capture, legend);
  std::string shown = groupedRows(comparison, span.first, last, '|');
  if (!legend.empty()) shown += groupedRows(comparison, span.first, last, ':');
  std::ostringstream problems;
  if (!comparison.unknownColours().empty()) {
    problems << "Colours not in the legend, shown as ?:";
    for (const std::string& note : comparison.unknownColours()) problems << " [" << note << "]";
    problems << "\n" << shown;
  }
  const std::string path =
      std::string(TARVELO_RECORDED_SCREENS) + "/" + std::string(name) + ".rows";
  const char* record = std::getenv("TARVELO_RECORD_SCREENS");
  if (record != nullptr && *record != '\0') {
    std::ofstream out(path, std::ios::binary);
    out << shown;
    if (!out.flush()) problems << "cannot write " << path << "\n";
    return problems.str();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems << "no recording at " << path << "; the screen:\n" << shown;
  } else {
    const std::string recorded((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (recorded != shown)
      problems << "The screen differs from " << path << " (- recorded, + shown):\n"
               << lineDiff(linesOf(recorded), linesOf(shown));
  }
  if (problems.str().empty()) return {};
  problems << "After a change of what the screen shows, record it again: "
              "TARVELO_RECORD_SCREENS=1 build-test/tests/screen_tests, then git diff "
              "tests/screen/recorded\n";
  return problems.str();
}

std::string screenMismatch(const ScreenCapture& capture, std::string_view expected,
                           const ColourLegend& legend) {
  std::vector<StatedLine> lines;
  std::ostringstream problems;
  int lineNumber = 0;
  for (std::size_t start = 0; start <= expected.size(); ++lineNumber) {
    const std::size_t end = std::min(expected.find('\n', start), expected.size());
    const std::string_view line = expected.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    if (const std::vector<StatedLine> stated = parseLine(line); !stated.empty()) {
      lines.insert(lines.end(), stated.begin(), stated.end());
    } else {
      problems << "line " << lineNumber + 1
               << " of the expected rows is not NN|text, NN,CC|text or NN:mask: \"" << line
               << "\"\n";
    }
  }
  if (lines.empty()) problems << "no rows are stated\n";
  Comparison comparison(capture, legend);
  std::ostringstream stated;
  std::ostringstream shown;
  bool differs = false;
  for (const StatedLine& line : lines) {
    const std::string problem = comparison.check(line);
    const bool mismatch = problem == kDiffers;
    if (!problem.empty() && !mismatch) problems << rowLabel(line) << " " << problem << "\n";
    differs = differs || mismatch;
    if (!mismatch) continue;
    stated << rowLabel(line) << encodeUtf8(line.content) << "\n";
    shown << comparison.actual(line) << "\n";
  }
  if (!differs && problems.str().empty()) return {};
  std::ostringstream message;
  message << problems.str();
  if (differs) message << "Expected:\n" << stated.str() << "Actual:\n" << shown.str();
  message << "The whole screen:\n";
  printWholeScreen(message, comparison, capture, !legend.empty());
  if (!comparison.unknownColours().empty()) {
    message << "Colours not in the legend, shown as ?:";
    for (const std::string& note : comparison.unknownColours()) message << " [" << note << "]";
    message << "\n";
  }
  if (!legend.empty()) {
    message << "Legend:";
    for (const auto& [letter, colours] : legend)
      message << " " << letter << " = " << describe(colours) << ";";
    message << "\n";
  }
  return message.str();
}

}  // namespace tarvelo::testing
