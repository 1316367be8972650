// The script's answer loop, run on redirected streams: which answers ask the statement again; and
// what a plain-text reader (the web page's plain view) learns beside the text: the kind of each
// line asked for and the colours of the text.
#include "questionnaire/questionnaire.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "errors/run_time_error.h"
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

// A text line for the title and the exit prompt, a number for each statement and each time it is
// asked again; each statement asked, again too, and then the verdict shown; the heading and the
// yellow and blinking verdicts written in their colours, the rest in light grey.
TEST(Questionnaire, APlainReaderLearnsEachLineKindThePlaceAndTheColours) {
  const struct {
    const char* answers;
    const char* verdict;
    Verdict shown;
    bool coloured;
    bool blinking;
  } cases[] = {
      {"0000000000", "You do not seem to be suffering from serious depression.",
       Verdict::NotDepressed, false, false},
      {"1101100000", "You may be suffering from serious depression.", Verdict::MaySuffer, true,
       false},
      {"0010000000", "You have made a very serious statement and should seek immediate help!",
       Verdict::SeriousStatement, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers);
    testing::TestConsole plain({false, false});
    plain.keys.type("\r2\r");  // the first statement asked again
    for (const char* answer = c.answers; *answer != 0; ++answer) {
      plain.keys.code(static_cast<std::uint8_t>(*answer)).type("\r");
    }
    plain.keys.type("\r");
    ScriptProgress progress;
    runQuestionnaire(plain.console, progress);
    using enum LineKind;
    EXPECT_EQ(plain.keys.linesWanted(), (std::vector<LineKind>{Text, Number, Number, Number,
                                          Number, Number, Number, Number, Number, Number, Number,
                                          Number, Text}));
    std::vector<std::string> places = {"statement 1 of 10"};
    for (int number = 1; number <= 10; ++number)
      places.push_back("statement " + std::to_string(number) + " of 10");
    places.push_back("verdict " + std::to_string(static_cast<int>(c.shown)));
    EXPECT_EQ(plain.keys.placesReported(), places);
    const std::string& output = plain.output.bytes();
    const auto attributeOf = [&](std::string_view text) {
      const std::size_t at = output.find(text);
      EXPECT_NE(at, std::string::npos) << text;
      return plain.output.attributeAt(at);
    };
    EXPECT_EQ(foregroundOf(attributeOf("DEPRESSION TEST")), colorNumber(CgaColor::Red));
    const TextAttribute verdict = attributeOf(c.verdict);
    EXPECT_EQ(foregroundOf(verdict) != colorNumber(CgaColor::LightGrey), c.coloured);
    EXPECT_EQ(blinks(verdict), c.blinking);
    for (const char* plainText : {"This test will help you decide.", kFirst, "Or call 1-800"}) {
      const TextAttribute attribute = attributeOf(plainText);
      EXPECT_EQ(foregroundOf(attribute), colorNumber(CgaColor::LightGrey)) << plainText;
      EXPECT_FALSE(blinks(attribute)) << plainText;
    }
  }
}

// A standard output that fails at its nth write, as a closed pipe or a full disk would there.
class OutputFailingAt final : public OutputStream {
 public:
  explicit OutputFailingAt(int n) : n_(n) {}
  void write(std::string_view) override {
    if (++writes_ == n_) raiseRunTimeError(error::DeviceFault);
  }
  void flush() override {}

 private:
  int n_;
  int writes_ = 0;
};

// The fatal report names the statement in progress: whichever write fails, the statement it
// belongs to. Every statement that writes is named, in the order of the script.
TEST(Questionnaire, AFailingWriteNamesTheStatementItBelongsTo) {
  std::vector<int> named;
  for (int n = 1;; ++n) {
    ASSERT_LT(n, 1000) << "the run never ended";
    TextScreen screen;
    testing::ScriptedKeys keys;
    keys.type("\r1\r1\r0\r0\r0\r0\r0\r0\r0\r0\r\r");
    OutputFailingAt output(n);
    Console console(screen, ConsoleStreams{false, false}, &output, keys, nullptr);
    ScriptProgress progress;
    try {
      runQuestionnaire(console, progress);
      break;  // past the last write
    } catch (const RaisedRunTimeError& raised) {
      ASSERT_EQ(raised.number, error::DeviceFault);
      ASSERT_TRUE(progress.statement.has_value()) << "write " << n;
      EXPECT_EQ(progress.statement->segment, 0x1A2F);
      const int number = (progress.statement->offset - 0x10) / 8;
      ASSERT_EQ(progress.statement->offset, 0x10 + 8 * number) << "write " << n;
      if (named.empty() || named.back() != number) named.push_back(number);
    }
  }
  std::vector<int> expected;
  for (int title = 10; title <= 32; ++title) expected.push_back(title);  // the title's lines
  expected.push_back(40);                                                // "To begin"
  expected.push_back(41);                                                // the answer bar
  for (int asked = 50; asked <= 59; ++asked) expected.push_back(asked);  // the ten statements
  expected.push_back(72);                                                // the verdict
  for (int advice = 81; advice <= 97; ++advice) expected.push_back(advice);  // the advice
  expected.push_back(100);                                                   // "Press <ENTER>"
  EXPECT_EQ(named, expected);
}

}  // namespace
}  // namespace tarvelo
