#include "tty/tty_back_end.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tarvelo {
namespace {

// A stream is the console when it is a terminal that draws; on TERM=dumb, or when plain lines
// are asked for, the program reads and writes plain lines.
bool isConsole(int fd, bool plainLines) {
  if (plainLines || isatty(fd) == 0) return false;
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strcmp(term, "dumb") != 0;
}

// A terminal left in its own line mode echoes what is typed, line end included. When standard
// output is that same terminal, the typed line is on the screen already.
bool typedLinesEchoed() {
  struct stat input {};
  struct stat output {};
  return isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 &&
         ::fstat(STDIN_FILENO, &input) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
         input.st_rdev == output.st_rdev && TerminalModes::echoesInput(STDIN_FILENO);
}

ConsoleStreams consoleStreams(bool plainLines) {
  ConsoleStreams streams{isConsole(STDIN_FILENO, plainLines), isConsole(STDOUT_FILENO, plainLines)};
  streams.typedLinesEchoed = !streams.stdinIsConsole && typedLinesEchoed();
  return streams;
}

}  // namespace

void prepareStandardStreams() {
  signal(SIGPIPE, SIG_IGN);
  // A closed standard stream gets /dev/null opened the wrong way round in its place: using it
  // still fails as a closed one does (EBADF), but the terminal, opened later, cannot take its
  // number and receive what was meant for the closed stream.
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

TtyBackEnd::TtyBackEnd(bool plainLines)
    : streams_(consoleStreams(plainLines)),
      terminal_(streams_.stdinIsConsole || streams_.stdoutIsConsole ? Terminal::open(streams_)
                                                                     : nullptr),
      standardOutput_(STDOUT_FILENO),
      redirectedInput_(STDIN_FILENO) {}

TtyBackEnd::~TtyBackEnd() { restore(); }

int TtyBackEnd::screenColumns() const {
  return terminal_ != nullptr ? terminal_->modelWidth() : 80;
}

Display* TtyBackEnd::display() {
  return terminal_ != nullptr && terminal_->canDraw() ? terminal_.get() : nullptr;
}

KeySource& TtyBackEnd::keyboard() {
  if (streams_.stdinIsConsole && terminal_ != nullptr && terminal_->canReadKeys())
    return *terminal_;
  return redirectedInput_;
}

OutputStream* TtyBackEnd::standardOutput() {
  return streams_.stdoutIsConsole ? nullptr : &standardOutput_;
}

void TtyBackEnd::enterProgramMode() {
  if (terminal_ != nullptr) terminal_->enterProgramMode();
}

void TtyBackEnd::pause(std::chrono::milliseconds duration) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const timespec wait{static_cast<time_t>(seconds.count()),
                      static_cast<long>((duration - seconds).count()) * 1'000'000L};
  nanosleep(&wait, nullptr);
}

void TtyBackEnd::restore() {
  if (terminal_ != nullptr) terminal_->restore();
  std::fflush(stdout);
}

}  // namespace tarvelo
