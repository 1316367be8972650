// The script's answer loop, run on redirected streams: which answers ask the statement again.
#include "questionnaire/questionnaire.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_consoles.h"

namespace tarvelo {
namespace {

constexpr char kFirst[] = "1. I feel downhearted, blue and sad. ";
constexpr char kSecond[] = "2. I don't enjoy the things that I used to do. ";

// Only an answer greater than 1 is asked again, however little greater; 1 itself, and anything
// that converts to it, is taken.
TEST(Questionnaire, AnAnswerGreaterThanOneAsksTheStatementAgain) {
  const struct {
    const char* answer;
    bool askedAgain;
  } cases[] = {
      {"1.5", true}, {"1.0000001", true}, {"2", true}, {"1", false},
      {"0.99999999", false}, {"1.00000005", false}, {"-3", false}, {"0.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    std::string input = std::string("\r") + c.answer + "\r";
    if (c.askedAgain) input += "0\r";
    for (int i = 0; i < 9; ++i) input += "0\r";
    input += "\r";
    testing::RedirectedConsole redirected(input, false);
    ScriptProgress progress;
    runQuestionnaire(redirected.console, progress);
    const std::string& output = redirected.output.bytes();
    const std::string typed = kFirst + std::string(c.answer) + "\r\n";
    const std::size_t answered = output.find(typed);
    ASSERT_NE(answered, std::string::npos) << output;
    const std::string next = c.askedAgain ? kFirst : kSecond;
    EXPECT_EQ(output.substr(answered + typed.size(), next.size()), next);
  }
}

}  // namespace
}  // namespace tarvelo
