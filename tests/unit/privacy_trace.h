// Reads an strace log (strace -f -e trace=%file,%desc) of one run of the program and lists what
// breaks its privacy rules: any open other than a read-only one of the system's libraries, locale
// data and the process's own /proc entries (and /dev/tty and the terminal descriptions where
// allowed), any call that creates, changes or removes a file, any write to a descriptor other
// than standard output, the terminal opened, or a pipe of its own (the sanitizer runtime probes
// memory through one), and any other process or thread.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_launch.h"

namespace tarvelo::testing {

// One traced system call: its name and its arguments as strace prints them.
struct TracedCall {
  std::string pid;
  std::string name;
  std::vector<std::string> arguments;
  std::string result;
};

// Splits "name(arg, "quoted, string", {a, b}) = 3" into its parts; nesting and quotes respected.
inline bool parseCall(std::string_view line, TracedCall& call) {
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

inline std::string unquoted(const std::string& argument) {
  if (argument.size() >= 2 && argument.front() == '"')
    return argument.substr(1, argument.size() - 2);
  return argument;
}

inline bool isSystemPath(const std::string& path) {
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

// The terminal descriptions the terminfo library searches: the system's, and the user's own
// ~/.terminfo.
inline bool isTerminfoPath(const std::string& path) {
  const char* home = std::getenv("HOME");
  const std::string folders[] = {"/etc/terminfo", "/usr/share/terminfo",
                                 std::string(home != nullptr ? home : "") + "/.terminfo"};
  for (const std::string& folder : folders)
    if (path == folder || path.rfind(folder + "/", 0) == 0) return true;
  return false;
}

inline bool isReadOnly(const std::string& flags) {
  for (const char* writing : {"O_WRONLY", "O_RDWR", "O_CREAT", "O_TRUNC", "O_APPEND", "O_TMPFILE"})
    if (flags.find(writing) != std::string::npos) return false;
  return true;
}

inline int descriptorResult(const std::string& result) {
  return result.empty() || result[0] == '-' ? -1 : std::atoi(result.c_str());
}

// Every call of the log that breaks the rules above, one line each.
struct TracePolicy {
  bool terminalAllowed = false;  // /dev/tty may be opened, read and written
  bool terminfoAllowed = false;  // the terminal descriptions may be looked up and read
};

inline std::vector<std::string> violations(std::istream& log, const std::string& binary,
                                           TracePolicy policy = {}) {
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
      const std::string path = unquoted(argument(pathAt));
      if (policy.terminalAllowed && path == "/dev/tty") {
        if (const int fd = descriptorResult(call.result); fd >= 0) writable.insert(fd);
      } else if (!(isSystemPath(path) || (policy.terminfoAllowed && isTerminfoPath(path))) ||
                 !isReadOnly(argument(pathAt + 1))) {
        found.push_back(line);
      }
    } else if (const auto lookup = kLookups.find(call.name); lookup != kLookups.end()) {
      const std::string path = unquoted(argument(lookup->second));
      if (!isSystemPath(path) && !(policy.terminfoAllowed && isTerminfoPath(path)))
        found.push_back(line);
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

inline bool straceWorks(std::string& why) {
  std::ifstream binary(TARVELO_BINARY);
  if (binary.get() == '#' && binary.get() == '!') {
    why = "the program runs through an emulator script here";
    return false;
  }
  Launch probe;
  probe.command = {"strace", "-o", "/dev/null", "true"};
  const auto run = runProgram(probe);
  if (run.status == 0) return true;
  why = run.status == 127 || run.status == -1 ? "strace is not installed"
                                              : "ptrace is not permitted here";
  return false;
}

}  // namespace tarvelo::testing
