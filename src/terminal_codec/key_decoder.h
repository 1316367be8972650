// Turns the bytes a terminal sends for its keys into Keys: xterm / VT220 CSI and SS3 sequences
// with modifier parameters, the Linux console's function keys, rxvt's modifier suffixes, st's
// editing functions, ESC + character as Alt, UTF-8 text mapped to code page 437. Pure: it is fed
// bytes and asked for keys; the caller owns the clock for the lone-Esc wait.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key.h"

namespace tarvelo {

// How long a caller waits for more bytes while a sequence is unfinished: a terminal sends a key's
// sequence in one write, so a lone Esc that long is the Esc key.
inline constexpr int kLoneEscapeWaitMilliseconds = 25;

class KeyDecoder;

// Whether bytes still to come may complete what is held: none follow once the wait has run out.
enum class MoreBytes : std::uint8_t { MayFollow, NoneFollow };

// How a back end that reads bytes waits for them: before every look at the decoder's keys it may
// do its own work (a redraw asked for, keys refused), and it waits for bytes and feeds them.
class ByteWait {
 public:
  static constexpr int kForever = -1;
  virtual void beforeKey() {}
  // Waits at most `milliseconds` (kForever: without a bound) and feeds what came to the decoder;
  // false when the time ran out with nothing fed.
  virtual bool waitForBytes(int milliseconds) = 0;

 protected:
  ~ByteWait() = default;
};

// The next key: the decoder's keys first, then a wait for more bytes, bounded by the lone-Esc
// wait while a sequence is unfinished; when that wait runs out, the held bytes expire (a lone
// Esc becomes the Esc key). The same for the tty and the web page.
Key awaitKey(KeyDecoder& decoder, ByteWait& wait);

class KeyDecoder {
 public:
  // eraseCharacter: the terminal's erase character from termios (127 on most terminals, 8 on
  // some); it decodes as Backspace (8). 127 when it is not the erase character is code 127.
  explicit KeyDecoder(std::uint8_t eraseCharacter = 127);

  void feed(std::string_view bytes);
  // The next complete key, if any. Bytes of an unfinished sequence stay held.
  std::optional<Key> nextKey();
  bool hasKey() const { return !keys_.empty(); }
  // Drops every decoded key but `kept`; returns how many were dropped.
  std::size_t dropKeysOtherThan(const Key& kept);
  // Bytes are held that may be the start of a longer sequence (a lone Esc, half a CSI, part of a
  // UTF-8 character), or the rest of an overlong sequence is being skipped: the caller waits
  // briefly for more, then calls expirePartial().
  bool hasPartial() const;
  // No more bytes came in time: a held lone Esc becomes the Esc key; any other unfinished
  // sequence is dropped.
  void expirePartial();
  void clear();

  // After the questions of escape_sequences.h: the terminal's answers are taken as such, never
  // as keys, also when one comes late -- its cursor colour (OSC 12 ; colour, ended by BEL or ST)
  // and its device attributes (CSI ? ... c), the last to come, which end the wait for answers.
  void awaitAnswers() { answersAsked_ = answersAwaited_ = true; }
  bool answersAwaited() const { return answersAwaited_; }
  // The cursor colour as the terminal named it (rgb:RRRR/GGGG/BBBB, #RRGGBB or a name), if it
  // answered with one of no more than kLongestColourAnswer letters, digits and ':/#.'.
  const std::optional<std::string>& cursorColourAnswer() const { return cursorColour_; }
  static constexpr std::size_t kLongestColourAnswer = 32;

 private:
  void decodeAvailable(MoreBytes more);

  std::uint8_t eraseCharacter_;
  std::string pending_;
  bool skippingSequence_ = false;  // inside a sequence too long to be a key
  std::deque<Key> keys_;
  bool answersAsked_ = false;
  bool answersAwaited_ = false;
  std::optional<std::string> cursorColour_;
};

}  // namespace tarvelo
