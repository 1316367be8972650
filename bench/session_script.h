// The keys of the measured sessions, burst by burst, as a terminal sends them.
#pragma once

#include <string>
#include <vector>

namespace tarvelo::bench {

inline constexpr char kEnter[] = "\r";
inline constexpr char kBackspace[] = "\x7f";
inline constexpr char kEscape[] = "\x1b";

// The ten answers of both sessions: YES to statements 1, 3 and 7.
inline constexpr char kAnswers[] = "1010001000";

// Title Enter, ten answers typed one key at a time, the exit Enter.
inline std::vector<std::string> plainSession() {
  std::vector<std::string> bursts{kEnter};
  for (const char answer : std::string(kAnswers)) {
    bursts.emplace_back(1, answer);
    bursts.emplace_back(kEnter);
  }
  bursts.emplace_back(kEnter);
  return bursts;
}

// A 255-character paste, as typed-ahead text: words and digits.
inline std::string pastedLine() {
  std::string text;
  const std::string words = "typed ahead 0123456789 ";
  while (text.size() < 255) text += words;
  text.resize(255);
  return text;
}

// Where the single-key figures are taken: at statement 1, in this order.
struct KeyStep {
  enum : std::size_t {
    Character = 1,  // a character typed at the end of the (empty) line
    Backspace,      // deleting it again
    Paste,          // 255 characters at once
    Escape,         // erasing the full line
  };
};

inline std::vector<std::string> keySession() {
  std::vector<std::string> bursts = plainSession();
  // After the title Enter: type "1", take it back, paste a full line, erase it; then answer.
  bursts.insert(bursts.begin() + 1, {"1", kBackspace, pastedLine(), kEscape});
  return bursts;
}

}  // namespace tarvelo::bench
