// The tty back end in a real pseudo-terminal: the screen_driver runs screen operations through
// Console and Terminal, and libvterm shows what a person would see.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "console/key.h"
#include "support/pty_session.h"
#include "screen/screen_model.h"
#include "support/screen_assert.h"

namespace tarvelo::screen_test {
namespace {

using testing::cga;
using testing::eventuallyShows;
using testing::screenShows;

// d: the terminal's own colours.
const testing::CellColours kTerminalDefault = {kDefaultColour, kDefaultColour};

// A script for the driver, its dumps and its key log, in a directory of its own.
class DriverRun {
 public:
  DriverRun() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tarvelo-screen-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
  }
  ~DriverRun() { std::filesystem::remove_all(directory_); }

  // `launcher`: a command line that runs the driver as its arguments ("$0" "$@").
  std::unique_ptr<PtySession> start(const std::vector<std::string>& script,
                                    PtyOptions options = {},
                                    std::vector<std::string> launcher = {}) {
    std::ofstream file(path("script"));
    for (const std::string& line : script) file << line << "\n";
    file.close();
    launcher.insert(launcher.end(), {TARVELO_SCREEN_DRIVER, "--dump", path("dump"), "--keys",
                                     path("keys"), path("script")});
    return std::make_unique<PtySession>(std::move(launcher), std::move(options));
  }
  std::string path(const std::string& name) const { return (directory_ / name).string(); }
  std::string dump() const { return path("dump"); }
  std::string checkpoint(int n) const { return dump() + "." + std::to_string(n); }
  std::string fileText(const std::string& name) const {
    std::ifstream in(path(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path directory_;
};

bool exists(const std::string& path) { return std::filesystem::exists(path); }

struct Size {
  int rows;
  int columns;
};

void PrintTo(const Size& size, std::ostream* out) { *out << size.columns << "x" << size.rows; }

class DriverOnTerminal : public ::testing::TestWithParam<Size> {};

// Random operations with checkpoints: at each one the emulator must show the model exactly.
TEST_P(DriverOnTerminal, EveryCheckpointShowsTheModel) {
  const Size size = GetParam();
  for (std::uint32_t seed = 1; seed <= 4; ++seed) {
    std::vector<std::string> script;
    const std::vector<std::string> operations = randomScript(seed * 7919, 240);
    for (std::size_t i = 0; i < operations.size(); ++i) {
      script.push_back(operations[i]);
      if (i % 40 == 39) script.push_back("checkpoint");
    }
    DriverRun run;
    PtyOptions options;
    options.rows = size.rows;
    options.columns = size.columns;
    auto session = run.start(script, options);
    for (int n = 1; n <= 6; ++n) {
      ASSERT_TRUE(session->waitUntil([&] { return exists(run.checkpoint(n)); }))
          << "seed " << seed << ": no checkpoint " << n << session->transcript();
      const ScreenCapture model = readDump(run.checkpoint(n));
      ASSERT_TRUE(session->catchUp());
      EXPECT_EQ(differencesFromModel(session->screen(), model), "")
          << "seed " << seed << ", checkpoint " << n << session->transcript();
      session->type("k");
    }
    ASSERT_TRUE(session->waitForExit());
    EXPECT_EQ(session->exitStatus(), 0);
    const ScreenCapture last = leftOnTerminal(readDump(run.dump()), size.rows);
    EXPECT_EQ(differencesFromModel(session->screen(), last), "")
        << "seed " << seed << " at the end" << session->transcript();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, DriverOnTerminal, ::testing::Values(Size{25, 80}, Size{24, 80}),
                         [](const auto& parameter) {
                           return std::to_string(parameter.param.columns) + "x" +
                                  std::to_string(parameter.param.rows);
                         });

// What a person sees of a questionnaire-like screen, as a transcript.
TEST(DriverOnTerminal, DrawsColoursTextAndTheCursor) {
  DriverRun run;
  auto session =
      run.start({"color 7 1", "cls", "locate 2 30", "color 14 1", "print TITLE", "color 18 1",
                 "locate 5 1", "write blinking green", "color 7 1", "locate 10 1", "write Answer? ",
                 "show overwrite", "key", "show insert", "key"});
  ASSERT_TRUE(session->waitForCursorShown()) << session->transcript();
  const Emulator& screen = session->screen();
  // y: yellow on blue; g: blinking green on blue; w: light grey on blue.
  EXPECT_TRUE(screenShows(screen, R"(
 2|                             TITLE
 2:                             yyyyy
 5|blinking green
 5:gggggggggggggg
10|Answer?
25:w*
)", {{'y', cga(CgaColor::Yellow, CgaColor::Blue)},
       {'g', cga(CgaColor::Green, CgaColor::Blue, true)},
       {'w', cga(CgaColor::LightGrey, CgaColor::Blue)}}));
  const CursorState cursor = screen.cursor();
  EXPECT_EQ(cursor.row, 10);
  EXPECT_EQ(cursor.column, 9);
  EXPECT_EQ(cursor.shape, CursorState::Shape::Underline);
  session->type("a");
  ASSERT_TRUE(
      session->waitUntil([&] { return screen.cursor().shape == CursorState::Shape::Block; }));
  session->type("b");
  ASSERT_TRUE(session->waitForExit());
  EXPECT_EQ(session->exitStatus(), 0);
}

// Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+Z, Ctrl+V, Ctrl+\ and Enter reach the program as keys: the tty
// neither signals, stops output, quotes nor translates CR.
TEST(DriverOnTerminal, ControlKeysArriveAsKeys) {
  DriverRun run;
  auto session = run.start({"show overwrite", "key", "key", "key", "key", "key", "key", "key"});
  ASSERT_TRUE(session->waitForCursorShown()) << session->transcript();
  const termios during = session->modesNow();
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u);
  session->type("\x03\x13\x11\x1a\x16\x1c\r");
  ASSERT_TRUE(session->waitForExit()) << session->transcript();
  EXPECT_EQ(session->exitStatus(), 0);
  EXPECT_EQ(run.fileText("keys"), "char 3\nchar 19\nchar 17\nchar 26\nchar 22\nchar 28\nchar 13\n");
}

// Backspace is the terminal's own erase character: where stty makes it ^H, 127 is Ctrl+Backspace;
// where it is ^? or none at all, both bytes are Backspace.
TEST(DriverOnTerminal, TheTerminalsEraseCharacterIsBackspace) {
  struct Case {
    std::string erase;  // as stty takes it
    std::string keys;   // for the bytes 8, 127 and CR
  };
  const Case cases[] = {
      {"^H", "char 8\nchar 127\nchar 13\n"},
      {"^?", "char 8\nchar 8\nchar 13\n"},
      {"undef", "char 8\nchar 8\nchar 13\n"},
  };
  for (const Case& c : cases) {
    DriverRun run;
    const std::string stty = "stty erase '" + c.erase + "' && exec \"$0\" \"$@\"";
    auto session = run.start({"show overwrite", "key", "key", "key"}, {}, {"/bin/sh", "-c", stty});
    ASSERT_TRUE(session->waitForCursorShown()) << c.erase << session->transcript();
    session->type("\x08\x7f\r");
    ASSERT_TRUE(session->waitForExit()) << c.erase << session->transcript();
    EXPECT_EQ(session->exitStatus(), 0) << c.erase;
    EXPECT_EQ(run.fileText("keys"), c.keys) << "stty erase " << c.erase;
  }
}

// The named keys of the harness, typed one at a time, come out as the keys they name.
TEST(DriverOnTerminal, HarnessKeysAreTheKeysTheyName) {
  const std::string_view typed[] = {
      keys::Up,       keys::Down,     keys::Left,   keys::Right,  keys::Home,     keys::End,
      keys::PageUp,   keys::PageDown, keys::Insert, keys::Delete, keys::CtrlLeft, keys::CtrlRight,
      keys::CtrlHome, keys::CtrlEnd,  keys::F1,     keys::Esc,    keys::Backspace};
  std::string expected;
  for (const char* name : {"Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins",
                           "Del", "Ctrl+Left", "Ctrl+Right", "Ctrl+Home", "Ctrl+End", "F1"})
    expected += "key " + std::string(name) + "\n";
  expected += "char 27\nchar 8\n";
  DriverRun run;
  std::vector<std::string> script = {"show overwrite"};
  for (std::size_t i = 0; i < std::size(typed); ++i)
    script.insert(script.end(), {"key", "present", "show overwrite"});
  auto session = run.start(script);
  for (std::string_view key : typed) {
    ASSERT_TRUE(session->waitForCursorShown()) << run.fileText("keys");
    session->type(key);
  }
  ASSERT_TRUE(session->waitForExit());
  EXPECT_EQ(run.fileText("keys"), expected);
}

// The terminal as the program found it, however the program ends: termios, colours, autowrap,
// cursor shown in its default shape, and the last frame still on the screen, its text on
// `frameTextRow`.
void expectTerminalAsFound(PtySession& session, const std::string& label, int frameTextRow) {
  EXPECT_EQ(termiosDifferences(session.modesAtStart(), session.modesNow()), "") << label;
  const CursorState cursor = session.screen().cursor();
  EXPECT_TRUE(cursor.visible) << label;
  EXPECT_EQ(cursor.shape, CursorState::Shape::Block) << label;  // DECSCUSR 0
  EXPECT_EQ(session.screen().rowText(frameTextRow), "last frame") << label << session.transcript();
  // Text written now has the terminal's default colours and wraps at the right edge.
  session.screen().feed("\x1b[3;1H" + std::string(85, 'w'));
  EXPECT_TRUE(screenShows(session.screen(), R"(
 3:d*
 4|wwwww
)", {{'d', kTerminalDefault}})) << label;
}

const std::vector<std::string> kWaitingScript = {
    "color 14 1", "cls", "locate 2 1", "print last frame", "locate 5 5", "show insert", "key"};

TEST(TerminalModes, RestoredAfterTheNormalEnd) {
  DriverRun run;
  auto session = run.start(kWaitingScript);
  ASSERT_TRUE(session->waitForCursorShown()) << session->transcript();
  session->type("x");
  ASSERT_TRUE(session->waitForExit());
  EXPECT_EQ(session->exitStatus(), 0);
  // The frame moved up one row for a fresh bottom row, where the cursor waits at column 1.
  EXPECT_EQ(session->screen().cursor().row, 25);
  EXPECT_EQ(session->screen().cursor().column, 1);
  expectTerminalAsFound(*session, "normal end", 1);
}

TEST(TerminalModes, RestoredWhenASignalEndsTheProgram) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    const std::string label = std::string("signal ") + strsignal(sig);
    DriverRun run;
    auto session = run.start(kWaitingScript);
    ASSERT_TRUE(session->waitForCursorShown()) << label << session->transcript();
    session->sendSignal(sig);
    ASSERT_TRUE(session->waitForExit()) << label;
    EXPECT_EQ(session->terminatingSignal(), sig) << label;
    expectTerminalAsFound(*session, label, 2);
  }
}

TEST(TerminalModes, StopAndContinueGiveTheShellItsModesAndRedraw) {
  DriverRun run;
  auto session = run.start(kWaitingScript);
  ASSERT_TRUE(session->waitForCursorShown()) << session->transcript();
  session->sendSignal(SIGTSTP);
  ASSERT_TRUE(session->waitUntil(
      [&] { return termiosDifferences(session->modesAtStart(), session->modesNow()).empty(); }));
  session->screen().feed("\x1b[H\x1b[2Jshell output");
  session->sendSignal(SIGCONT);
  ASSERT_TRUE(session->waitForText("last frame")) << session->transcript();
  EXPECT_FALSE(session->screen().contains("shell output"));
  EXPECT_NE(termiosDifferences(session->modesAtStart(), session->modesNow()), "");
  session->type("x");
  ASSERT_TRUE(session->waitForExit());
  expectTerminalAsFound(*session, "after a stop", 1);
}

// A process's state letter from /proc: 'T' while stopped.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto end = text.rfind(')');
  return end == std::string::npos || end + 2 >= text.size() ? '?' : text[end + 2];
}

// Stopped from the terminal and continued by the shell's bg, the program draws its frame again
// but leaves the terminal in the shell's modes: raw mode is only taken in the foreground. Ended by
// a signal there, it ends by that signal, without stopping on the way for touching the terminal.
TEST(TerminalModes, ContinuedInTheBackgroundLeavesTheShellsModes) {
  PtySession shell({"/bin/bash", "-c", "set -m; \"$0\"; bg; wait %1; echo \"job status $?\"",
                    TARVELO_BINARY});
  ASSERT_TRUE(shell.waitForText("To begin")) << shell.transcript();
  ASSERT_TRUE(shell.waitForCursorShown()) << shell.transcript();
  const pid_t job = shell.foregroundProcessGroup();
  ASSERT_GT(job, 0);
  ASSERT_NE(job, shell.pid());
  const termios programModes = shell.modesNow();
  ASSERT_NE(termiosDifferences(shell.modesAtStart(), programModes), "");
  kill(-job, SIGTSTP);  // as the terminal's Ctrl+Z
  // The shell has the terminal again, and the job, continued, has drawn its frame once more.
  auto framesDrawn = [&] {
    std::size_t count = 0;
    for (auto at = shell.output().find("DEPRESSION TEST"); at != std::string::npos;
         at = shell.output().find("DEPRESSION TEST", at + 1))
      ++count;
    return count;
  };
  ASSERT_TRUE(shell.waitUntil([&] {
    return framesDrawn() == 2 && shell.foregroundProcessGroup() == shell.pid() &&
           processState(job) != 'T';
  })) << shell.transcript();
  ASSERT_TRUE(shell.catchUp());
  EXPECT_EQ(termiosDifferences(shell.modesAtStart(), shell.modesNow()), "");
  kill(-job, SIGTERM);
  ASSERT_TRUE(shell.waitForExit()) << shell.transcript();
  EXPECT_TRUE(shell.screen().contains("job status " + std::to_string(128 + SIGTERM)))
      << shell.transcript();
  EXPECT_EQ(termiosDifferences(shell.modesAtStart(), shell.modesNow()), "");
}

TEST(DriverOnTerminal, ResizeWhileWaitingRedrawsTheFrame) {
  DriverRun run;
  auto session = run.start({"color 7 1", "cls", "print still here", "locate 25 1", "write bottom",
                            "locate 3 1", "show overwrite", "key"});
  ASSERT_TRUE(session->waitForCursorShown()) << session->transcript();
  session->resize(30, 100);
  // The whole frame drawn again, and the new columns outside the model cleared.
  ASSERT_TRUE(eventuallyShows(*session, R"(
 1|still here
25|bottom
25:wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwd*
)", {{'w', cga(CgaColor::LightGrey, CgaColor::Blue)}, {'d', kTerminalDefault}}));
  session->type("x");
  ASSERT_TRUE(session->waitForExit());
}

// The terminal's width counts whether the keys come from it or standard input is redirected.
TEST(DriverOnTerminal, FortyColumnTerminalGetsAFortyColumnModel) {
  for (const bool keysRedirected : {false, true}) {
    DriverRun run;
    PtyOptions options;
    options.columns = 40;
    if (keysRedirected) options.stdinPath = "/dev/null";
    auto session = run.start({"print " + std::string(45, 'x')}, options);
    ASSERT_TRUE(session->waitForExit());
    const ScreenCapture model = readDump(run.dump());
    EXPECT_EQ(model.columns, 40) << keysRedirected;
    EXPECT_EQ(session->screen().rowText(1), "xxxxx");  // one row up after the end
    EXPECT_EQ(differencesFromModel(session->screen(), leftOnTerminal(model, 25)), "");
  }
}

TEST(DriverOnTerminal, GlyphsFollowTheLocale) {
  struct Case {
    std::map<std::string, std::optional<std::string>> environment;
    std::u32string shown;
  };
  const Case cases[] = {
      {{{"LANG", "C.UTF-8"}}, U"☺⌂░█ßé½■"},
      {{{"LANG", "C"}}, U"????????"},
      {{{"LANG", std::nullopt}}, U"????????"},
      {{{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}, U"☺⌂░█ßé½■"},
      {{{"LANG", "C.UTF-8"}, {"LC_ALL", "POSIX"}}, U"????????"},
  };
  for (const Case& c : cases) {
    DriverRun run;
    PtyOptions options;
    options.rows = 26;  // the end leaves every row of the frame in view
    options.environment = c.environment;
    auto session = run.start({"putc 1", "putc 127", "putc 176", "putc 219", "putc 225", "putc 130",
                              "putc 171", "putc 254"},
                             options);
    ASSERT_TRUE(session->waitForExit());
    std::u32string shown;
    for (int column = 1; column <= 8; ++column)
      shown += session->screen().cell(1, column).character;
    EXPECT_TRUE(shown == c.shown) << c.environment.begin()->first << session->transcript();
  }
}

TEST(DriverOnTerminal, TrueColourWhereColortermSaysSo) {
  for (const char* colorterm : {"truecolor", "24bit"}) {
    DriverRun run;
    PtyOptions options;
    options.rows = 26;  // the end leaves every row of the frame in view
    options.environment = {{"COLORTERM", colorterm}};
    auto session = run.start({"color 6 3", "write brown on cyan"}, options);
    ASSERT_TRUE(session->waitForExit());
    const ScreenCell cell = session->screen().cell(1, 1);
    EXPECT_TRUE(cell.foregroundIsRgb) << colorterm;
    EXPECT_EQ(cell.foregroundRgb, (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(cell.backgroundRgb, (Rgb{0x00, 0xAA, 0xAA}));
  }
}

// Standard output redirected: the screen is drawn on the controlling terminal, and printed text
// goes to the file.
TEST(DriverOnTerminal, RedirectedOutputDrawsOnTheControllingTerminal) {
  DriverRun run;
  PtyOptions options;
  options.stdoutPath = run.path("stdout");
  auto session = run.start(
      {"color 7 4", "cls", "print to the file", "putc 65", "bell", "show overwrite", "key"},
      options);
  ASSERT_TRUE(session->waitForCursorShown()) << session->transcript();
  EXPECT_TRUE(screenShows(session->screen(), " 1|A\n 1:r",
                          {{'r', cga(CgaColor::LightGrey, CgaColor::Red)}}));
  session->type("x");
  ASSERT_TRUE(session->waitForExit());
  EXPECT_EQ(run.fileText("stdout"), "to the file\r\n\a");
  EXPECT_EQ(session->screen().bells(), 0);  // the bell went to the file with the text
}

TEST(DriverOnTerminal, BellSoundsWithTheNextFrame) {
  DriverRun run;
  auto session = run.start({"bell", "show overwrite", "key"});
  ASSERT_TRUE(session->waitForCursorShown());
  EXPECT_EQ(session->screen().bells(), 1);
  session->type("x");
  ASSERT_TRUE(session->waitForExit());
}

}  // namespace
}  // namespace tarvelo::screen_test
