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

// The wording's words, with the sizes put in as single words.
std::vector<std::string> wordsOf(std::string_view wording, TerminalSize needed,
                                 TerminalSize window) {
  std::vector<std::string> words;
  while (!wording.empty()) {
    const std::size_t blank = std::min(wording.find(' '), wording.size());
    std::string word(wording.substr(0, blank));
    wording.remove_prefix(std::min(blank + 1, wording.size()));
    for (const auto& [mark, text] : {std::pair{std::string_view("{needed}"), sizeText(needed)},
                                     std::pair{std::string_view("{has}"), sizeText(window)}})
      if (const std::size_t at = word.find(mark); at != std::string::npos)
        word.replace(at, mark.size(), text);
    words.push_back(std::move(word));
  }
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

}  // namespace

TerminalSize leastWindowFor(int modelWidth) { return {kLeastRows, modelWidth}; }

bool windowShowsFrame(TerminalSize window, int modelWidth) {
  return window.rows >= kLeastRows && window.columns >= modelWidth;
}

std::vector<std::string> windowNoticeLines(TerminalSize needed, TerminalSize window) {
  const auto width = static_cast<std::size_t>(std::max(window.columns, 1));
  const auto rows = static_cast<std::size_t>(std::max(window.rows, 1));
  std::vector<std::string> lines;
  for (const std::string_view wording : kWordings) {
    lines = wrapped(wordsOf(wording, needed, window), width);
    if (lines.size() <= rows) return lines;
  }
  lines.resize(rows);
  return lines;
}

std::string windowNoticeBytes(TerminalSize needed, TerminalSize window) {
  std::string bytes(escape::kProgramMode);
  bytes += escape::kResetAttributes;
  bytes += escape::kCursorHome;
  bytes += escape::kEraseScreen;
  int row = 1;
  for (const std::string& line : windowNoticeLines(needed, window)) {
    if (row > 1) bytes += escape::cursorPosition(row, 1);
    bytes += line;
    ++row;
  }
  return bytes;
}

}  // namespace tarvelo
