/*
 * Wraps write, read and poll in loops that retry after a signal and, where the caller allows it,
 * sleep until the descriptor is ready. Failures come back as values for the caller to judge.
 */
#include "tty/fd_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tarvelo::fd_io {
namespace {

// Waits until fd is ready for `events`; a signal during the wait just returns.
void awaitReady(int fd, short events) {
  // The result of poll is ignored: the caller's loop repeats its read or write and learns the
  // outcome there.
  pollfd ready{fd, events, 0};
  ::poll(&ready, 1, -1);
}

}  // namespace

int writeAll(int fd, std::string_view bytes, WhenNotReady whenNotReady) {
  const int savedErrno = errno;
  int failure = 0;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      // A write may take only part: of 100 bytes with 60 taken, the last 40 go in the next turn.
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN && whenNotReady == WhenNotReady::Wait) {
      awaitReady(fd, POLLOUT);
      continue;
    }
    failure = written < 0 ? errno : EIO;
    break;
  }
  errno = savedErrno;
  return failure;
}

ReadResult readSome(int fd, char* buffer, std::size_t capacity, WhenNotReady whenNotReady) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, capacity);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno == EINTR) continue;
    if (errno == EAGAIN && whenNotReady == WhenNotReady::Wait) {
      awaitReady(fd, POLLIN);
      continue;
    }
    return {0, errno};
  }
}

short readiness(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    const int result = ::poll(&ready, 1, 0);
    // May hold POLLHUP or POLLERR although the caller did not ask for them.
    if (result > 0) return ready.revents;
    if (result == 0 || errno != EINTR) return 0;
  }
}

}  // namespace tarvelo::fd_io
