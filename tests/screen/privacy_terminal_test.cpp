// The privacy rules of the redirected sessions (see unit/privacy_trace.h) on a terminal: a whole
// session on the terminal opens nothing but system files and writes only to standard output;
// with standard output redirected the terminal is reached through /dev/tty, which is then the one
// other file it opens and writes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "support/pty_session.h"
#include "unit/privacy_trace.h"

namespace tarvelo::screen_test {
namespace {

TEST(PrivacyOnTerminal, WholeSessionsOpenOnlyTheTerminalWhenOutputIsRedirected) {
  std::string why;
  if (!testing::straceWorks(why)) GTEST_SKIP() << "cannot trace system calls: " << why;
  for (const bool redirected : {false, true}) {
    const std::string label = redirected ? "standard output redirected" : "all on the terminal";
    char directory[] = "/tmp/tarvelo-privacy-XXXXXX";
    ASSERT_NE(mkdtemp(directory), nullptr);
    const std::string logPath = std::string(directory) + "/trace.log";
    const std::string outputPath = std::string(directory) + "/output.txt";
    PtyOptions options;
    if (redirected) options.stdoutPath = outputPath;
    options.environment["ASAN_OPTIONS"] = "detect_leaks=0";  // no leak check under ptrace
    {
      PtySession session({"/usr/bin/strace", "-f", "-qq", "-e", "trace=%file,%desc", "-o", logPath,
                          TARVELO_BINARY},
                         options);
      ASSERT_TRUE(session.waitForCursorShown()) << label << session.transcript();
      session.type("\r0\r1\r0\r0\r0\r0\r0\r0\r0\r0\r\r");  // typed ahead: taken in order
      ASSERT_TRUE(session.waitForExit()) << label << session.transcript();
      EXPECT_EQ(session.exitStatus(), 0) << label << session.transcript();
    }
    std::ifstream log(logPath);
    ASSERT_TRUE(log.is_open()) << label;
    const auto broken = testing::violations(log, TARVELO_BINARY, {redirected});
    std::string listing;
    for (const auto& line : broken) listing += line + "\n";
    EXPECT_TRUE(broken.empty()) << label << ":\n" << listing;
    std::ifstream again(logPath);
    const std::string trace((std::istreambuf_iterator<char>(again)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(trace.find("\"/dev/tty\"") != std::string::npos, redirected) << label;
    std::remove(logPath.c_str());
    std::remove(outputPath.c_str());
    rmdir(directory);
  }
}

}  // namespace
}  // namespace tarvelo::screen_test
