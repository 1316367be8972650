/*
 * Output gathers in memory until 8192 bytes wait or flush() is called; input is read in blocks and
 * handed on as keys, byte by byte. Each side remembers its failure or end and then leaves the
 * descriptor alone.
 */
#include "tty/redirected_streams.h"

#include "errors/device_errors.h"
#include "tty/fd_io.h"

namespace tarvelo {
namespace {
constexpr std::size_t kFlushThreshold = 8192;
}

void DescriptorOutput::write(std::string_view bytes) {
  if (failure_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= kFlushThreshold) flush();
}

void DescriptorOutput::flush() {
  if (failure_ || buffer_.empty()) return;
  const int failure = fd_io::writeAll(fd_, buffer_);
  buffer_.clear();
  if (failure == 0) return;
  // Set before raising, so output attempted while the error is handled returns at once.
  failure_ = failure;
  raiseRunTimeError(deviceErrorFor(failure));
}

bool RedirectedInput::fill() {
  if (ended_) return false;
  const fd_io::ReadResult got = fd_io::readSome(fd_, buffer_, sizeof buffer_);
  position_ = 0;
  size_ = got.size;
  if (got.size > 0) return true;
  // Also set before raising: a read error is raised once, and later reads give the end of input.
  ended_ = true;
  if (got.error != 0) raiseRunTimeError(deviceErrorFor(got.error));
  return false;
}

// Until the input has ended there is always a key to come without a person to wait for.
bool RedirectedInput::keyWaiting() { return position_ < size_ || !ended_; }

Key RedirectedInput::readKey() {
  for (;;) {
    if (position_ == size_ && !fill()) return Key::endOfInput();
    if (auto key = keys_.keyFor(static_cast<unsigned char>(buffer_[position_++]))) return *key;
  }
}

}  // namespace tarvelo
