// The program keeps nobody's answers: under strace, a whole redirected session opens nothing but
// the system's libraries and locale data, read-only, creates or changes no file, and writes only
// to standard output (and to pipes of its own, which the sanitizer runtime uses to probe memory).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "support/program_launch.h"
#include "unit/privacy_trace.h"

namespace tarvelo {
namespace {

using testing::Launch;
using testing::runProgram;
using testing::straceWorks;
using testing::violations;

TEST(Privacy, RedirectedSessionsOpenNoFileAndWriteOnlyToStandardOutput) {
  std::string why;
  if (!straceWorks(why)) GTEST_SKIP() << "cannot trace system calls: " << why;
  const struct {
    const char* name;
    const char* input;
    int status;
  } sessions[] = {
      {"full session", "\n1\n0\n1\n0\n0\n0\n1\n0\n0\n0\n\n", 0},
      {"refused lines, then the input ends", "\n1\nabc\n9999999999999999999999999999999999999999\n",
       1},
      {"break key", "\n1\n\x03", 0},
  };
  for (const auto& session : sessions) {
    char directory[] = "/tmp/tarvelo-privacy-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string logPath = std::string(directory) + "/trace.log";
    Launch launch;
    launch.command = {"strace", "-f", "-qq", "-e", "trace=%file,%desc", "-o", logPath,
                    TARVELO_BINARY};
    launch.input = session.input;
    // The leak check cannot run under ptrace; the program ends with _Exit anyway.
    launch.unset = {"NO87", "ASAN_OPTIONS"};
    launch.environment = {"ASAN_OPTIONS=detect_leaks=0"};
    const auto run = runProgram(launch);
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
