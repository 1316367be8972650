#include "terminal_codec/window_notice.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "terminal_codec/escape_sequences.h"

namespace tarvelo {
namespace {

constexpr int kLeastRows = 24;

// From the most to the least said; {needed} and {has} stand for the sizes.
constexpr std::array<std::string_view, 5> kWordings = {
    "Tarvelo needs a window of at least {needed}. This one is {has}. Please make it larger.",
    "Tarvelo needs a window of at least {needed}. This one is {has}.",
    "Window too small: needs {needed}, has {has}.",
    "Too small: needs {needed}",
    "{needed}",
};

std::string sizeText(TerminalSize size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

// The words between single blanks; two blanks in a row leave an empty word, which keeps them.
std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  while (!text.empty()) {
    const std::size_t blank = std::min(text.find(' '), text.size());
    words.emplace_back(text.substr(0, blank));
    text.remove_prefix(std::min(blank + 1, text.size()));
  }
  return words;
}

// The wording's words, with the sizes put in as single words.
std::vector<std::string> wordsOf(std::string_view wording, TerminalSize needed,
                                 TerminalSize window) {
  std::vector<std::string> words = wordsOf(wording);
  for (std::string& word : words)
    for (const auto& [mark, text] : {std::pair{std::string_view("{needed}"), sizeText(needed)},
                                     std::pair{std::string_view("{has}"), sizeText(window)}})
      if (const std::size_t at = word.find(mark); at != std::string::npos)
        word.replace(at, mark.size(), text);
  return words;
}

// Greedy wrapping at blanks; a word wider than the line is cut into pieces that fill it.
std::vector<std::string> wrapped(const std::vector<std::string>& words, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::string_view word : words) {
    if (!line.empty() && line.size() + 1 + word.size() <= width) {
      line += ' ';
      line += word;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    while (word.size() > width) {
      lines.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The notice in `rowsGiven` rows of the window.
std::vector<std::string> noticeLines(TerminalSize needed, TerminalSize window, int rowsGiven) {
  const auto width = static_cast<std::size_t>(std::max(window.columns, 1));
  const auto rows = static_cast<std::size_t>(std::max(rowsGiven, 1));
  std::vector<std::string> lines;
  for (const std::string_view wording : kWordings) {
    lines = wrapped(wordsOf(wording, needed, window), width);
    if (lines.size() <= rows) return lines;
  }
  lines.resize(rows);
  return lines;
}

}  // namespace

TerminalSize leastWindowFor(int modelWidth) { return {kLeastRows, modelWidth}; }

bool windowShowsFrame(TerminalSize window, int modelWidth) {
  return window.rows >= kLeastRows && window.columns >= modelWidth;
}

std::vector<std::string> windowNoticeLines(TerminalSize needed, TerminalSize window) {
  return noticeLines(needed, window, window.rows);
}

std::vector<std::string> windowNoticeLines(TerminalSize needed, TerminalSize window,
                                           const std::vector<std::string>& endLines) {
  const auto width = static_cast<std::size_t>(std::max(window.columns, 1));
  const int rows = std::max(window.rows, 1);
  std::vector<std::string> end;
  for (const std::string& line : endLines) {
    if (end.empty() && line.empty()) continue;  // the line break before a report
    std::vector<std::string> pieces = wrapped(wordsOf(line), width);
    if (pieces.empty()) pieces.emplace_back();
    end.insert(end.end(), pieces.begin(), pieces.end());
  }
  if (end.empty()) return windowNoticeLines(needed, window);
  const int endRows = static_cast<int>(end.size());
  if (endRows >= rows) return {end.end() - rows, end.end()};
  std::vector<std::string> lines;
  if (endRows + 1 < rows) {
    lines = noticeLines(needed, window, rows - endRows - 1);
    lines.emplace_back();
  }
  lines.insert(lines.end(), end.begin(), end.end());
  return lines;
}

std::string windowNoticeBytes(TerminalSize needed, TerminalSize window,
                              const std::vector<std::string>& endLines) {
  std::string bytes(escape::kProgramMode);
  bytes += escape::kResetAttributes;
  bytes += escape::kCursorHome;
  bytes += escape::kEraseScreen;
  int row = 1;
  for (const std::string& line : windowNoticeLines(needed, window, endLines)) {
    if (row > 1) bytes += escape::cursorPosition(row, 1);
    bytes += line;
    ++row;
  }
  return bytes;
}

}  // namespace tarvelo
