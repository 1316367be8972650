#include "tty/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "errors/device_errors.h"
#include "terminal_codec/escape_sequences.h"
#include "terminal_codec/window_notice.h"
#include "tty/fd_io.h"
#include "tty/monotonic_time.h"
#include "tty/terminal_capabilities.h"

namespace tarvelo {
namespace {

// The size taken when the terminal gives none (no window size, or rows or columns of 0): the
// common 80 x 24.
constexpr TerminalSize kAssumedSize{24, 80};
constexpr Key kBreakKey = Key::character(control_code::CtrlC);

std::uint8_t eraseCharacterOf(const std::optional<termios>& modes) {
  if (!modes) return 127;
  const cc_t erase = modes->c_cc[VERASE];
  return erase == 0 || erase == _POSIX_VDISABLE ? std::uint8_t{127} : erase;
}

// Holds back the signals that make a request between the check for one and the wait for a key,
// which lets them in again atomically (ppoll): one that comes in between wakes the wait instead
// of waiting for the next key.
class RequestSignalsHeld {
 public:
  RequestSignalsHeld() {
    const sigset_t held = TerminalModes::requestSignals();
    sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  ~RequestSignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  RequestSignalsHeld(const RequestSignalsHeld&) = delete;
  RequestSignalsHeld& operator=(const RequestSignalsHeld&) = delete;
  const sigset_t* previous() const { return &previous_; }

 private:
  sigset_t previous_{};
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

// How long the start waits for the terminal's answers: a terminal answers the device attributes
// at once, so only one that answers nothing at all waits this long.
constexpr int kAnswerWaitMilliseconds = 500;

// Written on every way out; the terminal's own cursor colour back where it was changed: the one
// it named, else its default.
std::string restoreBytes(const RenderOptions& options, const std::string& ownCursorColour) {
  std::string bytes(escape::kRestore);
  if (options.cursorColour)
    bytes += ownCursorColour.empty() ? std::string(escape::kDefaultCursorColour)
                                     : escape::cursorColour(ownCursorColour);
  return bytes;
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
  const TerminalCapabilities capabilities = terminalCapabilities();
  const RenderOptions options{.utf8 = localeUsesUtf8(characterLocaleName()),
                              .colours = capabilities.colours,
                              .eraseInBackground = capabilities.erasesInBackground,
                              .cursorColour = capabilities.takesCursorColour};
  return std::make_unique<Terminal>(drawFd, ownsDrawFd, keyFd, options, streams.stdoutIsConsole);
}

Terminal::Terminal(int drawFd, bool ownsDrawFd, int keyFd, RenderOptions options, bool guardsWindow)
    : drawFd_(drawFd),
      ownsDrawFd_(ownsDrawFd),
      keyFd_(keyFd),
      modesFd_(keyFd >= 0 ? keyFd : drawFd),
      modes_(modesFd_, drawFd),
      renderer_(options),
      decoder_(eraseCharacterOf(modes_.found())),
      size_(terminalSize(modesFd_).value_or(kAssumedSize)),
      guardsWindow_(guardsWindow) {}

Terminal::~Terminal() {
  restore();
  if (ownsDrawFd_) ::close(drawFd_);
}

void Terminal::enterProgramMode() {
  modes_.enter(restoreBytes(renderer_.options(), ownCursorColour_));
  askCursorColour();
}

// Where the entry does not say that the cursor's colour can be given back, the terminal is asked
// for it. One that names it takes the light grey and gets its own back at the end; for any other
// the cursor is drawn in its cell. Keys typed meanwhile wait in the decoder.
void Terminal::askCursorColour() {
  RenderOptions options = renderer_.options();
  if (options.cursorColour || options.colours == ColourPath::Monochrome || !canDraw() ||
      !canReadKeys())
    return;
  write(std::string(escape::kCursorColourQuery) + std::string(escape::kDeviceAttributesQuery));
  decoder_.awaitAnswers();
  // One bound for the whole wait: keys typed meanwhile do not lengthen it.
  const timespec start = monotonicNow();
  for (;;) {
    const long left = kAnswerWaitMilliseconds - millisecondsBetween(start, monotonicNow());
    if (!decoder_.answersAwaited() || left <= 0) break;
    pollfd ready{keyFd_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left)) > 0) readOnce();  // read only what came
  }
  if (const auto& colour = decoder_.cursorColourAnswer()) {
    options.cursorColour = true;
    ownCursorColour_ = *colour;
    modes_.replaceRestoreBytes(restoreBytes(options, ownCursorColour_));
  } else {
    options.drawnCursor = true;
  }
  renderer_ = TerminalRenderer(options);
}

// Below the last frame, or the line below the notice.
void Terminal::restore() {
  std::string leave;
  try {
    if (canDraw() && !writeFailed_)
      leave = noticeShown_ ? std::string{escape::kCarriageReturn, escape::kLineFeed}
                           : renderer_.leave(size_);
  } catch (const std::bad_alloc&) {
    leave.clear();  // out of memory: the modes are given back all the same, from where we are
  }
  modes_.leave(leave);
}

// What the signals asked for, answered here rather than in their handlers: a stop gives the
// shell its terminal and stops; a continue takes raw mode again; after either, and after a
// resize, the terminal's content is unknown and the whole frame is drawn again.
void Terminal::answerSignals() {
  for (;;) {
    const TerminalModes::Requests requests = modes_.takeRequests();
    if (!requests.stop && !requests.continued && !requests.resized) return;
    if (requests.stop) modes_.stopForShell();
    if (requests.continued) modes_.reenter();
    redrawWanted_ = true;
    size_ = terminalSize(modesFd_).value_or(size_);
  }
}

void Terminal::present(const TextScreen& screen, CursorView cursor) {
  answerSignals();
  if (!canDraw() || writeFailed_) return;
  const bool contentLost = redrawWanted_;
  if (redrawWanted_) renderer_.invalidate();
  redrawWanted_ = false;
  size_ = terminalSize(modesFd_).value_or(size_);
  std::string frame = bell_.take();
  if (windowTooSmall()) {
    renderer_.hold(screen, cursor);
    return write(frame + noticeIfNew(contentLost));
  }
  noticeShown_ = false;
  frame += renderer_.render(screen, cursor, size_);
  write(frame);
}

bool Terminal::windowTooSmall() const {
  return guardsWindow_ && !windowShowsFrame(size_, modelWidth());
}

// The notice for this size, unless it already shows; the frame is drawn whole after it.
std::string Terminal::noticeIfNew(bool contentLost) {
  if (noticeShown_ && noticeSize_ == size_ && !contentLost && !noticeStale_) return {};
  noticeShown_ = true;
  noticeSize_ = size_;
  noticeStale_ = false;
  renderer_.invalidate();
  return windowNoticeBytes(leastWindowFor(modelWidth()), size_, endLines_);
}

void Terminal::showEndLines(const std::vector<std::string>& lines) {
  endLines_ = lines;
  noticeStale_ = true;
}

// While the notice shows, the keys sound the bell and are dropped, all but the break key; the
// end's wait takes any key.
void Terminal::refuseKeysUnderNotice() {
  if (!noticeShown_ || anyKeyWanted_) return;
  const std::size_t refused = decoder_.dropKeysOtherThan(kBreakKey);
  if (refused > 0) write(std::string(refused, escape::kBell));
}

// After a stop, continue or resize while a key is awaited: the frame again, or the notice.
void Terminal::redrawIfWanted() {
  answerSignals();
  if (!redrawWanted_) return;
  redrawWanted_ = false;
  if (!canDraw() || writeFailed_) return;
  if (windowTooSmall()) return write(noticeIfNew(true));
  noticeShown_ = false;
  write(renderer_.redraw(size_));
}

bool Terminal::keyWaiting() {
  refuseKeysUnderNotice();
  if (decoder_.hasKey()) return true;
  const short ready = fd_io::readiness(keyFd_, POLLIN);
  if (ready == 0) return false;
  // A hang-up or error counts as waiting: readKey reports it.
  if ((ready & POLLIN) == 0) return true;
  readOnce();
  refuseKeysUnderNotice();
  return decoder_.hasKey() || decoder_.hasPartial();
}

Key Terminal::readKey() { return awaitKey(decoder_, *this); }

void Terminal::beforeKey() {
  redrawIfWanted();
  refuseKeysUnderNotice();
}

// A signal ends the wait early, with nothing fed: the caller looks again.
bool Terminal::waitForBytes(int milliseconds) {
  int result = 0;
  {
    const RequestSignalsHeld held;
    redrawIfWanted();
    pollfd ready{keyFd_, POLLIN, 0};
    const timespec bound = durationOf(milliseconds);
    result = ::ppoll(&ready, 1, milliseconds == kForever ? nullptr : &bound, held.previous());
  }
  if (result < 0) {
    if (errno == EINTR) return true;
    raiseRunTimeError(deviceErrorFor(errno));
  }
  if (result == 0) return false;
  readOnce();
  return true;
}

void Terminal::discardWaitingKeys() {
  while (keyFd_ >= 0 && (fd_io::readiness(keyFd_, POLLIN) & POLLIN) != 0) {
    char buffer[256];
    if (fd_io::readSome(keyFd_, buffer, sizeof buffer, fd_io::WhenNotReady::GiveUp).size == 0)
      break;
  }
  decoder_.clear();
}

// One read of what the keyboard has; end of file on a terminal is a hang-up.
void Terminal::readOnce() {
  char buffer[256];
  const fd_io::ReadResult got =
      fd_io::readSome(keyFd_, buffer, sizeof buffer, fd_io::WhenNotReady::GiveUp);
  if (got.size > 0) {
    decoder_.feed(std::string_view(buffer, got.size));
    return;
  }
  if (got.error == EAGAIN) return;
  raiseRunTimeError(deviceErrorFor(got.error == 0 ? EIO : got.error));
}

// The screen gone (a hang-up) is reported once; nothing more is drawn.
void Terminal::write(std::string_view bytes) {
  if (bytes.empty()) return;
  if (const int failure = fd_io::writeAll(drawFd_, bytes); failure != 0) {
    writeFailed_ = true;
    raiseRunTimeError(deviceErrorFor(failure));
  }
}

}  // namespace tarvelo
