/*
 * Joins the console to the web page in both directions. Frames rendered from the screen model go
 * out through page::writeToScreen, while takeTypedBytes pulls typed bytes from the page into the
 * key decoder. The key-reading methods work from the decoder's state.
 */
#include "browser/page_terminal.h"

#include <string>
#include <string_view>

#include "browser/page_bridge.h"

namespace tarvelo {
namespace {

// The sixteen colours, which the page's theme makes the exact CGA ones.
constexpr RenderOptions kPageRendering{
    .utf8 = true, .colours = ColourPath::Sixteen, .eraseInBackground = true};

}  // namespace

// xterm.js sends DEL (127) for Backspace.
PageTerminal::PageTerminal() : renderer_(kPageRendering), decoder_(control_code::DeleteCharacter) {}

void PageTerminal::present(const TextScreen& screen, CursorView cursor) {
  std::string frame = bell_.take();
  frame += renderer_.render(screen, cursor, kSize);
  // An empty frame costs no call to the page.
  if (!frame.empty()) page::writeToScreen(frame);
}

void PageTerminal::bell() { bell_.ring(); }

bool PageTerminal::keyWaiting() {
  // Keys already decoded answer at once; the page is asked only when none is queued.
  if (decoder_.hasKey()) return true;
  takeTypedBytes();
  return decoder_.hasKey() || decoder_.hasPartial();
}

Key PageTerminal::readKey() { return awaitKey(decoder_, *this); }

bool PageTerminal::waitForBytes(int milliseconds) {
  // Bytes the page already holds make the wait unnecessary. After a wait, the second take tells
  // arrived bytes from a timeout.
  if (takeTypedBytes()) return true;
  page::waitForKeyBytes(milliseconds);
  return takeTypedBytes();
}

void PageTerminal::discardWaitingKeys() {
  // Typed input can sit in two places, so both are emptied; otherwise an earlier key could still
  // be read.
  page::discardKeyBytes();
  decoder_.clear();
}

bool PageTerminal::takeTypedBytes() {
  char buffer[256];
  const std::size_t got = page::takeKeyBytes(buffer, sizeof buffer);
  if (got == 0) return false;
  decoder_.feed(std::string_view(buffer, got));
  return true;
}

}  // namespace tarvelo
