// The program keeps nobody's answers: under strace, a whole redirected session opens nothing but
// the system's libraries and locale data, read-only, creates or changes no file, and writes only
// to standard output (and to pipes of its own, which the sanitizer runtime uses to probe memory).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fault_process.h"

namespace tarvelo {
namespace {

using testing::FaultSpawn;
using testing::spawnWithFaults;

// One traced system call: its name and its arguments as strace prints them.
struct TracedCall {
  std::string pid;
  std::string name;
  std::vector<std::string> arguments;
  std::string result;
};

// Splits "name(arg, "quoted, string", {a, b}) = 3" into its parts; nesting and quotes respected.
bool parseCall(std::string_view line, TracedCall& call) {
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return false;
  call.pid = std::string(line.substr(0, space));
  line.remove_prefix(std::min(line.find_first_not_of(' ', space), line.size()));
  const auto open = line.find('(');
  if (line.empty() || line[0] == '<' || line[0] == '+' || line[0] == '-' ||
      open == std::string_view::npos)
    return false;
  call.name = std::string(line.substr(0, open));
  call.arguments.clear();
  std::string current;
  int depth = 0;
  bool quoted = false;
  std::size_t i = open + 1;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '\\' && i + 1 < line.size()) {
        current += c;
        current += line[++i];
        continue;
      }
      if (c == '"') quoted = false;
      current += c;
      continue;
    }
    if (c == '"') quoted = true;
    if (c == '{' || c == '[' || c == '(') ++depth;
    if ((c == '}' || c == ']' || c == ')') && depth > 0) {
      --depth;
    } else if (c == ')' || (c == ',' && depth == 0)) {
      call.arguments.push_back(current);
      current.clear();
      if (c == ')') break;
      if (i + 1 < line.size() && line[i + 1] == ' ') ++i;
      continue;
    }
    current += c;
  }
  if (!current.empty()) call.arguments.push_back(current);  // an "<unfinished ...>" call
  const auto equals = line.find(" = ", i);
  call.result = equals == std::string_view::npos ? "" : std::string(line.substr(equals + 3));
  return true;
}

std::string unquoted(const std::string& argument) {
  if (argument.size() >= 2 && argument.front() == '"') return argument.substr(1, argument.size() - 2);
  return argument;
}

bool isSystemPath(const std::string& path) {
  static const char* const kPrefixes[] = {
      "/etc/ld.so.cache", "/etc/ld.so.preload", "/lib/",        "/lib64/",
      "/usr/lib/",        "/usr/lib64/",        "/usr/share/locale/", "/proc/self/",
      "/sys/devices/system/cpu/",
  };
  if (path.empty()) return true;  // fstatat(fd, "", AT_EMPTY_PATH) on an open descriptor
  for (const char* prefix : kPrefixes)
    if (path.rfind(prefix, 0) == 0) return true;
  return false;
}

bool isReadOnly(const std::string& flags) {
  for (const char* writing : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"})
    if (flags.find(writing) != std::string::npos) return false;
  return true;
}

int descriptorResult(const std::string& result) {
  return result.empty() || result[0] == '-' ? -1 : std::atoi(result.c_str());
}

// Every call of the log that breaks the rules above, one line each.
std::vector<std::string> violations(std::istream& log, const std::string& binary) {
  // Read-only look-ups, with the position of their path argument.
  static const std::map<std::string, std::size_t> kLookups = {
      {"access", 0},     {"faccessat", 1}, {"faccessat2", 1}, {"stat", 0},     {"lstat", 0},
      {"newfstatat", 1}, {"statx", 1},     {"statfs", 0},     {"readlink", 0}, {"readlinkat", 1}};
  static const std::set<std::string> kWrites = {"write", "writev", "pwrite64", "pwritev",
                                                "pwritev2", "sendto", "sendmsg", "sendmmsg",
                                                "sendfile"};
  static const std::set<std::string> kForbidden = {
      "ftruncate", "fallocate", "copy_file_range", "splice", "tee", "vmsplice", "socket",
      "socketpair", "connect", "bind", "memfd_create", "io_uring_setup", "io_submit"};
  std::vector<std::string> found;
  std::set<int> writable{STDOUT_FILENO};
  std::string firstPid;
  bool executed = false;
  for (std::string line; std::getline(log, line);) {
    TracedCall call;
    if (!parseCall(line, call)) continue;
    if (firstPid.empty()) firstPid = call.pid;
    if (call.pid != firstPid) found.push_back("another process or thread: " + line);
    const auto& args = call.arguments;
    const auto argument = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
    if (call.name == "execve") {
      if (executed || unquoted(argument(0)) != binary) found.push_back(line);
      executed = true;
    } else if (call.name == "open" || call.name == "openat" || call.name == "openat2") {
      const std::size_t pathAt = call.name == "open" ? 0 : 1;
      if (!isSystemPath(unquoted(argument(pathAt))) || !isReadOnly(argument(pathAt + 1)))
        found.push_back(line);
    } else if (const auto lookup = kLookups.find(call.name); lookup != kLookups.end()) {
      if (!isSystemPath(unquoted(argument(lookup->second)))) found.push_back(line);
    } else if (call.name == "pipe" || call.name == "pipe2") {
      // "[3, 4]": both ends stay inside the process.
      const auto& ends = argument(0);
      std::istringstream numbers(ends.substr(ends.empty() ? 0 : 1));
      for (int fd; numbers >> fd; numbers.ignore(1)) writable.insert(fd);
    } else if (call.name == "dup" || call.name == "dup2" || call.name == "dup3" ||
               (call.name == "fcntl" && argument(1).rfind("F_DUPFD", 0) == 0)) {
      const int copy = descriptorResult(call.result);
      if (copy >= 0) {
        if (writable.count(std::atoi(argument(0).c_str())) != 0) writable.insert(copy);
        else writable.erase(copy);
      }
    } else if (call.name == "close") {
      const int fd = std::atoi(argument(0).c_str());
      if (fd != STDOUT_FILENO) writable.erase(fd);
    } else if (kWrites.count(call.name) != 0) {
      if (writable.count(std::atoi(argument(0).c_str())) == 0) found.push_back(line);
    } else if (kForbidden.count(call.name) != 0) {
      found.push_back(line);
    } else if (call.name.find("link") != std::string::npos || call.name.find("rename") == 0 ||
               call.name.find("mkdir") == 0 || call.name.find("chmod") != std::string::npos ||
               call.name.find("chown") != std::string::npos || call.name == "creat" ||
               call.name.find("truncate") == 0 || call.name.find("utime") == 0 ||
               call.name.find("mknod") == 0 || call.name.find("xattr") != std::string::npos ||
               call.name == "rmdir" || call.name == "chdir") {
      found.push_back(line);  // any other call that changes or names a file
    }
  }
  if (!executed) found.push_back("the log shows no start of the program");
  return found;
}

bool straceWorks(std::string& why) {
  std::ifstream binary(TARVELO_BINARY);
  if (binary.get() == '#' && binary.get() == '!') {
    why = "the program runs through an emulator script here";
    return false;
  }
  FaultSpawn probe;
  probe.command = {"strace", "-o", "/dev/null", "true"};
  const auto run = spawnWithFaults(probe);
  if (run.status == 0) return true;
  why = run.status == 127 || run.status == -1 ? "strace is not installed"
                                              : "ptrace is not permitted here";
  return false;
}

TEST(Privacy, RedirectedSessionsOpenNoFileAndWriteOnlyToStandardOutput) {
  std::string why;
  if (!straceWorks(why)) GTEST_SKIP() << "cannot trace system calls: " << why;
  const struct {
    const char* name;
    const char* input;
    int status;
  } sessions[] = {
      {"full session", "\n1\n0\n1\n0\n0\n0\n1\n0\n0\n0\n\n", 0},
      {"refused lines, then the input ends", "\n1\nabc\n99999999999999999999999999999999999999999\n", 1},
      {"break key", "\n1\n\x03", 0},
  };
  for (const auto& session : sessions) {
    char directory[] = "/tmp/tarvelo-privacy-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string logPath = std::string(directory) + "/trace.log";
    FaultSpawn spec;
    spec.command = {"strace", "-f", "-qq", "-e", "trace=%file,%desc", "-o", logPath,
                    TARVELO_BINARY};
    spec.input = session.input;
    // The leak check cannot run under ptrace; the program ends with _Exit anyway.
    spec.unset = {"NO87", "ASAN_OPTIONS"};
    spec.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    const auto run = spawnWithFaults(spec);
    EXPECT_FALSE(run.timedOut) << session.name;
    EXPECT_EQ(run.status, session.status) << session.name << ":\n" << run.output;
    std::ifstream log(logPath);
    ASSERT_TRUE(log.is_open()) << session.name;
    const auto broken = violations(log, TARVELO_BINARY);
    std::string listing;
    for (const auto& line : broken) listing += line + "\n";
    EXPECT_TRUE(broken.empty()) << session.name << ":\n" << listing;
    std::remove(logPath.c_str());
    rmdir(directory);
  }
}

// The checker itself: each of these lines must be caught, and the ordinary start-up passes.
TEST(Privacy, TraceCheckerCatchesFileWritesAndStrayDescriptors) {
  const std::string binary = "/bin/prog";
  const std::string start = "7 execve(\"/bin/prog\", [\"/bin/prog\"], 0x7ffe /* 3 vars */) = 0\n";
  const std::string clean =
      start +
      "7 openat(AT_FDCWD, \"/lib/x86_64-linux-gnu/libc.so.6\", O_RDONLY|O_CLOEXEC) = 3\n"
      "7 newfstatat(3, \"\", {st_mode=S_IFREG|0755, ...}, AT_EMPTY_PATH) = 0\n"
      "7  pipe2([3, 4], 0) = 0\n"
      "7 write(4, \"\\0\\0\", 2) = 2\n"
      "7 write(1, \"a, \\\"b\\\")\", 7) = 7\n";
  std::istringstream cleanLog(clean);
  EXPECT_TRUE(violations(cleanLog, binary).empty());
  const char* const caught[] = {
      "7 openat(AT_FDCWD, \"/home/u/answers.txt\", O_RDONLY) = 3\n",
      "7 openat(AT_FDCWD, \"/lib/x\", O_WRONLY|O_CREAT|O_TRUNC, 0666) = 3\n",
      "7 open(\"/usr/lib/locale/x\", O_RDWR) = 3\n",
      "7 creat(\"/tmp/x\", 0600) = 3\n",
      "7 write(2, \"x\", 1) = 1\n",
      "7 pipe2([3, 4], 0) = 0\n7 close(4) = 0\n7 write(4, \"x\", 1) = 1\n",
      "7 unlinkat(AT_FDCWD, \"/tmp/x\", 0) = 0\n",
      "8 read(0, \"x\", 1) = 1\n",
      "7 execve(\"/bin/sh\", [\"sh\"], 0x7ffe /* 3 vars */) = 0\n",
  };
  for (const char* extra : caught) {
    std::istringstream log(start + extra);
    EXPECT_FALSE(violations(log, binary).empty()) << extra;
  }
}

}  // namespace
}  // namespace tarvelo
