// Fakes for the console's seams: scripted keys, recorded standard output, recorded frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/display.h"
#include "console/key_source.h"
#include "console/output_stream.h"
#include "screen/text_screen.h"
#include "support/key_names.h"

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
  ScriptedKeys& paste(const std::vector<Key>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) entries_.push_back({keys[i], i == 0});
    return *this;
  }
  ScriptedKeys& key(Key k) {
    entries_.push_back({k, true});
    return *this;
  }
  ScriptedKeys& key(BaseKey k) { return key(Key::named(k)); }
  ScriptedKeys& code(std::uint8_t c) { return key(Key::character(c)); }

  // Typed one at a time: plain characters, and <Name> for a key by name (see keyNamed), <^X> for
  // Ctrl+X, <#n> for the character code n.
  ScriptedKeys& script(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] != '<') {
        code(static_cast<std::uint8_t>(text[i]));
        continue;
      }
      const std::size_t close = text.find('>', i + 1);
      if (close == std::string_view::npos) throw std::invalid_argument("unclosed <");
      key(keyNamed(text.substr(i + 1, close - i - 1)));
      i = close;
    }
    return *this;
  }

  bool keyWaiting() override { return next_ < entries_.size() && !entries_[next_].afterPause; }
  Key readKey() override {
    ++reads_;
    if (next_ == entries_.size()) return Key::endOfInput();
    if (entries_[next_].afterPause) ++burstsBegun_;
    return entries_[next_++].key;
  }
  void discardWaitingKeys() override {
    while (keyWaiting()) ++next_;
  }
  void lineWanted(LineKind kind) override { linesWanted_.push_back(kind); }
  void statementAsked(int number, int count) override {
    placesReported_.push_back("statement " + std::to_string(number) + " of " +
                              std::to_string(count));
  }
  void verdictShown(Verdict verdict) override {
    placesReported_.push_back("verdict " + std::to_string(static_cast<int>(verdict)));
  }
  bool exhausted() const { return next_ == entries_.size(); }
  // The kind of each line asked for, in order.
  const std::vector<LineKind>& linesWanted() const { return linesWanted_; }
  // The statements asked ("statement 3 of 10") and the verdict shown ("verdict 2"), in order.
  const std::vector<std::string>& placesReported() const { return placesReported_; }
  std::size_t reads() const { return reads_; }
  // Keys typed alone and pastes whose first key has been read.
  std::size_t burstsBegun() const { return burstsBegun_; }

 private:
  struct Entry {
    Key key;
    bool afterPause;
  };
  std::vector<Entry> entries_;
  std::size_t next_ = 0;
  std::size_t reads_ = 0;
  std::size_t burstsBegun_ = 0;
  std::vector<LineKind> linesWanted_;
  std::vector<std::string> placesReported_;
};

class RecordingOutput final : public OutputStream {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void flush() override { ++flushes_; }
  void attributeChanged(TextAttribute attribute) override {
    attributes_.emplace_back(bytes_.size(), attribute);
  }
  const std::string& bytes() const { return bytes_; }
  std::size_t flushes() const { return flushes_; }
  // The attribute of the byte at `offset`: the last one set before it was written.
  TextAttribute attributeAt(std::size_t offset) const {
    TextAttribute attribute = kStartAttribute;
    for (const auto& [from, set] : attributes_) {
      if (from <= offset) attribute = set;
    }
    return attribute;
  }

 private:
  std::string bytes_;
  std::size_t flushes_ = 0;
  std::vector<std::pair<std::size_t, TextAttribute>> attributes_;
};

class NullOutput final : public OutputStream {
 public:
  void write(std::string_view) override {}
  void flush() override {}
};

// Records every frame the console asks for: the screen as it was, the cursor as shown, whether a
// bell came since the frame before, and a stamp the test chooses (e.g. the keys read so far).
class RecordingDisplay final : public Display {
 public:
  struct Frame {
    TextScreen screen;
    CursorView cursor;
    bool bell = false;
    std::size_t stamp = 0;
  };
  RecordingDisplay() = default;
  explicit RecordingDisplay(std::function<std::size_t()> stamp) : stamp_(std::move(stamp)) {}

  void present(const TextScreen& screen, CursorView cursor) override {
    frames_.push_back({screen, cursor, bellPending_, stamp_ ? stamp_() : 0});
    bellPending_ = false;
  }
  void bell() override {
    ++bells_;
    bellPending_ = true;
  }
  const std::vector<Frame>& frames() const { return frames_; }
  int bells() const { return bells_; }

 private:
  std::function<std::size_t()> stamp_;
  std::vector<Frame> frames_;
  int bells_ = 0;
  bool bellPending_ = false;
};

}  // namespace tarvelo::testing
