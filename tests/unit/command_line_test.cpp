// The command line: its options, and everything else refused with status 2 before the program
// touches the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/program_launch.h"
#include "process/command_line.h"
#include "process/start.h"

namespace tarvelo {
namespace {

using Request = CommandLine::Request;

CommandLine read(std::vector<std::string> words) {
  static std::vector<std::string> held;  // the views in the result point into it
  held = std::move(words);
  std::vector<char*> arguments;
  for (auto& word : held) arguments.push_back(word.data());
  return readCommandLine(arguments);
}

TEST(CommandLine, OptionsAreReadInOrderBeforeOperands) {
  const struct {
    std::vector<std::string> words;
    Request request;
    std::string offending;
    bool plainLines = false;
  } cases[] = {
      {{}, Request::Run, ""},
      {{"--"}, Request::Run, ""},
      {{"--plain"}, Request::Run, "", true},
      {{"--plain", "--plain", "--"}, Request::Run, "", true},
      {{"--", "--plain"}, Request::UnexpectedArgument, "--plain"},
      {{"--plain", "--help"}, Request::Help, ""},
      {{"--plain=1"}, Request::UnrecognizedOption, "--plain=1"},
      {{"-h"}, Request::Help, ""},
      {{"--help"}, Request::Help, ""},
      {{"--version"}, Request::Version, ""},
      {{"--help", "--hepl"}, Request::Help, ""},
      {{"--hepl", "--help"}, Request::UnrecognizedOption, "--hepl"},
      {{"--hepl"}, Request::UnrecognizedOption, "--hepl"},
      {{"-x"}, Request::UnrecognizedOption, "-x"},
      {{"-hv"}, Request::UnrecognizedOption, "-hv"},
      {{"--help=1"}, Request::UnrecognizedOption, "--help=1"},
      {{"--Help"}, Request::UnrecognizedOption, "--Help"},
      {{"answers.txt"}, Request::UnexpectedArgument, "answers.txt"},
      {{"-"}, Request::UnexpectedArgument, "-"},
      {{""}, Request::UnexpectedArgument, ""},
      {{"one", "two"}, Request::UnexpectedArgument, "one"},
      // Options count wherever they stand; after "--" nothing is an option.
      {{"answers.txt", "--help"}, Request::Help, ""},
      {{"answers.txt", "--hepl"}, Request::UnrecognizedOption, "--hepl"},
      {{"--", "--help"}, Request::UnexpectedArgument, "--help"},
      {{"--", "--"}, Request::UnexpectedArgument, "--"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& word : c.words) label += "[" + word + "]";
    const CommandLine got = read(c.words);
    EXPECT_EQ(got.request, c.request) << label;
    EXPECT_EQ(got.offending, c.offending) << label;
    EXPECT_EQ(got.plainLines, c.plainLines) << label;
  }
}

// What a person sees: two lines on standard error, nothing on standard output, status 2, and no
// input read (the program would otherwise end with "Input past end of file").
TEST(CommandLine, RefusalsGoToStandardErrorWithStatusTwo) {
  const struct {
    std::vector<std::string> words;
    std::string firstLine;
  } cases[] = {
      {{"--hepl"}, "tarvelo: unrecognized option '--hepl'"},
      {{"-x", "--help"}, "tarvelo: unrecognized option '-x'"},
      {{"answers.txt"}, "tarvelo: unexpected argument 'answers.txt'"},
  };
  for (const auto& c : cases) {
    testing::Launch launch;
    launch.command.insert(launch.command.end(), c.words.begin(), c.words.end());
    const auto run = testing::runProgram(launch);
    EXPECT_EQ(run.status, kStatusUsage) << c.firstLine;
    EXPECT_EQ(run.output, "") << c.firstLine;
    EXPECT_EQ(run.errors, c.firstLine + "\nTry 'tarvelo --help' for more information.\n");
  }
}

TEST(CommandLine, HelpAndVersionPrintAndExitZero) {
  for (const char* option : {"-h", "--help"}) {
    testing::Launch launch;
    launch.command.push_back(option);
    const auto run = testing::runProgram(launch);
    EXPECT_EQ(run.status, 0) << option;
    EXPECT_EQ(run.output, usageText()) << option;
    EXPECT_EQ(run.errors, "") << option;
  }
  testing::Launch launch;
  launch.command.push_back("--version");
  const auto run = testing::runProgram(launch);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("tarvelo ", 0), 0u) << run.output;
  EXPECT_EQ(run.output.find('\n'), run.output.size() - 1) << run.output;
}

// Started with no arguments at all, not even its name (argc 0: an execve with an empty argv
// before Linux 5.18 gives one), the program runs as with its name alone: here to the end of an
// empty input.
TEST(CommandLine, NoArgumentsAtAllRunsAsTheNameAlone) {
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int empty = open("/dev/null", O_RDWR);
    dup2(empty, STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    close(output[0]);
    char* none[] = {nullptr};
    startProgram(0, none);
  }
  close(output[1]);
  std::string written;
  char buffer[4096];
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
    written.append(buffer, static_cast<std::size_t>(got));
  close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(written.find("Input past end of file"), std::string::npos) << written;
}

// The usage that cannot be printed is a failing standard output like any other.
TEST(CommandLine, HelpOnAFullDiskFailsWithStatusOne) {
  testing::Launch launch;
  launch.command.push_back("--help");
  launch.stdoutSetup = testing::StreamSetup::DevFull;
  const auto run = testing::runProgram(launch);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "tarvelo: standard output: No space left on device\n");
}

}  // namespace
}  // namespace tarvelo
