// What the program reads from a terminfo entry, with entries compiled for the test by tic into
// a folder of their own: each capability the renderer asks about present, absent, in its other
// forms and at the boundaries of the colour counts.
#include "tty/terminfo_entry.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tty/terminal_capabilities.h"
#include "unit/colour_path_name.h"

namespace tarvelo {
namespace {

#ifdef TARVELO_TERMINFO_EXPECTED

constexpr const char* kEntries = R"(
t-none|no colours, am,
t-seven|seven colours, colors#7,
t-eight|eight colours, colors#8, bce,
t-255|255 colours, colors#255,
t-256|256 colours, colors#256,
t-rgb-flag|RGB as a flag, colors#256, RGB,
t-rgb-one|RGB as a number, colors#256, RGB#1,
t-rgb-zero|RGB as the number 0, colors#256, RGB#0,
t-rgb-string|RGB as a string, colors#256, RGB=8/8/8,
t-direct|2^24 colours, colors#0x1000000,
t-below-direct|one colour fewer, colors#0xffffff,
t-cs-only|cursor colour set only, colors#8, Cs=\E]12;%p1%s\007,
t-cr-only|cursor colour reset only, colors#8, Cr=\E]112\007,
t-cursor|cursor colour set and reset, colors#8, Cs=\E]12;%p1%s\007, Cr=\E]112\007,
)";

// The compiled entries, and TERMINFO pointing at them for the life of the fixture.
class TerminfoEntryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A folder of this process's own: suites run side by side compile the same entries.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "tarvelo-terminfo-XXXXXX");
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    const std::filesystem::path source = folder_ / "entries.src";
    std::ofstream(source) << kEntries;
    const std::string command =
        "tic -x -o '" + (folder_ / "db").string() + "' '" + source.string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }
  void SetUp() override {
    for (const char* name : {"TERMINFO", "TERMINFO_DIRS", "TERM", "COLORTERM", "NO_COLOR"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value != nullptr ? std::optional<std::string>(value) : std::nullopt});
      unsetenv(name);
    }
    setenv("TERMINFO", (folder_ / "db").c_str(), 1);
    setenv("TERMINFO_DIRS", "", 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }

  static inline std::filesystem::path folder_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(TerminfoEntryTest, ColoursDirectColourEraseAndCursorColour) {
  constexpr bool Direct = true, Palette = false, Bce = true, NoBce = false;
  constexpr bool Cursor = true, OwnCursor = false;
  struct Case {
    const char* term;
    int colours;
    bool directColour;
    bool backgroundColourErase;
    bool cursorColour;
    ColourPath path;
  };
  const Case cases[] = {
      {"t-none", 0, Palette, NoBce, OwnCursor, ColourPath::Monochrome},
      {"t-seven", 7, Palette, NoBce, OwnCursor, ColourPath::Monochrome},
      {"t-eight", 8, Palette, Bce, OwnCursor, ColourPath::Sixteen},
      {"t-255", 255, Palette, NoBce, OwnCursor, ColourPath::Sixteen},
      {"t-256", 256, Palette, NoBce, OwnCursor, ColourPath::Palette256},
      {"t-rgb-flag", 256, Direct, NoBce, OwnCursor, ColourPath::TrueColour},
      {"t-rgb-one", 256, Direct, NoBce, OwnCursor, ColourPath::TrueColour},
      {"t-rgb-zero", 256, Palette, NoBce, OwnCursor, ColourPath::Palette256},
      {"t-rgb-string", 256, Direct, NoBce, OwnCursor, ColourPath::TrueColour},
      {"t-direct", 1 << 24, Direct, NoBce, OwnCursor, ColourPath::TrueColour},
      {"t-below-direct", (1 << 24) - 1, Palette, NoBce, OwnCursor, ColourPath::Palette256},
      {"t-cs-only", 8, Palette, NoBce, OwnCursor, ColourPath::Sixteen},
      {"t-cr-only", 8, Palette, NoBce, OwnCursor, ColourPath::Sixteen},
      {"t-cursor", 8, Palette, NoBce, Cursor, ColourPath::Sixteen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const std::optional<TerminfoEntry> entry = readTerminfoEntry(c.term);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->colours, c.colours);
    EXPECT_EQ(entry->directColour, c.directColour);
    EXPECT_EQ(entry->backgroundColourErase, c.backgroundColourErase);
    EXPECT_EQ(entry->cursorColour, c.cursorColour);
    setenv("TERM", c.term, 1);
    const TerminalCapabilities capabilities = terminalCapabilities();
    EXPECT_EQ(nameOf(capabilities.colours), nameOf(c.path));
    EXPECT_EQ(capabilities.erasesInBackground, c.backgroundColourErase);
    EXPECT_EQ(capabilities.takesCursorColour, c.cursorColour && c.path != ColourPath::Monochrome);
  }
}

// Reading an entry leaves the library as it found it: no current terminal kept, so a second
// reader (or a library the program links later) starts from nothing.
TEST_F(TerminfoEntryTest, LeavesNoCurrentTerminalBehind) {
  void* library = dlopen(TARVELO_TERMINFO_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(library, nullptr);
  using SetCurrent = void* (*)(void*);
  const auto setCurrent = reinterpret_cast<SetCurrent>(dlsym(library, "set_curterm"));
  ASSERT_NE(setCurrent, nullptr);
  ASSERT_TRUE(readTerminfoEntry("t-cursor").has_value());
  EXPECT_EQ(setCurrent(nullptr), nullptr);
  dlclose(library);
}

// A library without the terminfo functions gives no entry and is not kept loaded.
TEST_F(TerminfoEntryTest, ALibraryWithoutTheFunctionsIsLetGo) {
  constexpr const char* kOther = "libutil.so.1";  // glibc's, with none of the functions
  ASSERT_EQ(dlopen(kOther, RTLD_LAZY | RTLD_NOLOAD), nullptr) << "already loaded by the test";
  EXPECT_EQ(readTerminfoEntryWith(kOther, "t-cursor"), std::nullopt);
  void* stillLoaded = dlopen(kOther, RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_EQ(stillLoaded, nullptr);
  if (stillLoaded != nullptr) dlclose(stillLoaded);
}

#endif

}  // namespace
}  // namespace tarvelo
