// Runs a script of screen operations through the real Console and Terminal, so that tests can
// compare what a terminal emulator shows with the screen model.
//
//   screen_driver [--dump FILE] [--keys FILE] SCRIPT
//
// SCRIPT holds one operation per line (text arguments run to the end of the line; the escapes
// \xHH and a doubled backslash stand for single bytes):
//   color F B | locate R C | cls | print TEXT | write TEXT | putc CODE | newline | keyline
//   cursor R C (setCursor) | show overwrite|insert | present | bell | close
//   key          read one key and log it to the --keys file
//   checkpoint   present, dump the model to FILE.N (N counts from 1), then wait for a key
//   sleep MS
// At the end the screen is closed, the model dumped to FILE, the terminal restored, and the
// driver exits with 0 (3 after a run-time error).
//
// A dump: "size W R", "cursor ROW COLUMN", then R lines of W cells, each as four hex digits:
// code, attribute. A checkpoint's dump is written after its frame: a test that sees it can catch
// up with the terminal's output (PtySession::catchUp) and compare.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "tty/tty_back_end.h"
#include "errors/run_time_error.h"
#include "driver/screen_script.h"

namespace tarvelo {
namespace {

void writeDump(const std::string& path, const TextScreen& screen) {
  std::ostringstream out;
  out << "size " << screen.width() << " " << screen.rows() << "\n"
      << "cursor " << screen.cursorRow() << " " << screen.cursorColumn() << "\n";
  char hex[8];
  for (int row = 1; row <= screen.rows(); ++row) {
    for (int column = 1; column <= screen.width(); ++column) {
      const Cell& cell = screen.cell(row, column);
      std::snprintf(hex, sizeof hex, "%02X%02X", cell.code, cell.attribute);
      out << (column > 1 ? " " : "") << hex;
    }
    out << "\n";
  }
  const std::string temporary = path + ".partial";
  std::ofstream(temporary) << out.str();
  std::rename(temporary.c_str(), path.c_str());  // a reader never sees half a dump
}

std::string describe(const Key& key) {
  switch (key.kind) {
    case KeyKind::Character:
      return "char " + std::to_string(key.code);
    case KeyKind::Extended:
      return "extended " + std::to_string(static_cast<int>(key.extended)) + " " +
             std::to_string(key.functionNumber);
    case KeyKind::EndOfInput:
      return "end";
  }
  return "?";
}

int run(int argc, char** argv) {
  std::string dumpPath;
  std::string keysPath;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--dump" && i + 1 < argc) {
      dumpPath = argv[++i];
    } else if (argument == "--keys" && i + 1 < argc) {
      keysPath = argv[++i];
    } else {
      scriptPath = argument;
    }
  }
  std::ifstream script(scriptPath);
  if (!script) {
    std::cerr << "screen_driver: cannot read script '" << scriptPath << "'\n";
    return 2;
  }

  TtyBackEnd backEnd;
  TextScreen screen(backEnd.screenColumns(), 25);
  Console console(screen, backEnd.streams(), backEnd.standardOutput(), backEnd.keyboard(),
                  backEnd.display());
  std::ofstream keys;
  if (!keysPath.empty()) keys.open(keysPath);
  backEnd.enterProgramMode();

  int status = 0;
  int checkpoints = 0;
  bool cursorShown = false;
  CursorShape cursorShape = CursorShape::Overwrite;
  try {
    std::string line;
    while (std::getline(script, line)) {
      std::istringstream words(line);
      std::string op;
      int a = 0;
      if (screen_test::applyScreenOperation(console, line, words, op)) {
      } else if (op == "show") {
        std::string shape;
        words >> shape;
        cursorShape = shape == "insert" ? CursorShape::Insert : CursorShape::Overwrite;
        console.showCursor(cursorShape);
        cursorShown = true;
      } else if (op == "present") {
        console.present();
        cursorShown = false;
      } else if (op == "bell") {
        console.ringBell();
      } else if (op == "close") {
        console.closeScreen();
      } else if (op == "key") {
        const Key key = console.keyboard().readKey();
        if (keys) keys << describe(key) << std::endl;
      } else if (op == "checkpoint") {
        // The frame as the script left it, cursor included.
        if (cursorShown) {
          console.showCursor(cursorShape);
        } else {
          console.present();
        }
        writeDump(dumpPath + "." + std::to_string(++checkpoints), screen);
        console.keyboard().readKey();
      } else if (op == "sleep" && words >> a) {
        const timespec pause{a / 1000, (a % 1000) * 1'000'000L};
        nanosleep(&pause, nullptr);
      } else if (!op.empty() && op[0] != '#') {
        std::cerr << "screen_driver: bad line '" << line << "'\n";
        status = 2;
        break;
      }
    }
    console.closeScreen();
  } catch (const RaisedRunTimeError& failure) {
    std::cerr << "screen_driver: run-time error " << failure.number << "\n";
    status = 3;
  }
  if (!dumpPath.empty()) writeDump(dumpPath, screen);
  backEnd.restore();
  return status;
}

}  // namespace
}  // namespace tarvelo

int main(int argc, char** argv) { return tarvelo::run(argc, argv); }
