// The whole program in-process: the lifecycle (runProgram) over a back end fed from the fuzzer's
// bytes, so that coverage of the program itself guides the fuzzer through the questionnaire, the
// prompts, the verdicts and every way out. The streams are any mix of console and redirected;
// a redirected stream is a real descriptor (the program's own DescriptorOutput and
// RedirectedInput) that may fail; the console draws every frame with the real renderer on a
// window that the keys can resize.
//
// After the run: no exception got out, the status is 0 or 1, the back end was restored, nothing
// was drawn after that, the any-key pause came only where both streams are the console, a
// failing standard output made the status a failure, and redirected output ends in one of the
// program's ordinary ways with the matching status.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/back_end.h"
#include "console/display.h"
#include "fuzz_check.h"
#include "fuzz_keys.h"
#include "lifecycle/program.h"
#include "terminal_codec/terminal_renderer.h"
#include "tty/redirected_streams.h"

namespace {

using namespace tarvelo;

constexpr std::array<TerminalSize, 8> kSizes = {
    {{25, 80}, {24, 80}, {25, 40}, {40, 120}, {10, 33}, {1, 1}, {30, 100}, {60, 200}}};

// A descriptor closed at the end of the run.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  explicit Descriptor(int opened) : fd(opened) { FUZZ_REQUIRE(fd >= 0); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A file in memory holding the bytes, read from its start.
int memoryFile(std::string_view bytes) {
  const int fd = ::memfd_create("lifecycle_fuzz", 0);
  FUZZ_REQUIRE(fd >= 0);
  FUZZ_REQUIRE(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  FUZZ_REQUIRE(::lseek(fd, 0, SEEK_SET) == 0);
  return fd;
}

std::string contentsOf(int fd) {
  std::string bytes;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    at += got;
  }
}

// The window: every frame drawn with the renderer, as the terminal back end does; a resize
// makes the terminal's content unknown and the last frame is drawn again whole.
class FuzzDisplay final : public Display {
 public:
  explicit FuzzDisplay(TerminalSize size) : size_(size) {}
  void present(const TextScreen& screen, CursorView cursor) override {
    FUZZ_REQUIRE(!restored);
    const std::string frame = bell_.take() + renderer_.render(screen, cursor, size_);
    FUZZ_REQUIRE(frames_ > 0 || !frame.empty());  // the first frame draws the screen
    ++frames_;
  }
  void bell() override { bell_.ring(); }
  void resize(TerminalSize size) {
    size_ = size;
    renderer_.invalidate();
    static_cast<void>(renderer_.redraw(size_));
  }
  bool restored = false;

 private:
  TerminalRenderer renderer_;
  PendingBell bell_;
  TerminalSize size_;
  int frames_ = 0;
};

class FuzzBackEnd final : public ConsoleBackEnd {
 public:
  FuzzBackEnd(ConsoleStreams streams, int columns, KeySource& keys, OutputStream* output,
              FuzzDisplay* display)
      : streams_(streams), columns_(columns), keys_(keys), output_(output), display_(display) {}
  ConsoleStreams streams() const override { return streams_; }
  int screenColumns() const override { return columns_; }
  Display* display() override { return display_; }
  KeySource& keyboard() override { return keys_; }
  OutputStream* standardOutput() override { return output_; }
  void enterProgramMode() override { ++programModes; }
  void pause(std::chrono::milliseconds duration) override {
    FUZZ_REQUIRE(duration.count() > 0);
    ++pauses;
  }
  void restore() override {
    ++restores;
    if (display_ != nullptr) display_->restored = true;
  }
  int programModes = 0;
  int pauses = 0;
  int restores = 0;

 private:
  ConsoleStreams streams_;
  int columns_;
  KeySource& keys_;
  OutputStream* output_;
  FuzzDisplay* display_;
};

bool endsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// "<text> in module TARVELO  at address SSSS:OOOO\r\n" at the very end, or (before the first
// statement) the text alone.
bool endsWithReport(std::string_view output, std::string_view text) {
  const std::string head = "\r\n" + std::string(text) + " in module TARVELO  at address ";
  const std::size_t tail = head.size() + 11;
  if (output.size() >= tail && output.substr(output.size() - tail, head.size()) == head &&
      output[output.size() - 7] == ':' && endsWith(output, "\r\n"))
    return true;
  return endsWith(output, "\r\n" + std::string(text) + "\r\n");
}

// The last line of redirected output: the end the status says.
void checkRedirectedEnd(std::string_view output, int status) {
  if (status == kStatusNormal) {
    if (endsWith(output, "*Break*")) return;
    constexpr std::string_view kExitPrompt = "Press <ENTER> to EXIT.";
    const std::size_t exitPrompt = output.rfind(kExitPrompt);
    FUZZ_REQUIRE(exitPrompt != std::string_view::npos);
    // The accepted exit line follows, with one line end (none when the terminal echoed it).
    const std::size_t lineEnd = output.find("\r\n", exitPrompt);
    FUZZ_REQUIRE(lineEnd == std::string_view::npos || lineEnd == output.size() - 2);
    return;
  }
  FUZZ_REQUIRE(endsWithReport(output, "Input past end of file") ||
               endsWithReport(output, "Overflow"));
}

}  // namespace

// As the program does at its start: a write to a pipe without a reader fails with EPIPE.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

// Byte 0: bit 0 standard input is the console, bit 1 standard output is; bit 2 the terminal
// echoes typed lines (standard input not the console); bit 3 a 40-column model; bits 4-6 the
// window's first size. Byte 1: bits 0-1 standard output when redirected (a file; /dev/full; a
// pipe with no reader; a descriptor open for reading only), bit 2 standard input when
// redirected is a directory (every read fails), bit 3 NO87 set. The rest: keys (fuzz_keys.h)
// for the console, else the bytes of standard input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  ConsoleStreams streams{(data[0] & 1) != 0, (data[0] & 2) != 0, false};
  streams.typedLinesEchoed = !streams.stdinIsConsole && (data[0] & 4) != 0;
  const int columns = (data[0] & 8) != 0 ? 40 : 80;
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  const int sink = data[1] & 3;
  const bool unreadableInput = (data[1] & 4) != 0;
  if ((data[1] & 8) != 0)
    ::setenv("NO87", "  Coprocessor not present", 1);
  else
    ::unsetenv("NO87");

  std::optional<FuzzDisplay> display;
  if (streams.stdoutIsConsole) display.emplace(kSizes[(data[0] >> 4) & 7]);

  fuzz::FuzzKeys typed(rest);
  if (display) typed.onResize = [&](std::uint8_t s) { display->resize(kSizes[s % kSizes.size()]); };
  Descriptor input(streams.stdinIsConsole ? ::open("/dev/null", O_RDONLY)
                   : unreadableInput      ? ::open("/", O_RDONLY | O_DIRECTORY)
                                          : memoryFile(rest));
  RedirectedInput redirected(input.fd);
  KeySource& keys = streams.stdinIsConsole ? static_cast<KeySource&>(typed) : redirected;

  Descriptor output;
  Descriptor pipeReader;
  if (sink == 0) {
    output.fd = ::memfd_create("lifecycle_fuzz_out", 0);
  } else if (sink == 1) {
    output.fd = ::open("/dev/full", O_WRONLY);
  } else if (sink == 2) {
    int ends[2];
    FUZZ_REQUIRE(::pipe(ends) == 0);
    ::close(ends[0]);
    output.fd = ends[1];
  } else {
    output.fd = ::open("/dev/null", O_RDONLY);
  }
  FUZZ_REQUIRE(output.fd >= 0);
  DescriptorOutput standardOutput(output.fd);

  FuzzBackEnd backEnd(streams, columns, keys, streams.stdoutIsConsole ? nullptr : &standardOutput,
                      display ? &*display : nullptr);
  const int status = runProgram(backEnd);

  FUZZ_REQUIRE(status == kStatusNormal || status == kStatusFatal);
  FUZZ_REQUIRE(backEnd.restores >= 1);
  FUZZ_REQUIRE(backEnd.programModes <= 1);
  FUZZ_REQUIRE(backEnd.pauses <= 1);
  if (!(streams.stdinIsConsole && streams.stdoutIsConsole)) FUZZ_REQUIRE(backEnd.pauses == 0);
  if (streams.stdoutIsConsole) return 0;
  // Every run writes its first screen, so a standard output that cannot take it fails the run.
  if (sink != 0) {
    FUZZ_REQUIRE(status == kStatusFatal);
    return 0;
  }
  if (!streams.stdinIsConsole && unreadableInput) {
    FUZZ_REQUIRE(status == kStatusFatal);
    return 0;
  }
  checkRedirectedEnd(contentsOf(output.fd), status);
  return 0;
}
