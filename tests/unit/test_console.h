// Fakes around a real Console for tests: scripted keys, recorded standard output and frames, and
// readers for what the screen model shows.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/display.h"
#include "console/key_source.h"
#include "console/output_stream.h"
#include "terminal/redirected_streams.h"
#include "screen/text_screen.h"

namespace tarvelo::testing {

// Keys in the order they will be read. Keys added with type() arrive one at a time, as a person
// types: none is waiting when the editor looks. Keys added with paste() arrive together: while
// one of them is unread, the next is already waiting. Once the script is exhausted, reading gives
// the end of input.
class ScriptedKeys final : public KeySource {
 public:
  ScriptedKeys& type(std::string_view text) {
    for (char c : text) key(Key::character(static_cast<std::uint8_t>(c)));
    return *this;
  }
  ScriptedKeys& paste(std::string_view text) {
    bool first = true;
    for (char c : text) {
      entries_.push_back({Key::character(static_cast<std::uint8_t>(c)), first});
      first = false;
    }
    return *this;
  }
  ScriptedKeys& key(Key k) {
    entries_.push_back({k, true});
    return *this;
  }
  ScriptedKeys& key(ExtendedKey k) { return key(Key::named(k)); }
  ScriptedKeys& code(std::uint8_t c) { return key(Key::character(c)); }

  // Typed one at a time: plain characters, and <Name> for a key by name (see namedKey), <^X> for
  // Ctrl+X, <#n> for the character code n.
  ScriptedKeys& script(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '<') {
        code(static_cast<std::uint8_t>(text[i]));
        continue;
      }
      const std::size_t close = text.find('>', i + 1);
      if (close == std::string_view::npos) throw std::invalid_argument("unclosed <");
      key(namedKey(text.substr(i + 1, close - i - 1)));
      i = close;
    }
    return *this;
  }

  static Key namedKey(std::string_view name) {
    if (name.size() == 2 && name[0] == '^')
      return Key::character(static_cast<std::uint8_t>(name[1] & 0x1F));
    if (!name.empty() && name[0] == '#')
      return Key::character(static_cast<std::uint8_t>(std::stoi(std::string(name.substr(1)))));
    static const std::map<std::string_view, Key> kNames = {
        {"Enter", Key::character(13)},
        {"BS", Key::character(8)},
        {"Tab", Key::character(9)},
        {"Esc", Key::character(27)},
        {"Up", Key::named(ExtendedKey::Up)},
        {"Down", Key::named(ExtendedKey::Down)},
        {"Left", Key::named(ExtendedKey::Left)},
        {"Right", Key::named(ExtendedKey::Right)},
        {"Home", Key::named(ExtendedKey::Home)},
        {"End", Key::named(ExtendedKey::End)},
        {"PgUp", Key::named(ExtendedKey::PageUp)},
        {"PgDn", Key::named(ExtendedKey::PageDown)},
        {"Ins", Key::named(ExtendedKey::Insert)},
        {"Del", Key::named(ExtendedKey::Delete)},
        {"CtrlLeft", Key::named(ExtendedKey::CtrlLeft)},
        {"CtrlRight", Key::named(ExtendedKey::CtrlRight)},
        {"CtrlHome", Key::named(ExtendedKey::CtrlHome)},
        {"CtrlEnd", Key::named(ExtendedKey::CtrlEnd)},
        {"CtrlPgUp", Key::named(ExtendedKey::CtrlPageUp)},
        {"CtrlPgDn", Key::named(ExtendedKey::CtrlPageDown)},
        {"ShiftTab", Key::named(ExtendedKey::ShiftTab)},
        {"CtrlPrtSc", Key::named(ExtendedKey::CtrlPrintScreen)},
        {"Ctrl2", Key::named(ExtendedKey::Ctrl2)},
        {"AltX", Key::alt(ExtendedKey::AltLetter, 'X')},
        {"Alt1", Key::alt(ExtendedKey::AltTopRow, '1')},
        {"F1", Key::named(ExtendedKey::FunctionKey, 1)},
        {"F12", Key::named(ExtendedKey::FunctionKey, 12)},
        {"ShiftF1", Key::named(ExtendedKey::ModifiedFunctionKey, 1)},
        {"Other", Key::named(ExtendedKey::Other)},
        {"Unmappable", Key::named(ExtendedKey::Unmappable)},
    };
    const auto found = kNames.find(name);
    if (found == kNames.end()) throw std::invalid_argument("unknown key name");
    return found->second;
  }

  bool keyWaiting() override { return next_ < entries_.size() && !entries_[next_].afterPause; }
  Key readKey() override {
    ++reads_;
    if (next_ == entries_.size()) return Key::endOfInput();
    return entries_[next_++].key;
  }
  void discardWaitingKeys() override {
    while (keyWaiting()) ++next_;
  }
  bool exhausted() const { return next_ == entries_.size(); }
  std::size_t reads() const { return reads_; }

 private:
  struct Entry {
    Key key;
    bool afterPause;
  };
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
  std::size_t reads_ = 0;
};

class RecordingOutput final : public OutputStream {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void flush() override { ++flushes_; }
  const std::string& bytes() const { return bytes_; }
  std::size_t flushes() const { return flushes_; }

 private:
  std::string bytes_;
  std::size_t flushes_ = 0;
};

// Records every frame the console asks for: the cursor as shown, and where.
class RecordingDisplay final : public Display {
 public:
  struct Frame {
    CursorView cursor;
    int row;
    int column;
  };
  void present(const TextScreen& screen, CursorView cursor) override {
    frames_.push_back({cursor, screen.cursorRow(), screen.cursorColumn()});
  }
  void bell() override { ++bells_; }
  const std::vector<Frame>& frames() const { return frames_; }
  int bells() const { return bells_; }

 private:
  std::vector<Frame> frames_;
  int bells_ = 0;
};

// A console over an in-memory 80 x 25 screen. The display is attached only when standard output
// is the console, as with a real terminal.
struct TestConsole {
  explicit TestConsole(ConsoleStreams streams = {true, true}, int width = 80)
      : screen(width, 25),
        console(screen, streams, &output, keys, streams.stdoutIsConsole ? &display : nullptr) {}

  // Bells wherever they went: the display, or standard output as byte 7.
  int bells() const {
    int count = display.bells();
    for (char c : output.bytes()) count += c == '\a' ? 1 : 0;
    return count;
  }

  TextScreen screen;
  ScriptedKeys keys;
  RecordingOutput output;
  RecordingDisplay display;
  Console console;
};

// The characters of columns first..last of a row, as codes.
inline std::string rowText(const TextScreen& screen, int row, int first = 1, int last = -1) {
  if (last < 0) last = screen.width();
  std::string text;
  for (int column = first; column <= last; ++column)
    text.push_back(static_cast<char>(screen.cell(row, column).code));
  return text;
}

// A row's characters with trailing blanks removed.
inline std::string rowTrimmed(const TextScreen& screen, int row) {
  std::string text = rowText(screen, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A pipe already holding the bytes, its writing end closed: reading ends after them.
class InputPipe {
 public:
  explicit InputPipe(const std::string& bytes) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    readEnd_ = fds[0];
    if (::write(fds[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      throw std::runtime_error("short write");
    close(fds[1]);
  }
  ~InputPipe() { close(readEnd_); }
  InputPipe(const InputPipe&) = delete;
  InputPipe& operator=(const InputPipe&) = delete;
  int fd() const { return readEnd_; }

 private:
  int readEnd_ = -1;
};

// A console whose keys are the bytes of a redirected standard input.
struct RedirectedConsole {
  RedirectedConsole(const std::string& bytes, bool stdoutIsConsole, bool typedLinesEchoed = false)
      : pipe(bytes),
        input(pipe.fd()),
        console(screen, {false, stdoutIsConsole, typedLinesEchoed}, &output, input,
                stdoutIsConsole ? &display : nullptr) {}
  InputPipe pipe;
  RedirectedInput input;
  TextScreen screen;
  RecordingOutput output;
  RecordingDisplay display;
  Console console;
};

}  // namespace tarvelo::testing
