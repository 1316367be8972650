// Screens stated as text: what a stated row claims, and what a failure prints.
#include "support/screen_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/text_screen.h"

namespace tarvelo::testing {
namespace {

// Row 3: "ab" in yellow on blue from column 5; row 4 holds "x" in column 80.
TextScreen sampleScreen() {
  TextScreen screen;
  screen.setColor(14, 1);
  screen.locate(3, 5);
  screen.writeText("ab");
  screen.setColor(7, 0);
  screen.locate(4, 80);
  screen.writeText("x");
  return screen;
}

const ColourLegend kLegend = {{'y', {14, 1}}, {'.', {7, 0}}};

TEST(ScreenRows, WhatAStatedLineClaims) {
  const struct {
    std::string rows;
    bool holds;
  } cases[] = {
      {" 3|    ab", true},
      {" 3|    ab   ", true},            // trailing blanks say the same
      {" 3|    a", false},               // a whole row: nothing may follow the text
      {" 3|   ab", false},
      {" 3,5|ab", true},                 // a region: only the cells it covers
      {" 3,5|a", true},
      {" 3,6|a", false},
      {"1-2|\n5-25|", true},             // a range of blank rows
      {"1-3|", false},
      {" 3:....yy.*", true},
      {" 3:    yy", true},               // blank cells of the mask are not checked
      {" 3:....y", true},
      {" 3:.....y", false},
      {" 3:y*", false},
      {" 4|" + std::string(79, ' ') + "x", true},
      {" 4|" + std::string(79, ' ') + "x|", true},  // a frame closing the row
      {"\n 3|    ab\n\n 4,80|x\n", true},
  };
  const TextScreen screen = sampleScreen();
  for (const auto& c : cases)
    EXPECT_EQ(screenMismatch(captureOf(screen), c.rows, kLegend).empty(), c.holds) << c.rows;
}

TEST(ScreenRows, AMistakeInTheStatedRowsFailsAndSaysWhere) {
  const TextScreen screen = sampleScreen();
  for (const char* rows : {"", "\n  \n", "3 ab", "x|ab", " 3:yq", " 3:*", " 3:y*y", "26|", " 3,0|a", " 3,5:y",
                           " 3|" "                                                              "
                           "                   too long"}) {
    const std::string message = screenMismatch(captureOf(screen), rows, kLegend);
    EXPECT_NE(message, "") << rows;
    EXPECT_EQ(message.find("Expected:"), std::string::npos) << message;  // not a difference
  }
}

TEST(ScreenRows, AFailureShowsTheRowsAsTheyAreInTheSameForm) {
  TextScreen screen = sampleScreen();
  screen.setColor(4, 1);
  screen.locate(3, 7);
  screen.writeText("c");
  const std::string message = screenMismatch(captureOf(screen), " 3|    ab\n 3:    yyy\n 4,80|x", kLegend);
  EXPECT_NE(message.find("Expected:\n 3|    ab\n 3:    yyy\nActual:\n 3|    abc\n 3:....yy?.*\n"),
            std::string::npos)
      << message;
  EXPECT_NE(message.find("shown as ?: [red on blue]"), std::string::npos) << message;
  EXPECT_NE(message.find("The whole screen:\n 1|\n 1:.*\n"), std::string::npos) << message;
  EXPECT_NE(message.find(" 4|" + std::string(79, ' ') + "x\n"), std::string::npos) << message;
  EXPECT_EQ(message.find("4,80|"), std::string::npos) << "a row that holds is not repeated";
}

}  // namespace
}  // namespace tarvelo::testing
