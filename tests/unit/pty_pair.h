// A pseudo-terminal pair for the tty layer's in-process tests: the end the program's terminal
// code gets (terminal) and the end that types and reads the screen (master).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace tarvelo {

// A pseudo-terminal of a given size: the program's end (the terminal) and the keyboard's.
struct Pty {
  explicit Pty(unsigned short rows = 25, unsigned short columns = 80) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    EXPECT_EQ(grantpt(master), 0);
    EXPECT_EQ(unlockpt(master), 0);
    terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    const winsize size{rows, columns, 0, 0};
    EXPECT_EQ(::ioctl(terminal, TIOCSWINSZ, &size), 0);
  }
  ~Pty() {
    if (terminal >= 0) ::close(terminal);
    ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  void type(const std::string& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd ready{terminal, POLLIN, 0};
    ASSERT_EQ(::poll(&ready, 1, 20000), 1);  // the line discipline has passed them on
  }
  // Everything written to the terminal so far.
  std::string written() const {
    std::string bytes;
    for (;;) {
      pollfd ready{master, POLLIN, 0};
      if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLIN) == 0) return bytes;
      char buffer[4096];
      const ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) return bytes;
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  int master = -1;
  int terminal = -1;
};

}  // namespace tarvelo
