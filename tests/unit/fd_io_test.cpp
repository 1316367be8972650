// The read and write loops under every stream of the tty back end, on real pipes: a descriptor
// that is not ready is waited for or given up on as asked, a failure comes back as its errno,
// and errno is left as it was found.
#include "tty/fd_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace tarvelo {
namespace {

struct Pipe {
  explicit Pipe(int flags = 0) { EXPECT_EQ(::pipe2(ends.data(), flags), 0); }
  ~Pipe() {
    for (const int fd : ends)
      if (fd >= 0) ::close(fd);
  }
  void closeEnd(std::size_t which) {
    ::close(ends[which]);
    ends[which] = -1;
  }
  int reader() const { return ends[0]; }
  int writer() const { return ends[1]; }
  std::array<int, 2> ends{-1, -1};
};

// Runs `rescue` unless the call it guards returns within two seconds, so that a loop that waits
// when it should give up fails the test instead of hanging it.
class Rescue {
 public:
  explicit Rescue(std::function<void()> rescue)
      : thread_([this, rescue = std::move(rescue)] {
          for (int i = 0; i < 200 && !done_; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          if (!done_) rescue();
        }) {}
  ~Rescue() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Fills a non-blocking pipe until it takes no more; the bytes it took.
std::size_t fill(int fd) {
  const std::string block(4096, 'f');
  std::size_t filled = 0;
  for (ssize_t wrote; (wrote = ::write(fd, block.data(), block.size())) > 0;)
    filled += static_cast<std::size_t>(wrote);
  EXPECT_EQ(errno, EAGAIN);
  return filled;
}

TEST(FdIo, AFullPipeIsWaitedForOrGivenUpOnAsAsked) {
  Pipe pipe(O_NONBLOCK);
  const std::size_t filled = fill(pipe.writer());
  {
    char drain[65536];
    Rescue rescue([&] { static_cast<void>(::read(pipe.reader(), drain, sizeof drain)); });
    errno = ENOTTY;
    EXPECT_EQ(fd_io::writeAll(pipe.writer(), "xyz", fd_io::WhenNotReady::GiveUp), EAGAIN);
    EXPECT_EQ(errno, ENOTTY);  // as found
  }

  // Waiting: every byte arrives, in order, as the reader makes room.
  std::string wanted(200'000, ' ');
  for (std::size_t i = 0; i < wanted.size(); ++i) wanted[i] = static_cast<char>('a' + i % 26);
  std::string drained;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    char buffer[8192];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (drained.size() < filled + wanted.size() && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{pipe.reader(), POLLIN, 0};
      ::poll(&ready, 1, 1000);
      const ssize_t got = ::read(pipe.reader(), buffer, sizeof buffer);
      if (got > 0) drained.append(buffer, static_cast<std::size_t>(got));
    }
  });
  EXPECT_EQ(fd_io::writeAll(pipe.writer(), wanted, fd_io::WhenNotReady::Wait), 0);
  reader.join();
  EXPECT_EQ(drained.substr(0, filled), std::string(filled, 'f'));
  EXPECT_EQ(drained.substr(filled), wanted);
}

TEST(FdIo, AnEmptyPipeIsWaitedForOrGivenUpOnAsAsked) {
  Pipe pipe(O_NONBLOCK);
  char buffer[16];
  {
    Rescue rescue([&] { static_cast<void>(::write(pipe.writer(), "!", 1)); });
    const fd_io::ReadResult givenUp =
        fd_io::readSome(pipe.reader(), buffer, sizeof buffer, fd_io::WhenNotReady::GiveUp);
    EXPECT_EQ(givenUp.size, 0u);
    EXPECT_EQ(givenUp.error, EAGAIN);
  }
  char rescued[4];
  static_cast<void>(::read(pipe.reader(), rescued, sizeof rescued));
  EXPECT_EQ(fd_io::readiness(pipe.reader(), POLLIN), 0);

  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(::write(pipe.writer(), "abc", 3), 3);
  });
  const fd_io::ReadResult waited = fd_io::readSome(pipe.reader(), buffer, sizeof buffer);
  writer.join();
  EXPECT_EQ(waited.error, 0);
  ASSERT_EQ(waited.size, 3u);
  EXPECT_EQ(std::string(buffer, 3), "abc");

  EXPECT_EQ(::write(pipe.writer(), "d", 1), 1);
  EXPECT_EQ(fd_io::readiness(pipe.reader(), POLLIN) & POLLIN, POLLIN);
  pipe.closeEnd(1);
  EXPECT_EQ(fd_io::readSome(pipe.reader(), buffer, sizeof buffer).size, 1u);
  const fd_io::ReadResult ended = fd_io::readSome(pipe.reader(), buffer, sizeof buffer);
  EXPECT_EQ(ended.size, 0u);  // the end of the input, no error
  EXPECT_EQ(ended.error, 0);
  EXPECT_NE(fd_io::readiness(pipe.reader(), POLLIN) & POLLHUP, 0);
}

TEST(FdIo, FailuresComeBackAsTheirErrno) {
  Pipe pipe;
  char buffer[4];
  EXPECT_EQ(fd_io::readSome(pipe.writer(), buffer, sizeof buffer).error, EBADF);
  EXPECT_EQ(fd_io::writeAll(pipe.reader(), "x"), EBADF);
  pipe.closeEnd(0);
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  errno = ENOTTY;
  EXPECT_EQ(fd_io::writeAll(pipe.writer(), "x"), EPIPE);
  EXPECT_EQ(errno, ENOTTY);
  ::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace tarvelo
