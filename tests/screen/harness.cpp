/*
 * Runs a program on a pseudo-terminal and shows its output on a libvterm screen, whose cells,
 * colours and cursor the tests read. PtySession holds the child and both ends of the terminal; its
 * waits call pump, which reads the master, appends the bytes to output_ and feeds them to the
 * Emulator. Nothing is read between waits, so the screen is as old as the last one. The emulator's
 * answers to queries go back through type, as if from the keyboard. Once the child has been
 * reaped, drainAfterExit fetches the output still queued.
 */
#include "screen/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "screen/cp437.h"

namespace tarvelo::screen_test {
namespace {

// ANSI numbers put red in bit 0 and blue in bit 2, CGA numbers the reverse, so 1 and 4 change
// places, as do 3 and 6; 0, 2, 5 and 7 stay.
constexpr std::array<int, 8> kCgaOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr std::array<Rgb, 16> kCgaRgb = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};


// Returns the CGA number and fills the RGB fields.
int colourNumber(const VTermColor& colour, bool foreground, bool& isRgb, Rgb& rgb) {
  isRgb = false;
  // The default test comes first because libvterm marks a default colour with a flag beside its
  // indexed or RGB form; tested later, it would pass for an ordinary colour.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
    return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return cgaColourOfAnsiIndex(colour.indexed.idx);
  isRgb = true;
  rgb = Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
  for (int number = 0; number < 16; ++number) {
    // An exact match is needed: AA5500 gives 6, while a near brown such as AF5F00 gives
    // kOtherColour, with its value left in rgb.
    if (kCgaRgb[static_cast<std::size_t>(number)] == rgb) return number;
  }
  return kOtherColour;
}

}  // namespace

int cgaColourOfAnsiIndex(int index) {
  if (index < 0 || index > 15) return kOtherColour;
  // The low three bits choose the hue and bit 3 the bright half: index 9 gives kCgaOfAnsi[1] + 8 =
  // 12.
  return kCgaOfAnsi[static_cast<std::size_t>(index & 7)] + (index & 8);
}

Rgb cgaRgb(int colour) { return kCgaRgb.at(static_cast<std::size_t>(colour)); }

// ----- Emulator -----

struct EmulatorCallbacks {
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Emulator*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        // Counts changes from hidden to shown, not repeated requests to show; waitForCursorShown
        // takes a rise of this count as the end of a frame.
        if (value->boolean != 0 && !self->cursorVisible_) ++self->cursorShows_;
        self->cursorVisible_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursorBlink_ = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursorShape_ =
            value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorState::Shape::Underline
            : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorState::Shape::Bar
                                                               : CursorState::Shape::Block;
        break;
      default:
        break;
    }
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<Emulator*>(user)->bells_;
    return 1;
  }
  static void output(const char* bytes, size_t length, void* user) {
    auto* self = static_cast<Emulator*>(user);
    if (self->replySink_) self->replySink_(std::string_view(bytes, length));
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr,                          // damage
    nullptr,                          // moverect
    nullptr,                          // movecursor
    &EmulatorCallbacks::setTermProp,  // settermprop
    &EmulatorCallbacks::bell,         // bell
    nullptr,                          // resize
    nullptr,                          // sb_pushline
    nullptr,                          // sb_popline
};
}  // namespace

// The callbacks are set before the reset so that the cursor state the reset announces reaches the
// members. libvterm keeps a pointer to this object, which must therefore stay at its address.
Emulator::Emulator(int rows, int columns, bool utf8)
    : rows_(rows), columns_(columns), vterm_(vterm_new(rows, columns)) {
  if (vterm_ == nullptr) throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vterm_, utf8 ? 1 : 0);
  vterm_output_set_callback(vterm_, &EmulatorCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

Emulator::~Emulator() { vterm_free(vterm_); }

void Emulator::feed(std::string_view bytes) {
  if (!bytes.empty()) vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void Emulator::resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

// Rows and columns count from 1 here and from 0 in libvterm. A position off the screen throws, so
// a wrong coordinate in a test is not mistaken for a blank.
ScreenCell Emulator::cell(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_)
    throw std::out_of_range("cell outside the emulator's screen");
  VTermScreenCell raw{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &raw);
  ScreenCell cell;
  cell.character = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  cell.foreground = colourNumber(raw.fg, true, cell.foregroundIsRgb, cell.foregroundRgb);
  cell.background = colourNumber(raw.bg, false, cell.backgroundIsRgb, cell.backgroundRgb);
  cell.blink = raw.attrs.blink != 0;
  return cell;
}

// Packs a cell into a CGA attribute byte: blink in bit 7, background in bits 4 to 6, foreground in
// bits 0 to 3. Blinking 10 on 1 gives 0x80 | 0x10 | 0x0A = 0x9A. A negative colour number gives
// -1, and so does a background above 7, which would run into the blink bit.
int Emulator::attribute(int row, int column) const {
  const ScreenCell at = cell(row, column);
  if (at.foreground < 0 || at.background < 0 || at.background > 7) return -1;
  return (at.blink ? 0x80 : 0) | (at.background << 4) | at.foreground;
}

CursorState Emulator::cursor() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return CursorState{position.row + 1, position.col + 1, cursorVisible_, cursorBlink_,
                     cursorShape_};
}

std::string Emulator::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) appendUtf8(text, cell(row, column).character);
  // In a blank row nothing is found, npos + 1 wraps to 0 and the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Emulator::text() const {
  std::string all;
  // Each row brings its own line feed, and the surplus ones at the end are then removed; a blank
  // screen gives a single line feed.
  for (int row = 1; row <= rows_; ++row) all += rowText(row) + "\n";
  while (all.size() >= 2 && all.ends_with("\n\n")) all.pop_back();
  return all;
}

std::string Emulator::transcript() const {
  const CursorState at = cursor();
  std::ostringstream out;
  out << "\n    +" << std::string(static_cast<std::size_t>(columns_), '-') << "+\n";
  for (int row = 1; row <= rows_; ++row) {
    std::string line;
    for (int column = 1; column <= columns_; ++column)
      appendUtf8(line, cell(row, column).character);
    out << (row < 10 ? "   " : "  ") << row << "|" << line << "|"
        << (row == at.row ? " <- cursor" : "") << "\n";
  }
  out << "    +" << std::string(static_cast<std::size_t>(columns_), '-') << "+\n"
      << "    cursor at " << at.row << "," << at.column << (at.visible ? " shown" : " hidden")
      << (at.shape == CursorState::Shape::Underline ? " underline"
          : at.shape == CursorState::Shape::Bar     ? " bar"
                                                    : " block")
      << "\n";
  return out.str();
}

bool Emulator::contains(std::string_view utf8Text) const {
  for (int row = 1; row <= rows_; ++row) {
    std::string line;
    for (int column = 1; column <= columns_; ++column)
      appendUtf8(line, cell(row, column).character);
    if (line.find(utf8Text) != std::string::npos) return true;
  }
  return false;
}

// ----- PtySession -----

namespace {

// Starts from a short list, not from the whole environment of the test runner, so that a NO_COLOR
// or COLORTERM set in the calling shell cannot change a test. The options come last and can
// replace the defaults or, with an empty optional, remove them.
std::vector<std::string> environmentFor(const PtyOptions& options) {
  std::map<std::string, std::string> variables;
  for (const char* inherited : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(inherited)) variables[inherited] = value;
  }
  variables["TERM"] = "xterm-256color";
  variables["LANG"] = "C.UTF-8";
  for (const auto& [name, value] : options.environment) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

// Runs in the forked child and does not return. Its statuses tell a failed start apart: 126 for a
// redirection, 127 for execve, beside the constructor's 125 for login_tty. execve searches no
// PATH, so argv[0] must be a path.
[[noreturn]] void runChild(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, const PtyOptions& options) {
  // Blocked and ignored signals survive execve, so both are cleared; otherwise the program would
  // inherit them from the test runner.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  // login_tty has put the terminal on descriptors 0 to 2, so the file gets a higher number and
  // closing it leaves the copy open.
  if (options.stdinPath) {
    const int fd = open(options.stdinPath->c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(126);
    close(fd);
  }
  if (options.stdoutPath) {
    const int fd = open(options.stdoutPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
    close(fd);
  }
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  execve(args[0], args.data(), env.data());
  _exit(127);
}

}  // namespace

PtySession::PtySession(std::vector<std::string> argv, PtyOptions options)
    : emulator_(options.rows, options.columns, options.utf8Emulator) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  // Sessions can exist side by side; without this flag a program started later would hold this
  // master open too.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave_, &modesAtStart_);
  emulator_.setReplySink([this](std::string_view bytes) { type(bytes); });
  const std::vector<std::string> environment = environmentFor(options);
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    close(master_);
    if (login_tty(slave_) != 0) _exit(125);
    runChild(argv, environment, options);
  }
  // The parent keeps its slave open: modesNow reads the modes through it even after the child's
  // end, drainAfterExit writes to it, and the master reports no hang-up when the child ends.
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
}

// Goes on after a partial or interrupted write; on another error the rest of the bytes is dropped
// without a report.
void PtySession::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void PtySession::sendSignal(int signal) {
  if (!exited_) kill(pid_, signal);
}

void PtySession::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  // Output still unread at this point will be fed to the emulator at its new size. The ioctl below
  // makes the kernel send SIGWINCH to the terminal's foreground processes.
  emulator_.resize(rows, columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

// Reads at most one buffer. Zero stands for silence, an error and a hang-up alike; waitUntil and
// waitForExit take it as the moment to look whether the child has ended.
std::size_t PtySession::pump(std::chrono::milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  const int result = poll(&ready, 1, static_cast<int>(wait.count()));
  if (result <= 0 || (ready.revents & POLLIN) == 0) return 0;
  char buffer[65536];
  const ssize_t got = read(master_, buffer, sizeof buffer);
  if (got <= 0) return 0;
  const std::string_view bytes(buffer, static_cast<std::size_t>(got));
  output_.append(bytes);
  emulator_.feed(bytes);
  return bytes.size();
}

void PtySession::reap(bool block) {
  if (exited_ || pid_ <= 0) return;
  int status = 0;
  const pid_t done = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (done == pid_) {
    exited_ = true;
    waitStatus_ = status;
  }
}

// Writes a marker through the slave, behind the program's last output. The terminal keeps the
// order, so once the marker is read back, what the program wrote before it has been read too.
void PtySession::drainAfterExit() {
  static constexpr std::string_view kMarker = "\x1b_tarvelo-harness-end\x1b\\";
  const ssize_t written = write(slave_, kMarker.data(), kMarker.size());
  if (written != static_cast<ssize_t>(kMarker.size())) return;
  std::string tail;
  const auto deadline = Clock::now() + kDeadline;
  while (Clock::now() < deadline) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) break;
    // The reads are gathered because the marker may be split between two of them. Once found, it
    // is cut off and reaches neither output_ nor the emulator.
    tail.append(buffer, static_cast<std::size_t>(got));
    if (const auto at = tail.find(kMarker); at != std::string::npos) {
      tail.resize(at);
      break;
    }
  }
  output_ += tail;
  emulator_.feed(tail);
}

bool PtySession::waitUntil(const std::function<bool()>& condition,
                           std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    if (condition()) return true;
    if (exited_ || Clock::now() >= end) return false;
    // The child's end is looked for in a pause of the output, and the condition then gets a last
    // chance on what the drain brought.
    if (pump(std::chrono::milliseconds(10)) == 0) {
      reap(false);
      if (exited_) {
        drainAfterExit();
        return condition();
      }
    }
  }
}

bool PtySession::waitForText(std::string_view utf8Text, std::chrono::milliseconds deadline) {
  return waitUntil([&] { return emulator_.contains(utf8Text); }, deadline);
}

// A frame that hid the cursor shows it again at its end. A short frame (an echoed key) leaves a
// shown cursor alone: then new output with the cursor shown, and a pause after it, marks the end.
bool PtySession::waitForCursorShown(std::chrono::milliseconds deadline) {
  constexpr auto kFramePause = std::chrono::milliseconds(60);
  std::size_t sizeAtLastLook = output_.size();
  auto lastOutput = Clock::now();
  const bool shown = waitUntil(
      [&] {
        // Compared with the count at the end of the previous call, so a frame that another wait
        // has read in the meantime ends this one at once.
        if (emulator_.cursorShows() > cursorShowsSeen_ && emulator_.cursor().visible) return true;
        if (output_.size() != sizeAtLastLook) {
          sizeAtLastLook = output_.size();
          lastOutput = Clock::now();
        }
        // The pause runs from the last growth seen: output at 0 and 40 ms ends the wait at about
        // 100 ms.
        return emulator_.cursor().visible && output_.size() > outputSeen_ &&
               Clock::now() - lastOutput >= kFramePause;
      },
      deadline);
  // Set after a failure too, so the next call waits for something newer.
  cursorShowsSeen_ = emulator_.cursorShows();
  outputSeen_ = output_.size();
  return shown;
}

bool PtySession::waitForBytes(std::uint64_t total, std::chrono::milliseconds deadline) {
  return waitUntil([&] { return output_.size() >= total; }, deadline);
}

// The child's exit is not looked at: a program that has ended is quiet too. Output with gaps
// shorter than the quiet time runs into the deadline and gives false.
bool PtySession::waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  auto lastOutput = Clock::now();
  while (Clock::now() < end) {
    if (pump(std::chrono::milliseconds(10)) > 0) {
      lastOutput = Clock::now();
    } else if (Clock::now() - lastOutput >= quiet) {
      return true;
    }
  }
  return false;
}

bool PtySession::waitForExit(std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!exited_ && Clock::now() < end) {
    if (pump(std::chrono::milliseconds(10)) == 0) reap(false);
  }
  if (!exited_) return false;
  drainAfterExit();
  return true;
}

// Types the bytes again after each interval, for a program that needs the key more than once, as
// at a break followed by a wait.
bool PtySession::typeUntilExit(std::string_view bytes, std::chrono::milliseconds interval,
                               std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  while (!exited_ && Clock::now() < end) {
    type(bytes);
    waitForExit(interval);
  }
  return exited_;
}

// -1 means that the end has not been seen yet or that a signal caused it; terminatingSignal tells
// the two apart, with 0 for the former.
int PtySession::exitStatus() const {
  return exited_ && WIFEXITED(waitStatus_) ? WEXITSTATUS(waitStatus_) : -1;
}

int PtySession::terminatingSignal() const {
  return exited_ && WIFSIGNALED(waitStatus_) ? WTERMSIG(waitStatus_) : 0;
}

termios PtySession::modesNow() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

testing::ScreenCapture captureOf(const Emulator& emulator) {
  testing::ScreenCapture capture;
  capture.rows = emulator.rows();
  capture.columns = emulator.columns();
  const CursorState cursor = emulator.cursor();
  capture.cursorRow = cursor.row;
  capture.cursorColumn = cursor.column;
  for (int row = 1; row <= emulator.rows(); ++row) {
    for (int column = 1; column <= emulator.columns(); ++column) {
      const ScreenCell cell = emulator.cell(row, column);
      capture.cells.push_back({cell.character, {cell.foreground, cell.background, cell.blink}});
    }
  }
  return capture;
}

std::string termiosDifferences(const termios& before, const termios& after) {
  std::string differences;
  auto compare = [&](const char* name, unsigned long a, unsigned long b) {
    if (a == b) return;
    std::ostringstream line;
    // Values are in hexadecimal, indices in decimal: entry 4 changed from 4 to 26 gives c_cc[4]: 4
    // -> 1a.
    line << name << ": " << std::hex << a << " -> " << b << "\n";
    differences += line.str();
  };
  compare("c_iflag", before.c_iflag, after.c_iflag);
  compare("c_oflag", before.c_oflag, after.c_oflag);
  compare("c_cflag", before.c_cflag, after.c_cflag);
  compare("c_lflag", before.c_lflag, after.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    compare(("c_cc[" + std::to_string(i) + "]").c_str(), before.c_cc[i], after.c_cc[i]);
  }
  compare("ispeed", cfgetispeed(&before), cfgetispeed(&after));
  compare("ospeed", cfgetospeed(&before), cfgetospeed(&after));
  return differences;
}

}  // namespace tarvelo::screen_test
