#include "input/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/program_end.h"
#include "errors/run_time_error.h"
#include "support/screen_assert.h"
#include "test_console.h"

namespace tarvelo {
namespace {

using testing::rowText;
using testing::rowTrimmed;
using testing::screenShows;
using testing::TestConsole;

// Runs the editor over the scripted keys until they are used up (or Enter), then lets it see
// that no further key is waiting, as the next turn of its loop would.
void runKeys(TestConsole& t, LineEditor& editor) {
  editor.begin();
  while (!t.keys.exhausted() && !editor.complete()) editor.step();
  if (!editor.complete()) editor.putPendingIntoLine();
}

struct EditCase {
  const char* keys;
  std::string line;
  std::size_t cursor;
  bool insertMode = false;
  int bells = 0;
};

void expectEdit(const EditCase& c) {
  TestConsole t;
  LineEditor editor(t.console);
  t.keys.script(c.keys);
  runKeys(t, editor);
  SCOPED_TRACE(c.keys);
  EXPECT_EQ(editor.line(), c.line);
  EXPECT_EQ(editor.cursor(), c.cursor);
  EXPECT_EQ(editor.insertMode(), c.insertMode);
  EXPECT_EQ(t.bells(), c.bells);
  // The line starts at row 1, column 1: its cells show the buffer, the rest of the row is blank,
  // and the screen cursor stands on the cell of the cursor.
  EXPECT_EQ(rowTrimmed(t.screen, 1), std::string(c.line).erase(c.line.find_last_not_of(' ') + 1));
  EXPECT_EQ(t.screen.cursorRow(), 1);
  EXPECT_EQ(t.screen.cursorColumn(), static_cast<int>(c.cursor) + 1);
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
  };
  for (const auto& c : cases) expectEdit(c);
}

TEST(LineEditorKeys, RefusedAndIgnoredKeys) {
  const char* bellKeys[] = {"<Up>", "<Down>", "<CtrlHome>", "<CtrlPgDn>", "<^G>", "<^L>",
                            "<#30>", "<#31>", "<PgUp>", "<PgDn>", "<CtrlPgUp>", "<ShiftTab>",
                            "<CtrlPrtSc>", "<Ctrl2>", "<AltX>", "<Alt1>", "<ShiftF1>",
                            "<Unmappable>", "<#0>"};
  for (const char* key : bellKeys)
    expectEdit({(std::string("ab<Left><Ins>") + key).c_str(), "ab", 1, true, 1});
  const char* silentKeys[] = {"<F1>", "<F12>", "<Other>"};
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
    TestConsole t;
    LineEditor editor(t.console);
    t.keys.script(std::string("abcd<Left><Left><Ins>") + c.key);
    runKeys(t, editor);
    EXPECT_EQ(editor.insertMode(), c.stays) << c.key;
  }
}

TEST(LineEditorKeys, EnterReturnsTheLineWithTheScreenCursorAfterIt) {
  TestConsole t;
  t.keys.script("hello<Home><Right><Ins>X<Enter>");
  EXPECT_EQ(editLine(t.console), "hXello");
  EXPECT_EQ(t.screen.cursorColumn(), 7);
  EXPECT_EQ(rowTrimmed(t.screen, 1), "hXello");
}

TEST(LineEditorLimit, FullLineRefusesTheNextCharacterButOverwritesInside) {
  TestConsole t;
  LineEditor editor(t.console);
  const std::string full(255, 'a');
  t.keys.paste(full).script("b<Home>xyz<End><Ins>q<Home><Right><Right><Right>w");
  runKeys(t, editor);
  std::string expected = full;
  expected.replace(0, 4, "xyzw");
  EXPECT_EQ(editor.line(), expected);
  EXPECT_EQ(t.bells(), 2);  // 'b' at the end, 'q' inserted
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
    TestConsole t;
    LineEditor editor(t.console);
    // Two bursts: the second paste starts after a pause.
    t.keys.paste(std::string(c.already, 'a')).paste(std::string(c.pasted, 'b'));
    runKeys(t, editor);
    EXPECT_EQ(editor.line().size(), c.length) << c.already << "+" << c.pasted;
    EXPECT_EQ(t.bells(), c.bells) << c.already << "+" << c.pasted;
  }
}

TEST(LineEditorLimit, TypingOneAtATimeRingsForEachRefusedCharacter) {
  TestConsole t;
  LineEditor editor(t.console);
  t.keys.paste(std::string(250, 'a')).type(std::string(8, 'b'));
  runKeys(t, editor);
  EXPECT_EQ(editor.line().size(), 255u);
  EXPECT_EQ(t.bells(), 3);
}

TEST(LineEditorLimit, TypedAheadCharactersWaitUntilNoKeyIsWaitingOrSixteenGathered) {
  TestConsole t;
  LineEditor editor(t.console);
  t.keys.paste("abcdefghijklmnopqrstu");
  editor.begin();
  for (int i = 0; i < 16; ++i) editor.step();
  EXPECT_EQ(editor.line(), "");
  EXPECT_EQ(editor.pendingCount(), 16u);
  editor.step();  // the 17th finds 16 pending: they go in as one group
  EXPECT_EQ(editor.line(), "abcdefghijklmnop");
  EXPECT_EQ(rowTrimmed(t.screen, 1), "abcdefghijklmnop");
  while (!t.keys.exhausted()) editor.step();
  EXPECT_EQ(editor.pendingCount(), 5u);
  t.keys.script("<Left>");  // a command puts the pending characters in first
  editor.step();
  EXPECT_EQ(editor.line(), "abcdefghijklmnopqrstu");
  EXPECT_EQ(editor.cursor(), 20u);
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

// Editing that starts after a prompt at (row, column).
struct ScreenEdit {
  ScreenEdit(int row, int column, std::string_view prompt = "") {
    t.console.locate(row, column);
    t.console.writeText(prompt);
    editor.begin();
  }
  // More keys for the same line.
  void run(std::string_view keys) {
    t.keys.script(keys);
    while (!t.keys.exhausted() && !editor.complete()) editor.step();
    if (!editor.complete()) editor.putPendingIntoLine();
  }
  TestConsole t;
  LineEditor editor{t.console};
};

TEST(LineEditorScreen, LineEndingInTheLastColumnPutsTheCursorOnTheNextRow) {
  ScreenEdit edit(3, 71);
  edit.run("0123456789");
  EXPECT_EQ(rowText(edit.t.screen, 3, 71), "0123456789");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{4, 1}));
  EXPECT_EQ(edit.t.screen.scrollCount(), 0u);
  edit.run("<Left>");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{3, 80}));
  edit.run("<Right>");  // stepping over the last character goes on to the next row again
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{4, 1}));
  edit.run("<Enter>");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{4, 1}));
}

TEST(LineEditorScreen, OnTheBottomRowTheViewportScrollsFirst) {
  ScreenEdit edit(24, 71);
  edit.t.console.locate(25, 1);
  edit.t.console.writeText("last row");
  edit.t.console.locate(24, 71);
  edit.run("0123456789");
  EXPECT_EQ(edit.t.screen.scrollCount(), 1u);
  EXPECT_EQ(rowText(edit.t.screen, 23, 71), "0123456789");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 24), "");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 25), "last row");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{24, 1}));
}

TEST(LineEditorScreen, PromptEndingInTheLastColumnStartsTheLineOnTheNextRow) {
  ScreenEdit edit(1, 78, "ab?");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{2, 1}));
  edit.run("xy<Home>");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 1), std::string(77, ' ') + "ab?");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 2), "xy");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{2, 1}));
}

TEST(LineEditorScreen, EscOnATwoRowLineBlanksBothRowsAndReturnsToTheFirstCell) {
  ScreenEdit edit(5, 1, std::string(59, '>'));
  edit.run(std::string(30, 'x'));
  ASSERT_EQ(cursorOf(edit.t.screen), (CursorAt{6, 10}));
  edit.run("<Esc>");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 5), std::string(59, '>'));
  EXPECT_EQ(rowTrimmed(edit.t.screen, 6), "");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{5, 60}));
  EXPECT_EQ(edit.editor.line(), "");
}

TEST(LineEditorScreen, EditsAcrossTheRowBoundary) {
  ScreenEdit edit(5, 1, std::string(59, '>'));
  edit.run("abcdefghijklmnopqrstuVW");  // 21 cells on row 5, two on row 6
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{6, 3}));
  edit.run("<BS><BS>");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{6, 1}));
  EXPECT_EQ(rowTrimmed(edit.t.screen, 6), "");
  edit.run("<Left>");  // back from column 1 is the last column of the row above
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{5, 80}));
  edit.run("<Ins>12");
  EXPECT_EQ(edit.editor.line(), "abcdefghijklmnopqrst12u");
  EXPECT_EQ(rowText(edit.t.screen, 5, 60), "abcdefghijklmnopqrst1");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 6), "2u");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{6, 2}));
  edit.run("<Home><Del>");
  EXPECT_EQ(rowText(edit.t.screen, 5, 60), "bcdefghijklmnopqrst12");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 6), "u");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{5, 60}));
  edit.run("<End><CtrlLeft>");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{5, 60}));
}

TEST(LineEditorScreen, LongLineScrollsAsAWholeAndHomeFindsItsFirstCell) {
  ScreenEdit edit(24, 1, "? ");
  edit.run(std::string(200, 'z'));  // 202 cells: rows 22 to 24 after two scrolls
  EXPECT_EQ(edit.t.screen.scrollCount(), 2u);
  EXPECT_EQ(rowText(edit.t.screen, 22, 1, 3), "? z");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{24, 43}));
  edit.run("<Home>");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{22, 3}));
  edit.run("<Esc>");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 22), "?");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 23), "");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 24), "");
}

TEST(LineEditorScreen, CharactersTakeTheCurrentColoursAndShowAsGlyphs) {
  ScreenEdit edit(2, 1);
  edit.t.console.setColor(CgaColor::Yellow, CgaColor::Blue);
  edit.run("<^A><#127><#200>");
  EXPECT_TRUE(screenShows(edit.t.screen, R"(
 2|☺⌂╚
 2:yyy
)", {{'y', {14, 1}}}));
}

TEST(LineEditorScreen, TypingAtTheEndChangesExactlyOneCell) {
  ScreenEdit edit(10, 5, "Answer: ");
  edit.run("12345");
  const TextScreen before = edit.t.screen;
  edit.run("6");
  int changed = 0;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      changed += before.cell(row, column) == edit.t.screen.cell(row, column) ? 0 : 1;
  EXPECT_EQ(changed, 1);
}

TEST(LineEditorScreen, CtrlTSwitchesTheKeyLineAndLeavesTheLineAlone) {
  ScreenEdit edit(3, 1);
  edit.run("ab<Left><^T>");
  EXPECT_TRUE(edit.t.screen.functionKeyLine());
  EXPECT_EQ(rowText(edit.t.screen, 25, 1, 10), "1       2 ");
  EXPECT_EQ(edit.editor.line(), "ab");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{3, 2}));
  edit.run("<^T>");
  EXPECT_FALSE(edit.t.screen.functionKeyLine());
  EXPECT_EQ(rowTrimmed(edit.t.screen, 25), "");
}

TEST(LineEditorScreen, CursorIsShownBeforeEveryWaitInTheShapeOfTheMode) {
  ScreenEdit edit(4, 7);
  edit.run("a<Ins>b<Left><Enter>");
  const auto& frames = edit.t.display.frames();
  ASSERT_EQ(frames.size(), 5u);
  const CursorShape shapes[] = {CursorShape::Overwrite, CursorShape::Overwrite,
                                CursorShape::Insert, CursorShape::Insert,
                                CursorShape::Overwrite};
  const int columns[] = {7, 8, 8, 9, 8};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    EXPECT_TRUE(frames[i].cursor.visible) << i;
    EXPECT_EQ(frames[i].cursor.shape, shapes[i]) << i;
    EXPECT_EQ(frames[i].column, columns[i]) << i;
  }
}

TEST(LineEditorEnds, BreakKeyMovesToTheEndThenBreaks) {
  ScreenEdit edit(2, 1, "Q? ");
  edit.t.keys.script("abc<Home><^C>never");
  EXPECT_THROW(edit.editor.edit(), BreakKeyPressed);
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{2, 7}));
}

TEST(LineEditorEnds, EndOfInputPutsPendingCharactersInMovesToTheEndAndRaises62) {
  ScreenEdit edit(2, 1);
  edit.t.keys.script("ab<Home>").paste("xyz");
  try {
    edit.editor.edit();
    ADD_FAILURE() << "returned";
  } catch (const RaisedRunTimeError& raised) {
    EXPECT_EQ(raised.number, error::InputPastEndOfFile);
  }
  EXPECT_EQ(edit.editor.line(), "xyz");
  EXPECT_EQ(rowTrimmed(edit.t.screen, 2), "xyz");
  EXPECT_EQ(cursorOf(edit.t.screen), (CursorAt{2, 4}));
}

}  // namespace
}  // namespace tarvelo
