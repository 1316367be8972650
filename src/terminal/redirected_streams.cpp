/*
 * Moves bytes between the program and plain file descriptors. Output gathers in a buffer that is
 * written out on reaching 8192 bytes or on a flush; input is read in blocks and handed out a key
 * at a time. Both sides repeat interrupted calls and poll when a descriptor is not ready. A
 * failure is recorded before it is raised, so later output is dropped and later input reads as
 * ended.
 */
#include "terminal/redirected_streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "errors/device_errors.h"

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
  std::size_t done = 0;
  while (!failure_ && done < buffer_.size()) {
    const ssize_t written = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (written >= 0) {
      // A write may take only part of the buffer; the next pass goes on from here.
      done += static_cast<std::size_t>(written);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {  // a non-blocking descriptor handed to us: wait until it drains
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    failure_ = errno;
    buffer_.clear();
    raiseRunTimeError(deviceErrorFor(*failure_));
  }
  buffer_.clear();
}

bool RedirectedInput::fill() {
  if (ended_) return false;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
    if (got > 0) {
      position_ = 0;
      size_ = static_cast<std::size_t>(got);
      return true;
    }
    if (got == 0) {
      ended_ = true;
      return false;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN) {
      pollfd ready{fd_, POLLIN, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    const int cause = errno;
    ended_ = true;
    raiseRunTimeError(deviceErrorFor(cause));
  }
}

// Until the input has ended there is always a key to come without a person to wait for.
bool RedirectedInput::keyWaiting() { return position_ < size_ || !ended_; }

Key RedirectedInput::readKey() {
  for (;;) {
    if (position_ == size_ && !fill()) return Key::endOfInput();
    const auto byte = static_cast<unsigned char>(buffer_[position_++]);
    const bool afterCarriageReturn = lastWasCarriageReturn_;
    lastWasCarriageReturn_ = byte == 13;
    if (byte == 10) {
      // The flag is a member, so the pair gives one Enter even when its LF opens the next block.
      // CR LF LF gives two.
      if (afterCarriageReturn) continue;  // the LF of a CR LF pair
      return Key::character(13);
    }
    if (byte == 0) return Key::character(254);
    return Key::character(byte);
  }
}

}  // namespace tarvelo
