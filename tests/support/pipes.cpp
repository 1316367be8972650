/*
 * Fills a pipe with given bytes and closes its writing end, and gives the write and read loops
 * that carry on after a signal.
 */
#include "support/pipes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace tarvelo::testing {

InputPipe::InputPipe(const std::string& bytes) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  readEnd_ = fds[0];
  // Nothing reads yet, so the bytes must fit in the pipe's buffer for this write to return.
  const bool written = writeAll(fds[1], bytes);
  close(fds[1]);
  if (!written) throw std::runtime_error("short write into a pipe");
}

InputPipe::~InputPipe() { close(readEnd_); }

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // A write may take only part: 4096 of 10000 bytes leaves 5904 for the next turn.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

void readAll(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    into.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace tarvelo::testing
