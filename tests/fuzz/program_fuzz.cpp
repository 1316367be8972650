// The whole program on arbitrary standard input: each input runs the real (instrumented) binary
// with that input as its standard input and a pipe as its standard output. The run must end in
// time, write nothing to standard error (no sanitizer report), and end in one of its ordinary
// ways with the matching status: the normal end (0), "*Break*" (0), "Input past end of file"
// (1), or "Overflow" at scoring (1).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr int kTimeoutMs = 10000;

[[noreturn]] void fail(const char* why, const std::string& output, const std::string& errors,
                       int status) {
  std::fprintf(stderr,
               "program run failed: %s (status %d)\n--- stdout tail:\n%s\n--- stderr:\n%s\n", why,
               status, output.substr(output.size() > 400 ? output.size() - 400 : 0).c_str(),
               errors.c_str());
  std::abort();
}

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// "<text> in module TARVELO  at address SSSS:OOOO\r\n" at the very end.
bool endsWithReport(std::string_view output, std::string_view text) {
  const std::string head = "\r\n" + std::string(text) + " in module TARVELO  at address ";
  const std::size_t tail = head.size() + 11;
  return output.size() >= tail && output.substr(output.size() - tail, head.size()) == head &&
         output[output.size() - 7] == ':' && endsWith(output, "\r\n");
}

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) std::abort();
  return {ends[0], ends[1]};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int input = memfd_create("input", MFD_CLOEXEC);
  if (input < 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = write(input, data + done, size - done);
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
  lseek(input, 0, SEEK_SET);
  const Pipe out = makePipe();
  const Pipe err = makePipe();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char binary[] = TARVELO_BINARY;
  char* argv[] = {binary, nullptr};
  // A sanitizer report exits with 86, which no ordinary end uses.
  char asan[] = "ASAN_OPTIONS=exitcode=86:detect_leaks=0";
  char ubsan[] = "UBSAN_OPTIONS=exitcode=86:print_stacktrace=1";
  char path[] = "PATH=/usr/bin:/bin";
  char* envp[] = {asan, ubsan, path, nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, binary, &actions, &attributes, argv, envp) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(input);
  close(out.write);
  close(err.write);

  std::string output;
  std::string errors;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  pollfd streams[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  int open = 2;
  bool timedOut = false;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int ready = left.count() <= 0 ? 0 : poll(streams, 2, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;  // libFuzzer's own timer
    if (ready <= 0) {
      timedOut = true;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(streams[i].fd);
        streams[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? output : errors).append(buffer, static_cast<std::size_t>(n));
    }
  }
  for (const auto& stream : streams)
    if (stream.fd >= 0) close(stream.fd);
  if (timedOut) kill(pid, SIGKILL);
  int wait = 0;
  while (waitpid(pid, &wait, 0) < 0) {
    if (errno != EINTR) fail("waitpid failed", output, errors, -1);
  }
  const int status = WIFEXITED(wait) ? WEXITSTATUS(wait) : 128 + WTERMSIG(wait);
  if (timedOut) fail("no end within the time limit", output, errors, status);
  if (!errors.empty()) fail("wrote to standard error", output, errors, status);

  if (status == 0) {
    if (endsWith(output, "*Break*")) return 0;
    const std::size_t exitPrompt = output.rfind("Press <ENTER> to EXIT.");
    // The accepted exit line, echoed, holds no line end of its own.
    if (exitPrompt != std::string::npos && output.find("\r\n", exitPrompt) == output.size() - 2)
      return 0;
    fail("status 0 without the normal end or *Break*", output, errors, status);
  }
  if (status == 1) {
    if (endsWithReport(output, "Input past end of file") || endsWithReport(output, "Overflow"))
      return 0;
    fail("status 1 without the report of its cause", output, errors, status);
  }
  fail("unexpected status", output, errors, status);
}
