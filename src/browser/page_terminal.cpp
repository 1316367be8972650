#include "browser/page_terminal.h"

#include <string>
#include <string_view>

#include "browser/page_bridge.h"

namespace tarvelo {
namespace {

// How long a lone Esc waits for the rest of a key sequence, as on a terminal.
constexpr int kEscapeWaitMilliseconds = 25;
constexpr int kNoTimeout = -1;

// The sixteen colours, which the page's theme makes the exact CGA ones.
constexpr RenderOptions kPageRendering{
    .utf8 = true, .colours = ColourPath::Sixteen, .eraseInBackground = true};

}  // namespace

// xterm.js sends DEL (127) for Backspace.
PageTerminal::PageTerminal() : renderer_(kPageRendering), decoder_(127) {}

void PageTerminal::present(const TextScreen& screen, CursorView cursor) {
  std::string frame = bellPending_ ? "\a" : "";
  bellPending_ = false;
  frame += renderer_.render(screen, cursor, kSize);
  if (!frame.empty()) page::writeToScreen(frame);
}

void PageTerminal::bell() { bellPending_ = true; }

bool PageTerminal::keyWaiting() {
  if (!keys_.empty()) return true;
  takeTypedBytes();
  return !keys_.empty() || decoder_.hasPartial();
}

Key PageTerminal::readKey() {
  for (;;) {
    if (!keys_.empty()) {
      const Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (takeTypedBytes()) continue;
    const bool partial = decoder_.hasPartial();
    page::waitForKeyBytes(partial ? kEscapeWaitMilliseconds : kNoTimeout);
    if (!takeTypedBytes() && partial) {
      decoder_.expirePartial();
      takeDecodedKeys();
    }
  }
}

void PageTerminal::discardWaitingKeys() {
  page::discardKeyBytes();
  decoder_.clear();
  keys_.clear();
}

bool PageTerminal::takeTypedBytes() {
  char buffer[256];
  const std::size_t got = page::takeKeyBytes(buffer, sizeof buffer);
  if (got == 0) return false;
  decoder_.feed(std::string_view(buffer, got));
  takeDecodedKeys();
  return true;
}

void PageTerminal::takeDecodedKeys() {
  while (auto key = decoder_.nextKey()) keys_.push_back(*key);
}

}  // namespace tarvelo
