// The terminal on a tty: frames drawn by the renderer and written in one piece, keys read from
// the keyboard's file descriptor and decoded, the tty's modes held by terminal_modes.
#include "terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <string>

#include "terminal/escape_sequences.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_capabilities.h"
#include "terminal/terminal_modes.h"
#include "terminal/terminal_renderer.h"
#include "terminal/window_notice.h"
#include "errors/device_errors.h"

namespace tarvelo {
namespace {

// How long a lone Esc waits for the rest of a key sequence.
constexpr int kEscapeWaitMilliseconds = 25;
constexpr TerminalSize kAssumedSize{24, 80};

std::uint8_t eraseCharacterOf(int fd) {
  const auto modes = terminal_modes::currentModes(fd);
  if (!modes) return 127;
  const cc_t erase = modes->c_cc[VERASE];
  return erase == 0 || erase == _POSIX_VDISABLE ? std::uint8_t{127} : erase;
}

// Holds back the signals that ask for a redraw between the check for one and the wait for a key,
// which lets them in again atomically (ppoll): one that comes in between wakes the wait instead
// of waiting for the next key.
class RedrawSignalsHeld {
 public:
  RedrawSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGCONT);
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~RedrawSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  RedrawSignalsHeld(const RedrawSignalsHeld&) = delete;
  RedrawSignalsHeld& operator=(const RedrawSignalsHeld&) = delete;
  const sigset_t* previous() const { return &previous_; }

 private:
  sigset_t previous_{};
};

class TtyTerminal final : public Terminal {
 public:
  TtyTerminal(int drawFd, bool ownsDrawFd, int keyFd, RenderOptions options, bool guardsWindow)
      : guardsWindow_(guardsWindow),
        drawFd_(drawFd),
        ownsDrawFd_(ownsDrawFd),
        keyFd_(keyFd),
        modesFd_(keyFd >= 0 ? keyFd : drawFd),
        renderer_(options),
        decoder_(eraseCharacterOf(modesFd_)),
        size_(terminalSize(modesFd_).value_or(kAssumedSize)) {}

  ~TtyTerminal() override {
    restore();
    if (ownsDrawFd_) ::close(drawFd_);
  }

  int modelWidth() const override { return size_.columns == 40 ? 40 : 80; }
  bool canDraw() const override { return drawFd_ >= 0; }
  bool canReadKeys() const override { return keyFd_ >= 0; }
  std::uint64_t bytesWritten() const override { return bytesWritten_; }

  void enterProgramMode() override {
    terminal_modes::enter(modesFd_, canDraw() && !writeFailed_ ? drawFd_ : -1);
  }

  void restore() override { terminal_modes::leave(); }

  void present(const TextScreen& screen, CursorView cursor) override {
    if (!canDraw() || writeFailed_) return;
    const bool redrawAsked = terminal_modes::takeRedrawRequest();
    if (redrawAsked) renderer_.invalidate();
    size_ = terminalSize(modesFd_).value_or(size_);
    std::string frame = bellPending_ ? "\a" : "";
    bellPending_ = false;
    if (windowTooSmall()) {
      renderer_.hold(screen, cursor);
      return writeAll(frame + noticeIfNew(redrawAsked));
    }
    noticeShown_ = false;
    frame += renderer_.render(screen, cursor, size_);
    writeAll(frame);
  }

  void bell() override { bellPending_ = true; }

  bool keyWaiting() override {
    refuseKeysUnderNotice();
    if (!keys_.empty()) return true;
    pollfd ready{keyFd_, POLLIN, 0};
    if (keyFd_ < 0 || ::poll(&ready, 1, 0) <= 0) return false;
    // A hang-up or error counts as waiting: readKey reports it.
    if ((ready.revents & POLLIN) == 0) return true;
    readOnce();
    refuseKeysUnderNotice();
    return !keys_.empty() || decoder_.hasPartial();
  }

  Key readKey() override {
    for (;;) {
      redrawIfRequested();
      refuseKeysUnderNotice();
      if (!keys_.empty()) {
        const Key key = keys_.front();
        keys_.pop_front();
        return key;
      }
      int result = 0;
      {
        const RedrawSignalsHeld held;
        redrawIfRequested();
        pollfd ready{keyFd_, POLLIN, 0};
        timespec escapeWait{0, kEscapeWaitMilliseconds * 1'000'000L};
        result = ::ppoll(&ready, 1, decoder_.hasPartial() ? &escapeWait : nullptr, held.previous());
      }
      if (result < 0) {
        if (errno == EINTR) continue;
        raiseRunTimeError(deviceErrorFor(errno));
      }
      if (result == 0) {
        decoder_.expirePartial();
        takeDecodedKeys();
        continue;
      }
      readOnce();
    }
  }

  void discardWaitingKeys() override {
    pollfd ready{keyFd_, POLLIN, 0};
    while (keyFd_ >= 0 && ::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN) != 0) {
      char buffer[256];
      if (::read(keyFd_, buffer, sizeof buffer) <= 0) break;
    }
    decoder_.clear();
    keys_.clear();
  }

 private:
  // One read of what the keyboard has; end of file on a terminal is a hang-up.
  void readOnce() {
    char buffer[256];
    const ssize_t got = ::read(keyFd_, buffer, sizeof buffer);
    if (got > 0) {
      decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
      takeDecodedKeys();
      return;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    raiseRunTimeError(deviceErrorFor(got == 0 ? EIO : errno));
  }

  void takeDecodedKeys() {
    while (auto key = decoder_.nextKey()) keys_.push_back(*key);
  }

  void redrawIfRequested() {
    if (!canDraw() || writeFailed_ || !terminal_modes::takeRedrawRequest()) return;
    size_ = terminalSize(modesFd_).value_or(size_);
    if (windowTooSmall()) return writeAll(noticeIfNew(true));
    noticeShown_ = false;
    writeAll(renderer_.redraw(size_));
  }

  // Only a window that shows the whole frame gets it, and only the screen on standard output.
  bool windowTooSmall() const { return guardsWindow_ && !windowShowsFrame(size_, modelWidth()); }

  // The notice for this size, unless it already shows; the frame is drawn whole after it.
  std::string noticeIfNew(bool contentLost) {
    if (noticeShown_ && noticeSize_ == size_ && !contentLost) return {};
    noticeShown_ = true;
    noticeSize_ = size_;
    renderer_.invalidate();
    return windowNoticeBytes(leastWindowFor(modelWidth()), size_);
  }

  // While the notice shows, the keys sound the bell and are dropped, all but the break key.
  void refuseKeysUnderNotice() {
    if (!noticeShown_) return;
    const auto refused = std::erase_if(keys_, [](const Key& key) { return key != kBreakKey; });
    if (refused > 0) writeAll(std::string(refused, escape::kBell));
  }

  void writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(drawFd_, bytes.data(), bytes.size());
      if (written > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(written));
        bytesWritten_ += static_cast<std::uint64_t>(written);
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && errno == EAGAIN) {
        pollfd ready{drawFd_, POLLOUT, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      // The screen is gone (hang-up): report once, then draw nothing more.
      writeFailed_ = true;
      raiseRunTimeError(deviceErrorFor(written < 0 ? errno : EIO));
    }
  }

  static constexpr Key kBreakKey = Key::character(3);  // Ctrl+C, Ctrl+Break

  bool guardsWindow_;
  bool noticeShown_ = false;
  TerminalSize noticeSize_{};
  int drawFd_;
  bool ownsDrawFd_;
  int keyFd_;
  int modesFd_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  TerminalSize size_;
  std::deque<Key> keys_;
  bool bellPending_ = false;
  bool writeFailed_ = false;
  std::uint64_t bytesWritten_ = 0;
};

// The screen when standard output is not the console: the controlling terminal, or failing that
// standard input itself when it is open for writing.
int screenBesideRedirectedOutput(bool& owned) {
  const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
  owned = tty >= 0;
  if (tty >= 0) return tty;
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) == O_RDWR ? STDIN_FILENO : -1;
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(ConsoleStreams streams) {
  bool ownsDrawFd = false;
  int drawFd = -1;
  if (streams.stdoutIsConsole) {
    drawFd = STDOUT_FILENO;
  } else if (streams.stdinIsConsole) {
    drawFd = screenBesideRedirectedOutput(ownsDrawFd);
  }
  const int keyFd = streams.stdinIsConsole ? STDIN_FILENO : -1;
  if (drawFd < 0 && keyFd < 0) return nullptr;
  const RenderOptions options{localeUsesUtf8(characterLocaleName()), terminalColourPath(),
                              terminalErasesInBackground()};
  return std::make_unique<TtyTerminal>(drawFd, ownsDrawFd, keyFd, options,
                                       streams.stdoutIsConsole);
}

}  // namespace tarvelo
