#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "support/screen_assert.h"
#include "support/test_consoles.h"

namespace tarvelo {
namespace {

using testing::RecordingDisplay;
using testing::RecordingOutput;
using testing::rowText;
using testing::rowTrimmed;
using testing::screenShows;
using testing::ScriptedKeys;

// Keys in groups, each group starting after a pause. The screen is kept as it stands at every
// wait of the editor, the moment the user sees it: after the keys read so far, with the typed
// characters that no waiting key holds back put into the line.
class WatchedKeys final : public KeySource {
 public:
  explicit WatchedKeys(const TextScreen& screen) : screen_(screen) {}

  ScriptedKeys& nextGroup() { return groups_.emplace_back(); }
  // The screen when the editor waited for key `index` (from 0), or after group `group`.
  const TextScreen& atWait(std::size_t index) const { return waits_.at(index); }
  const TextScreen& after(std::size_t group) const { return waits_.at(groupEnds_.at(group)); }

  bool keyWaiting() override { return next_ < groups_.size() && groups_[next_].keyWaiting(); }
  Key readKey() override {
    waits_.push_back(screen_);
    for (; next_ < groups_.size() && groups_[next_].exhausted(); ++next_)
      groupEnds_.push_back(waits_.size() - 1);
    return next_ < groups_.size() ? groups_[next_].readKey() : Key::endOfInput();
  }
  void discardWaitingKeys() override {}

 private:
  const TextScreen& screen_;
  std::deque<ScriptedKeys> groups_;
  std::size_t next_ = 0;
  std::vector<TextScreen> waits_;
  std::vector<std::size_t> groupEnds_;
};

// One line edited on an 80 x 25 screen with a display, from the cell just after a prompt.
struct LineEdit {
  explicit LineEdit(int row = 1, int column = 1, std::string_view prompt = "") {
    console.locate(row, column);
    console.writeText(prompt);
  }
  // Keys typed one at a time after what came before (see ScriptedKeys::script).
  LineEdit& then(std::string_view keys) {
    watched.nextGroup().script(keys);
    return *this;
  }
  ScriptedKeys& group() { return watched.nextGroup(); }
  const TextScreen& after(std::size_t group) const { return watched.after(group); }
  const TextScreen& atWait(std::size_t index) const { return watched.atWait(index); }
  // The line when Enter ends it; nothing when the keys run out first ("Input past end of file").
  std::optional<std::string> run() {
    try {
      return editLine(console);
    } catch (const RaisedRunTimeError& raised) {
      EXPECT_EQ(raised.number, error::InputPastEndOfFile);
      return std::nullopt;
    }
  }
  // The cursor's shape at the last wait: the one before Enter.
  bool lastWaitInInsertMode() const {
    return !display.frames().empty() && display.frames().back().cursor.shape == CursorShape::Insert;
  }

  TextScreen screen;
  WatchedKeys watched{screen};
  RecordingOutput output;
  RecordingDisplay display;
  Console console{screen, ConsoleStreams{true, true}, &output, watched, &display};
};

struct EditCase {
  const char* keys;
  std::string line;
  std::size_t cursor;
  bool insertMode = false;
  int bells = 0;
};

// The keys, then Enter: the line as returned, and the cursor as it stood before Enter.
void expectEdit(const EditCase& c) {
  SCOPED_TRACE(c.keys);
  LineEdit edit;
  edit.then(c.keys).then("<Enter>");
  EXPECT_EQ(edit.run(), c.line);
  const TextScreen& shown = edit.after(0);
  EXPECT_EQ(edit.lastWaitInInsertMode(), c.insertMode);
  EXPECT_EQ(edit.display.bells(), c.bells);
  // The line starts at row 1, column 1: its cells show the buffer, the rest of the row is blank,
  // and the screen cursor stands on the cell of the cursor.
  EXPECT_EQ(rowTrimmed(shown, 1), std::string(c.line).erase(c.line.find_last_not_of(' ') + 1));
  EXPECT_EQ(shown.cursorRow(), 1);
  EXPECT_EQ(shown.cursorColumn(), static_cast<int>(c.cursor) + 1);
}

TEST(LineEditorKeys, TypingAndOverwriteAndInsert) {
  const EditCase cases[] = {
      {"abc", "abc", 3},
      {"abc<Left><Left>X", "aXc", 2},
      {"abc<Left><Left><Ins>X", "aXbc", 2, true},
      {"abc<Left><Left><Ins>XY", "aXYbc", 3, true},
      {"abc<Home>XYZW", "XYZW", 4},
      {"<^A><^D><^O><^P><^Q><^S><^V><^W><^X><^Y><^Z>",
       "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 11},
      {"a<#127>b", "a\x7F" "b", 3},
      {"a<#253>b", "ab", 2},
      {"<#128><#255><#32>", "\x80\xFF ", 3},
  };
  for (const auto& c : cases) expectEdit(c);
}

TEST(LineEditorKeys, DeletingAndErasing) {
  const EditCase cases[] = {
      {"abc<BS>", "ab", 2},
      {"abc<Left><BS>", "ac", 1},
      {"abc<Home><BS>", "bc", 0},  // at index 0 the character under the cursor goes
      {"<BS>", "", 0},             // an empty line: nothing, no bell
      {"abc<Left><Left><Del>", "ac", 1},
      {"abc<Del>", "abc", 3},
      {"abc<Esc>", "", 0},
      {"abc<^U>", "", 0},
      {"abcdef<Left><Left><Left><CtrlEnd>", "abc", 3},
      {"abcdef<Left><Left><Left><^E>", "abc", 3},
      {"ab<Ins><Esc>", "", 0, false},
      {"abc<Left><Ins><BS>", "ac", 1, true},  // deleting keeps insert mode
      {"abc<Left><Ins><Del>", "ab", 2, true},
  };
  for (const auto& c : cases) expectEdit(c);
}

TEST(LineEditorKeys, CursorMovesAndTabs) {
  const EditCase cases[] = {
      {"abc<Home>", "abc", 0},
      {"abc<^K>", "abc", 0},
      {"abc<Home><End>", "abc", 3},
      {"abc<Home><^N>", "abc", 3},
      {"abc<Home><Right>", "abc", 1},
      {"abc<Home><^\\>", "abc", 1},
      {"abc<^]>", "abc", 2},
      {"<Left>", "", 0},
      {"abc<Right>", "abc ", 4},  // Right at the end types a blank
      {"abc<Right><Right>x", "abc  x", 6},
      {"abc<Tab>", "abc     ", 8},
      {"abcdefghij<Home><Right><Right><Right><Tab>", "abc     ij", 8},
      {"abcd<Home><Ins><Tab>x", "        xabcd", 9, true},
      {"abcdefgh<Tab>", "abcdefgh        ", 16},
      {"ab<^I>", "ab      ", 8},
  };
  for (const auto& c : cases) expectEdit(c);
}

TEST(LineEditorKeys, WordMoves) {
  const EditCase cases[] = {
      {"one two  three<CtrlLeft>", "one two  three", 9},
      {"one two  three<CtrlLeft><CtrlLeft>", "one two  three", 4},
      {"one two  three<CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft>", "one two  three", 0},
      {"one two<Left><CtrlLeft>", "one two", 4},    // from inside a word: its first character
      {"one, two<^B>", "one, two", 5},
      {"one, two<Home><CtrlRight>", "one, two", 5},
      {"one, two<Home><^F><^F>", "one, two", 8},
      {"a1_b2<Home><CtrlRight>", "a1_b2", 3},       // the underscore separates words
      {"x  ..  <Home><CtrlRight>", "x  ..  ", 7},
      {"one twos<BS><Home><CtrlRight><CtrlRight>", "one two", 7},  // the end, where "s" was
      // The first and last digit and letter of each case are each a word of their own...
      {"0 9 a z A Z<CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft>", "0 9 a z A Z", 2},
      {"Z A z a 9 0<CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft>", "Z A z a 9 0", 2},
      // ...and the characters just beside those ranges each end one.
      {"a@b[c`d{e/f:g<CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft><CtrlLeft>",
       "a@b[c`d{e/f:g", 2},
  };
  for (const auto& c : cases) expectEdit(c);
}

TEST(LineEditorKeys, RefusedAndIgnoredKeys) {
  const char* bellKeys[] = {"<Up>", "<Down>", "<CtrlHome>", "<CtrlPgDn>", "<^G>", "<^L>",
                            "<#30>", "<#31>", "<PgUp>", "<PgDn>", "<CtrlPgUp>", "<ShiftTab>",
                            "<Ctrl2>", "<AltX>", "<Alt1>", "<Alt+=>", "<ShiftF1>",
                            "<Ctrl+Alt+F4>", "<Unmappable>", "<#0>",
                            // the first and last of Alt+letter and of Alt with a digit
                            "<AltA>", "<AltZ>", "<Alt0>", "<Alt9>", "<Alt+->", "<ShiftF12>"};
  for (const char* key : bellKeys)
    expectEdit({(std::string("ab<Left><Ins>") + key).c_str(), "ab", 1, true, 1});
  // Keys with a modifier that nothing binds, Alt+Backspace among them, are ignored like Other.
  const char* silentKeys[] = {"<F1>",      "<F12>",      "<Other>",    "<Alt+BS>",
                              "<Alt+Enter>", "<Ctrl+Up>", "<Alt+Left>", "<Ctrl+Del>",
                              // Alt with the characters beside the refused ranges
                              "<Alt+@>", "<Alt+[>", "<Alt+/>", "<Alt+:>", "<Alt+,>", "<Alt+.>"};
  for (const char* key : silentKeys)
    expectEdit({(std::string("ab<Left><Ins>") + key).c_str(), "ab", 1, true, 0});
  // Ctrl+J and Ctrl+Enter do nothing but leave insert mode.
  expectEdit({"ab<Left><Ins><^J>", "ab", 1, false, 0});
}

TEST(LineEditorKeys, InsertModeIsClearedByTheCommandsMarkedSo) {
  const struct {
    const char* key;
    bool stays;
  } cases[] = {{"<Home>", false}, {"<End>", false},    {"<Left>", false},
               {"<Right>", false}, {"<CtrlLeft>", false}, {"<CtrlRight>", false},
               {"<CtrlEnd>", false}, {"<Esc>", false},    {"<^J>", false},
               {"<BS>", true},     {"<Del>", true},      {"<Tab>", true},
               {"<^T>", true},     {"<Up>", true},       {"<F1>", true},
               {"x", true}};
  for (const auto& c : cases) {
    LineEdit edit;
    edit.then(std::string("abcd<Left><Left><Ins>") + c.key).then("<Enter>");
    edit.run();
    EXPECT_EQ(edit.lastWaitInInsertMode(), c.stays) << c.key;
  }
}

TEST(LineEditorKeys, EnterReturnsTheLineWithTheScreenCursorAfterIt) {
  LineEdit edit;
  edit.then("hello<Home><Right><Ins>X<Enter>");
  EXPECT_EQ(edit.run(), "hXello");
  EXPECT_EQ(edit.screen.cursorColumn(), 7);
  EXPECT_EQ(rowTrimmed(edit.screen, 1), "hXello");
}

TEST(LineEditorLimit, FullLineRefusesTheNextCharacterButOverwritesInside) {
  LineEdit edit;
  const std::string full(255, 'a');
  edit.group().paste(full);
  edit.then("b<Home>xyz<End><Ins>q<Home><Right><Right><Right>w<Enter>");
  std::string expected = full;
  expected.replace(0, 4, "xyzw");
  EXPECT_EQ(edit.run(), expected);
  EXPECT_EQ(edit.display.bells(), 2);  // 'b' at the end, 'q' inserted
}

// In insert mode a line of 254 characters still takes one more; the next is refused.
TEST(LineEditorLimit, InsertModeTakesTheTwoHundredFiftyFifthCharacter) {
  LineEdit edit;
  edit.group().paste(std::string(254, 'a'));
  edit.then("<Home><Ins>x").then("y<Enter>");
  EXPECT_EQ(edit.run(), "x" + std::string(254, 'a'));
  EXPECT_EQ(edit.display.bells(), 1);
  EXPECT_EQ(rowText(edit.after(1), 1, 1, 2), "xa");
}

TEST(LineEditorLimit, GroupsOfSixteenGoInWholeOrRingOnce) {
  const struct {
    std::size_t already;  // characters typed one at a time first
    std::size_t pasted;
    std::size_t length;
    int bells;
  } cases[] = {
      {250, 5, 255, 0},
      {250, 16, 250, 1},   // one group of 16 would overflow: lost whole, one bell
      {250, 20, 254, 1},   // 16 lost, then the last 4 fit
      {0, 300, 252, 3},    // 15 groups of 16, three refused groups, then 12 more
  };
  for (const auto& c : cases) {
    LineEdit edit;
    // Two bursts: the second paste starts after a pause.
    edit.group().paste(std::string(c.already, 'a')).paste(std::string(c.pasted, 'b'));
    edit.then("<Enter>");
    EXPECT_EQ(edit.run().value_or("").size(), c.length) << c.already << "+" << c.pasted;
    EXPECT_EQ(edit.display.bells(), c.bells) << c.already << "+" << c.pasted;
  }
}

TEST(LineEditorLimit, TypingOneAtATimeRingsForEachRefusedCharacter) {
  LineEdit edit;
  edit.group().paste(std::string(250, 'a')).type(std::string(8, 'b'));
  edit.then("<Enter>");
  EXPECT_EQ(edit.run().value_or("").size(), 255u);
  EXPECT_EQ(edit.display.bells(), 3);
}

TEST(LineEditorLimit, TypedAheadCharactersWaitUntilNoKeyIsWaitingOrSixteenGathered) {
  LineEdit edit;
  // 21 characters and Ctrl+] (Left) all at once.
  edit.group().paste("abcdefghijklmnopqrstu\x1D");
  edit.then("<Enter>");
  EXPECT_EQ(edit.run(), "abcdefghijklmnopqrstu");
  EXPECT_EQ(rowTrimmed(edit.atWait(16), 1), "");  // 16 pending
  // The 17th finds 16 pending: they go in as one group.
  EXPECT_EQ(rowTrimmed(edit.atWait(17), 1), "abcdefghijklmnop");
  EXPECT_EQ(rowTrimmed(edit.atWait(21), 1), "abcdefghijklmnop");  // q..u pending
  // The command puts the pending characters in before it moves the cursor.
  EXPECT_EQ(rowTrimmed(edit.atWait(22), 1), "abcdefghijklmnopqrstu");
  EXPECT_EQ(edit.atWait(22).cursorColumn(), 21);
}

struct CursorAt {
  int row;
  int column;
  friend bool operator==(const CursorAt&, const CursorAt&) = default;
};
std::ostream& operator<<(std::ostream& out, const CursorAt& at) {
  return out << "(" << at.row << "," << at.column << ")";
}
CursorAt cursorOf(const TextScreen& screen) { return {screen.cursorRow(), screen.cursorColumn()}; }

TEST(LineEditorScreen, LineEndingInTheLastColumnPutsTheCursorOnTheNextRow) {
  LineEdit edit(3, 71);
  edit.then("0123456789").then("<Left>").then("<Right>").then("<Enter>");
  EXPECT_EQ(edit.run(), "0123456789");
  EXPECT_TRUE(screenShows(edit.after(0), " 3,71|0123456789"));
  EXPECT_EQ(cursorOf(edit.after(0)), (CursorAt{4, 1}));
  EXPECT_EQ(edit.after(0).scrollCount(), 0u);
  EXPECT_EQ(cursorOf(edit.after(1)), (CursorAt{3, 80}));
  // Stepping over the last character goes on to the next row again.
  EXPECT_EQ(cursorOf(edit.after(2)), (CursorAt{4, 1}));
  EXPECT_EQ(cursorOf(edit.screen), (CursorAt{4, 1}));
}

// From the last column of a line that goes on below, Right and Ctrl+Right step onto the next
// row; its first character is written there again, not blanked.
TEST(LineEditorScreen, RightFromTheLastColumnKeepsTheNextRowsFirstCharacter) {
  for (const char* key : {"<Right>", "<CtrlRight>"}) {
    SCOPED_TRACE(key);
    LineEdit edit(5, 1, std::string(76, '>'));
    edit.then("abc fghij<Home><Right><Right><Right>").then(key).then("<Enter>");
    EXPECT_EQ(edit.run(), "abc fghij");
    EXPECT_EQ(cursorOf(edit.after(0)), (CursorAt{5, 80}));
    EXPECT_TRUE(screenShows(edit.after(1), R"(
 5,77|abc
 6|fghij
)"));
    EXPECT_EQ(cursorOf(edit.after(1)), (CursorAt{6, 1}));
  }
}

TEST(LineEditorScreen, OnTheBottomRowTheViewportScrollsFirst) {
  LineEdit edit;
  edit.console.locate(25, 1);
  edit.console.writeText("last row");
  edit.console.locate(24, 71);
  edit.then("0123456789").then("<Enter>");
  edit.run();
  const TextScreen& typed = edit.after(0);
  EXPECT_EQ(typed.scrollCount(), 1u);
  EXPECT_TRUE(screenShows(typed, R"(
23,71|0123456789
24|
25|last row
)"));
  EXPECT_EQ(cursorOf(typed), (CursorAt{24, 1}));
}

TEST(LineEditorScreen, PromptEndingInTheLastColumnStartsTheLineOnTheNextRow) {
  LineEdit edit(1, 78, "ab?");
  edit.then("").then("xy<Home>").then("<Enter>");
  edit.run();
  EXPECT_EQ(cursorOf(edit.after(0)), (CursorAt{2, 1}));
  EXPECT_TRUE(screenShows(edit.after(1), R"(
 1|                                                                             ab?|
 2|xy
)"));
  EXPECT_EQ(cursorOf(edit.after(1)), (CursorAt{2, 1}));
}

TEST(LineEditorScreen, EscOnATwoRowLineBlanksBothRowsAndReturnsToTheFirstCell) {
  LineEdit edit(5, 1, std::string(59, '>'));
  edit.then(std::string(30, 'x')).then("<Esc>").then("<Enter>");
  EXPECT_EQ(edit.run(), "");
  ASSERT_EQ(cursorOf(edit.after(0)), (CursorAt{6, 10}));
  EXPECT_TRUE(screenShows(edit.after(1), R"(
 5|>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>
 6|
)"));
  EXPECT_EQ(cursorOf(edit.after(1)), (CursorAt{5, 60}));
}

TEST(LineEditorScreen, EditsAcrossTheRowBoundary) {
  LineEdit edit(5, 1, std::string(59, '>'));
  edit.then("abcdefghijklmnopqrstuVW")  // 21 cells on row 5, two on row 6
      .then("<BS><BS>")
      .then("<Left>")
      .then("<Ins>12")
      .then("<Home><Del>")
      .then("<End><CtrlLeft>")
      .then("<Enter>");
  EXPECT_EQ(edit.run(), "bcdefghijklmnopqrst12u");
  EXPECT_EQ(cursorOf(edit.after(0)), (CursorAt{6, 3}));
  EXPECT_EQ(cursorOf(edit.after(1)), (CursorAt{6, 1}));
  EXPECT_TRUE(screenShows(edit.after(1), " 6|"));
  // Back from column 1 is the last column of the row above.
  EXPECT_EQ(cursorOf(edit.after(2)), (CursorAt{5, 80}));
  EXPECT_TRUE(screenShows(edit.after(3), R"(
 5,60|abcdefghijklmnopqrst1
 6|2u
)"));
  EXPECT_EQ(cursorOf(edit.after(3)), (CursorAt{6, 2}));
  EXPECT_TRUE(screenShows(edit.after(4), R"(
 5,60|bcdefghijklmnopqrst12
 6|u
)"));
  EXPECT_EQ(cursorOf(edit.after(4)), (CursorAt{5, 60}));
  EXPECT_EQ(cursorOf(edit.after(5)), (CursorAt{5, 60}));
}

TEST(LineEditorScreen, LongLineScrollsAsAWholeAndHomeFindsItsFirstCell) {
  LineEdit edit(24, 1, "? ");
  edit.then(std::string(200, 'z')).then("<Home>").then("<Esc>").then("<Enter>");
  edit.run();
  // 202 cells: rows 22 to 24 after two scrolls.
  EXPECT_EQ(edit.after(0).scrollCount(), 2u);
  EXPECT_TRUE(screenShows(edit.after(0), "22,1|? z"));
  EXPECT_EQ(cursorOf(edit.after(0)), (CursorAt{24, 43}));
  EXPECT_EQ(cursorOf(edit.after(1)), (CursorAt{22, 3}));
  EXPECT_TRUE(screenShows(edit.after(2), R"(
22|?
23-24|
)"));
}

TEST(LineEditorScreen, CharactersTakeTheCurrentColoursAndShowAsGlyphs) {
  LineEdit edit(2, 1);
  edit.console.setColor(CgaColor::Yellow, CgaColor::Blue);
  edit.then("<^A><#127><#200>").then("<Enter>");
  edit.run();
  EXPECT_TRUE(screenShows(edit.after(0), R"(
 2|☺⌂╚
 2:yyy
)", {{'y', testing::cga(CgaColor::Yellow, CgaColor::Blue)}}));
}

TEST(LineEditorScreen, TypingAtTheEndChangesExactlyOneCell) {
  LineEdit edit(10, 5, "Answer: ");
  edit.then("12345").then("6").then("<Enter>");
  edit.run();
  const TextScreen& before = edit.after(0);
  const TextScreen& after = edit.after(1);
  int changed = 0;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      changed += before.cell(row, column) == after.cell(row, column) ? 0 : 1;
  EXPECT_EQ(changed, 1);
}

TEST(LineEditorScreen, CtrlTSwitchesTheKeyLineAndLeavesTheLineAlone) {
  LineEdit edit(3, 1);
  edit.then("ab<Left><^T>").then("<^T>").then("<Enter>");
  EXPECT_EQ(edit.run(), "ab");
  EXPECT_TRUE(edit.after(0).functionKeyLine());
  EXPECT_TRUE(screenShows(edit.after(0), " 3|ab\n25,1|1       2 "));
  EXPECT_EQ(cursorOf(edit.after(0)), (CursorAt{3, 2}));
  EXPECT_FALSE(edit.after(1).functionKeyLine());
  EXPECT_TRUE(screenShows(edit.after(1), "25|"));
}

TEST(LineEditorScreen, CursorIsShownBeforeEveryWaitInTheShapeOfTheMode) {
  LineEdit edit(4, 7);
  edit.then("a<Ins>b<Left><Enter>");
  edit.run();
  const auto& frames = edit.display.frames();
  ASSERT_EQ(frames.size(), 5u);
  const CursorShape shapes[] = {CursorShape::Overwrite, CursorShape::Overwrite,
                                CursorShape::Insert, CursorShape::Insert,
                                CursorShape::Overwrite};
  const int columns[] = {7, 8, 8, 9, 8};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].cursor.visible) << i;
    EXPECT_EQ(frames[i].cursor.shape, shapes[i]) << i;
    EXPECT_EQ(frames[i].screen.cursorColumn(), columns[i]) << i;
  }
}

TEST(LineEditorEnds, BreakKeyMovesToTheEndThenBreaks) {
  LineEdit edit(2, 1, "Q? ");
  edit.then("abc<Home><^C>never");
  EXPECT_THROW(editLine(edit.console), BreakKeyPressed);
  EXPECT_EQ(cursorOf(edit.screen), (CursorAt{2, 7}));
}

TEST(LineEditorEnds, EndOfInputPutsPendingCharactersInMovesToTheEndAndRaises62) {
  LineEdit edit(2, 1);
  edit.then("ab<Home>").group().paste("xyz");
  EXPECT_EQ(edit.run(), std::nullopt);
  EXPECT_EQ(rowTrimmed(edit.screen, 2), "xyz");
  EXPECT_EQ(cursorOf(edit.screen), (CursorAt{2, 4}));
}

}  // namespace
}  // namespace tarvelo
