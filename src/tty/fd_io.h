// Reading and writing a file descriptor through interruptions: every read and write loop of the
// terminal layer. A signal (EINTR) retries; a descriptor that is not ready (EAGAIN, one handed
// to the program non-blocking) is waited for with poll, or given up on where waiting is wrong.
#pragma once

#include <cstddef>
#include <string_view>

namespace tarvelo::fd_io {

enum class WhenNotReady { Wait, GiveUp };

// Writes every byte. Returns 0, or the errno of the failure (EIO for a write that made no
// progress; EAGAIN when given up). Async-signal-safe: only write and poll, errno kept as found.
int writeAll(int fd, std::string_view bytes, WhenNotReady whenNotReady = WhenNotReady::Wait);

struct ReadResult {
  std::size_t size = 0;  // bytes read; 0 with error 0 is the end of the input
  int error = 0;         // the errno of a failed read; EAGAIN when given up
};

// One read of up to `capacity` bytes.
ReadResult readSome(int fd, char* buffer, std::size_t capacity,
                    WhenNotReady whenNotReady = WhenNotReady::Wait);

// What poll reports for fd now, without waiting: 0 when nothing, else POLLIN, POLLHUP, ...
short readiness(int fd, short events);

}  // namespace tarvelo::fd_io
