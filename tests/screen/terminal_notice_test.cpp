// The terminal's frame and its window-too-small notice as a person sees them on a
// pseudo-terminal, read back through libvterm: the notice follows every size the window takes,
// is written once while nothing changes, and comes back after a continue; the keys typed under
// it are refused, also those typed ahead before it showed; a screen that has hung up is drawn on
// no more. The test process is not in the pseudo-terminal's session, so a size set on it sends
// no SIGWINCH: as for a program started with SIGWINCH ignored, the size is read at each frame,
// and the signals the tests want are raised by hand.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "errors/run_time_error.h"
#include "screen/text_screen.h"
#include "support/emulator.h"
#include "tty/terminal.h"
#include "unit/pty_pair.h"

namespace tarvelo {
namespace {

using screen_test::Emulator;

constexpr RenderOptions kNoCursorQuestion{.cursorColour = true};
const Key kCtrlC = Key::character(3);

TextScreen titleScreen() {
  TextScreen screen;
  screen.printLine("DEPRESSION TEST");
  return screen;
}

// A terminal on a pseudo-terminal, what it wrote fed to an emulator of the window's size.
struct Window {
  Window(unsigned short rows, unsigned short columns)
      : pty(rows, columns),
        terminal(pty.terminal, false, pty.terminal, kNoCursorQuestion, true),
        emulator(rows, columns) {
    terminal.enterProgramMode();
  }
  ~Window() { terminal.restore(); }
  void resize(unsigned short rows, unsigned short columns) {
    const winsize size{rows, columns, 0, 0};
    ASSERT_EQ(::ioctl(pty.terminal, TIOCSWINSZ, &size), 0);
    emulator.resize(rows, columns);
  }
  // What was written since the last look, shown on the emulator.
  std::string update() {
    const std::string bytes = pty.written();
    emulator.feed(bytes);
    return bytes;
  }
  Pty pty;
  Terminal terminal;
  Emulator emulator;
};

// The notice names each too-small size the window takes, and when the window is large again
// the frame is drawn whole over it, though no SIGWINCH told of either change.
TEST(TerminalNotice, FollowsEverySizeAndGivesWayToTheWholeFrame) {
  Window window(25, 80);
  const TextScreen screen = titleScreen();
  window.terminal.present(screen, CursorView{});
  window.update();
  ASSERT_TRUE(window.emulator.contains("DEPRESSION TEST")) << window.emulator.transcript();
  for (const auto& [rows, columns] : {std::pair{10, 50}, std::pair{12, 60}}) {
    SCOPED_TRACE(::testing::Message() << columns << " x " << rows);
    window.resize(static_cast<unsigned short>(rows), static_cast<unsigned short>(columns));
    window.terminal.present(screen, CursorView{});
    window.update();
    const std::string has = std::to_string(columns) + " x " + std::to_string(rows);
    EXPECT_TRUE(window.emulator.contains(has)) << window.emulator.transcript();
    EXPECT_FALSE(window.emulator.contains("DEPRESSION TEST")) << window.emulator.transcript();
  }
  window.resize(25, 80);
  window.terminal.present(screen, CursorView{});
  window.update();
  EXPECT_TRUE(window.emulator.contains("DEPRESSION TEST")) << window.emulator.transcript();
  EXPECT_FALSE(window.emulator.contains("80 x 24")) << window.emulator.transcript();
}

// While nothing changes, the notice is not written again (no flicker, no bytes on a slow line);
// the end's lines come with it once, then nothing more.
TEST(TerminalNotice, WrittenOnceWhileNothingChanges) {
  Window window(10, 50);
  const TextScreen screen = titleScreen();
  window.terminal.present(screen, CursorView{});
  EXPECT_NE(window.update(), "");
  window.terminal.present(screen, CursorView{});
  EXPECT_EQ(::testing::PrintToString(window.update()), ::testing::PrintToString(""));
  window.terminal.showEndLines({"*Break*", "Hit any key to return to system"});
  window.terminal.present(screen, CursorView{});
  window.update();
  EXPECT_TRUE(window.emulator.contains("*Break*")) << window.emulator.transcript();
  window.terminal.present(screen, CursorView{});
  EXPECT_EQ(::testing::PrintToString(window.update()), ::testing::PrintToString(""));
}

// What the shell wrote while the program was stopped is gone once it continues: the frame is
// drawn again at the next frame; the notice at the next key wait, at the same small size or where
// the window was made small meanwhile, and then the whole frame over it once the window is large
// again.
TEST(TerminalNotice, AContinueDrawsTheFrameOrTheNoticeAgain) {
  const TextScreen screen = titleScreen();
  enum class Size { Large, Small, MadeSmallMeanwhile };
  for (const Size size : {Size::Large, Size::Small, Size::MadeSmallMeanwhile}) {
    SCOPED_TRACE(static_cast<int>(size));
    const bool startsSmall = size == Size::Small;
    Window window(startsSmall ? 10 : 25, startsSmall ? 50 : 80);
    window.terminal.present(screen, CursorView{});
    window.update();
    if (size == Size::MadeSmallMeanwhile) window.resize(10, 50);
    window.emulator.feed("\x1b[H\x1b[2J$ ");  // the shell's prompt on a cleared screen
    ASSERT_EQ(raise(SIGCONT), 0);
    if (size == Size::Large) {
      window.terminal.present(screen, CursorView{});
      window.update();
      EXPECT_TRUE(window.emulator.contains("DEPRESSION TEST")) << window.emulator.transcript();
      continue;
    }
    window.pty.type("\x03");
    EXPECT_EQ(window.terminal.readKey(), kCtrlC);
    window.update();
    EXPECT_TRUE(window.emulator.contains("80 x 24")) << window.emulator.transcript();
    window.resize(25, 80);
    window.terminal.present(screen, CursorView{});
    window.update();
    EXPECT_TRUE(window.emulator.contains("DEPRESSION TEST")) << window.emulator.transcript();
    EXPECT_FALSE(window.emulator.contains("80 x 24")) << window.emulator.transcript();
  }
}

// Under the notice a key is refused with the bell and is not waiting: one typed now, one typed
// ahead while the frame still showed, and one typed ahead when the window is made too small
// while a key is awaited (SIGWINCH); the break key stays.
TEST(TerminalNotice, KeysUnderItAreRefusedTypedAheadOrNot) {
  const TextScreen screen = titleScreen();
  struct Case {
    const char* name;
    const char* typedBefore;  // with the frame shown, before the window is made small
    const char* typedUnder;   // under the notice
  };
  for (const Case c : {Case{"typed under the notice", "", "a"}, Case{"typed ahead", "ab", ""}}) {
    SCOPED_TRACE(c.name);
    Window window(25, 80);
    window.terminal.present(screen, CursorView{});
    if (*c.typedBefore != '\0') {
      window.pty.type(c.typedBefore);
      EXPECT_EQ(window.terminal.readKey(), Key::character('a'));
    }
    window.resize(10, 50);
    window.terminal.present(screen, CursorView{});
    window.update();
    const int bells = window.emulator.bells();
    if (*c.typedUnder != '\0') window.pty.type(c.typedUnder);
    EXPECT_FALSE(window.terminal.keyWaiting());
    window.update();
    EXPECT_EQ(window.emulator.bells(), bells + 1);
  }
  {
    SCOPED_TRACE("typed ahead, then SIGWINCH");
    Window window(25, 80);
    window.terminal.present(screen, CursorView{});
    window.pty.type("ab\x03");
    EXPECT_EQ(window.terminal.readKey(), Key::character('a'));
    window.resize(10, 50);
    ASSERT_EQ(raise(SIGWINCH), 0);
    EXPECT_EQ(window.terminal.readKey(), kCtrlC);
    window.update();
    EXPECT_TRUE(window.emulator.contains("80 x 24")) << window.emulator.transcript();
    EXPECT_EQ(window.emulator.bells(), 1);
  }
}

// A screen that has hung up is reported once, and nothing more is drawn on it: neither the next
// frame nor the redraw a resize asks for; the keys still come from their own descriptor.
TEST(TerminalOnAHungUpScreen, ReportedOnceAndDrawnOnNoMore) {
  Pty pty;
  int keyboard[2] = {-1, -1};
  ASSERT_EQ(::pipe(keyboard), 0);
  {
    Terminal terminal(pty.terminal, false, keyboard[0], kNoCursorQuestion, true);
    terminal.enterProgramMode();
    TextScreen screen = titleScreen();
    terminal.present(screen, CursorView{});
    ::close(pty.master);
    pty.master = -1;
    screen.printLine("first after the hang-up");
    EXPECT_THROW(terminal.present(screen, CursorView{}), RaisedRunTimeError);
    screen.printLine("second after the hang-up");
    EXPECT_NO_THROW(terminal.present(screen, CursorView{}));
    ASSERT_EQ(raise(SIGWINCH), 0);
    ASSERT_EQ(::write(keyboard[1], "a", 1), 1);
    EXPECT_NO_THROW(EXPECT_EQ(terminal.readKey(), Key::character('a')));
    terminal.restore();
  }
  ::close(keyboard[0]);
  ::close(keyboard[1]);
}

}  // namespace
}  // namespace tarvelo
