// The screen and keyboard of the web page: the renderer's frames go to xterm.js, and the bytes
// xterm.js sends for keys go through the key decoder, as on a terminal. A fixed 80 x 25 screen
// with UTF-8 glyphs, the 16-colour palette (the page's theme holds the exact CGA colours) and
// erasing in the current background, which xterm.js does.
#pragma once

#include "browser/page_key_source.h"
#include "console/display.h"
#include "terminal_codec/key_decoder.h"
#include "terminal_codec/terminal_renderer.h"

namespace tarvelo {

class PageTerminal final : public Display, public PageKeySource, private ByteWait {
 public:
  static constexpr TerminalSize kSize{25, 80};

  PageTerminal();

  void present(const TextScreen& screen, CursorView cursor) override;
  void bell() override;

  bool keyWaiting() override;
  // Suspends the run until a key comes.
  Key readKey() override;
  void discardWaitingKeys() override;

 private:
  bool waitForBytes(int milliseconds) override;
  // Feeds what the page holds of typed bytes to the decoder; false when it held none.
  bool takeTypedBytes();

  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  PendingBell bell_;
};

}  // namespace tarvelo
