// The terminal on a tty, the one owner of it: its modes and signals (TerminalModes), what it can
// show (the render options, read once), the frames drawn by the renderer and written in one
// piece, and the keys read from the keyboard's file descriptor and decoded. Every sequence it
// writes is named in escape_sequences.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/display.h"
#include "console/key_source.h"
#include "terminal_codec/key_decoder.h"
#include "terminal_codec/terminal_renderer.h"
#include "tty/terminal_modes.h"

namespace tarvelo {

class Terminal final : public Display, public KeySource, private ByteWait {
 public:
  // Where the screen is drawn: on standard output when it is the console, else on the
  // controlling terminal when standard input is the console. Keys come from standard input when
  // it is the console. Returns null when neither stream is the console or no terminal opens.
  static std::unique_ptr<Terminal> open(ConsoleStreams streams);

  // drawFd: where frames go (-1: nowhere), owned when ownsDrawFd; keyFd: the keyboard (-1: none).
  // guardsWindow: a window too small for the frame gets the notice instead (not when the frame
  // is drawn beside a redirected standard output).
  Terminal(int drawFd, bool ownsDrawFd, int keyFd, RenderOptions options, bool guardsWindow);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Columns of the model: 40 on a terminal exactly 40 columns wide, 80 otherwise.
  int modelWidth() const { return size_.columns == 40 ? 40 : 80; }
  // Raw mode and the signal handlers that restore the terminal; break keys arrive as keys.
  void enterProgramMode();
  // Hands the terminal back: below the last frame, in its own colours, cursor shape, cursor
  // colour and modes. Safe to call more than once.
  void restore();
  // True when this terminal can draw (false when only the keyboard was reached).
  bool canDraw() const { return drawFd_ >= 0; }
  bool canReadKeys() const { return keyFd_ >= 0; }

  void present(const TextScreen& screen, CursorView cursor) override;
  void bell() override { bell_.ring(); }
  void showEndLines(const std::vector<std::string>& lines) override;

  bool keyWaiting() override;
  Key readKey() override;
  void discardWaitingKeys() override;
  void anyKeyWanted() override { anyKeyWanted_ = true; }

 private:
  void beforeKey() override;
  bool waitForBytes(int milliseconds) override;
  void askCursorColour();
  void answerSignals();
  void readOnce();
  void write(std::string_view bytes);
  void redrawIfWanted();
  bool windowTooSmall() const;
  std::string noticeIfNew(bool contentLost);
  void refuseKeysUnderNotice();

  int drawFd_;
  bool ownsDrawFd_;
  int keyFd_;
  int modesFd_;
  TerminalModes modes_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  TerminalSize size_;
  PendingBell bell_;
  bool writeFailed_ = false;
  bool redrawWanted_ = false;  // the terminal's content is unknown (continued, resized)
  bool guardsWindow_;
  bool noticeShown_ = false;  // the window-too-small notice, for noticeSize_
  TerminalSize noticeSize_{};
  bool noticeStale_ = false;           // the end's lines came after the notice was written
  std::vector<std::string> endLines_;  // shown with the notice while the end waits
  bool anyKeyWanted_ = false;          // the end's wait: no key is refused any more
  std::string ownCursorColour_;        // as the terminal answered, to give back at the end
};

}  // namespace tarvelo
