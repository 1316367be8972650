// The program measured against its limits. Each benchmark takes its figures and files them in the
// report table, which is printed once all have run (bench/run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>

#include "frame_cost.h"
#include "model_session.h"
#include "process_runs.h"
#include "pty_steps.h"
#include "report_table.h"
#include "session_script.h"

namespace tarvelo::bench {
namespace {

constexpr double kMiB = 1024;  // in KiB, as getrusage counts

// Set by TerminalSession and read by NcursesSession, which takes zero as not measured. Benchmarks
// run in the order they are registered, so TerminalSession has to stay first.
std::size_t terminalSessionBytes = 0;  // for the comparison with the peer

// One character per cell, so each string is as long as the frame is wide. checkRun compares these
// strings exactly with the rows read back from the terminal, so code 0 as a space and codes from
// 128 as '?' must match how those rows are made.
std::vector<std::string> modelRows(const Frame& frame) {
  std::vector<std::string> rows;
  for (int row = 1; row <= frame.rows; ++row) {
    std::string text;
    for (int column = 1; column <= frame.width; ++column) {
      const auto code = frame.at(row, column).code;
      text.push_back(code == 0 ? ' ' : code < 128 ? static_cast<char>(code) : '?');
    }
    rows.push_back(text);
  }
  return rows;
}

// With TARVELO_BENCH_STEPS set, each step's bytes and write calls against its frame bound, on
// standard error: where a session's bytes go.
void printSteps(const char* session, const PtyRun& run, const SessionBound& bound,
                const std::vector<std::string>& bursts) {
  if (std::getenv("TARVELO_BENCH_STEPS") == nullptr) return;
  std::fprintf(stderr, "%s: start %zu B (bound %zu)\n", session, run.start.bytes, bound.perBurst[0]);
  // Step i answers burst i, but its bound is entry i + 1, since entry 0 belongs to the start.
  for (std::size_t i = 0; i < run.steps.size(); ++i) {
    std::string keys;
    // Shows at most 12 bytes of the burst, with control characters in caret form: Enter, 13,
    // becomes ^M because 13 + 64 is 'M'.
    for (const char c : bursts[i].substr(0, 12)) keys += c >= 32 && c < 127 ? std::string(1, c) : c == 127 ? std::string("^?") : "^" + std::string(1, static_cast<char>(c + 64));
    std::fprintf(stderr, "  %-14s %5zu B %3zu writes  bound %5zu\n", keys.c_str(), run.steps[i].bytes,
                 run.steps[i].writes, bound.perBurst[i + 1]);
  }
}

// The last frame as an 80x25 terminal keeps it after the end: one row up, for the fresh row the
// shell's prompt gets at the bottom.
std::vector<std::string> rowsLeftForTheShell(const Frame& frame) {
  // With 25 rows, rows 2 to 25 become 1 to 24 and a blank row is added, so the count stays the
  // same for the comparison.
  std::vector<std::string> rows = modelRows(frame);
  rows.erase(rows.begin());
  rows.emplace_back(static_cast<std::size_t>(frame.width), ' ');
  return rows;
}

// Why a run's figures cannot be trusted, or empty.
std::string checkRun(const PtyRun& run, const std::vector<Frame>& frames, std::size_t bursts) {
  // The first failure is the one reported, so the checks go from the most basic cause to the most
  // specific: a program that never started would also fail the later ones. The test for no frames
  // must precede frames.back().
  if (!run.started) return "program did not start";
  if (run.status != 0) return "exit status " + std::to_string(run.status);
  if (run.steps.size() != bursts) return "session ended early";
  if (frames.empty() || run.screenRows != rowsLeftForTheShell(frames.back())) return "final screen differs from the model";
  return {};
}

// The session on the bench's xterm-256color, whose colours cost more bytes, and on a 16-colour
// xterm, each against the bound for its colours.
PtyRun measureSession(benchmark::State& state, const char* label, ColourEncoding encoding,
                      std::vector<std::string> environment, std::string& problem,
                      SessionBound& bound) {
  // The same bursts drive the in-process model and the real program; only then do the frame bound
  // and the final screen say anything about the measured bytes.
  const auto bursts = plainSession();
  const auto frames = recordModelSession(bursts);
  bound = sessionBound(frames, bursts.size(), encoding);
  PtyRun run;
  // The environment is moved away on the first pass, so the benchmarks that call this must run a
  // single iteration, as their registrations ask.
  for (auto _ : state) run = runInPty(PtyOptions{{TARVELO_BINARY}, std::move(environment)}, bursts);
  problem = checkRun(run, frames, bursts.size());
  // The message goes two ways: to Google Benchmark here, and through `problem` to the caller,
  // which files its table rows even after a failure.
  if (!problem.empty()) state.SkipWithError(problem.c_str());
  printSteps(label, run, bound, bursts);
  state.counters["bytes"] = static_cast<double>(run.output.size());
  state.counters["bound"] = static_cast<double>(bound.total);
  state.counters["frames"] = static_cast<double>(frames.size());
  return run;
}

void TerminalSession(benchmark::State& state) {
  std::string problem;
  SessionBound bound;
  // An empty environment list keeps the bench's own terminal type, for which the palette encoding
  // sets the bound.
  const PtyRun run =
      measureSession(state, "terminal session", ColourEncoding::Palette256, {}, problem, bound);
  terminalSessionBytes = run.output.size();
  auto& table = reportTable();
  table.set({"Session bytes to the terminal (80x25)", static_cast<double>(run.output.size()), "B",
             static_cast<double>(bound.total), "B frame bound", Goal::atMostRatio(1.15), problem});
  // The size arrives in KiB, so 3072 is filed as 3 MiB. There is no baseline to set it against,
  // only a fixed limit.
  table.set({"Peak resident size, terminal session", static_cast<double>(run.maxResidentKiB) / kMiB,
             "MiB", std::nullopt, "", Goal::atMost(4), problem});
}
// One iteration is enough, as the rows hold byte counts and a memory peak of one run, not an
// average of times.
BENCHMARK(TerminalSession)->Iterations(1)->Unit(benchmark::kMillisecond);

void SixteenColourSession(benchmark::State& state) {
  std::string problem;
  SessionBound bound;
  // TERM and the encoding have to change together. The bound prices a colour at 2 bytes here and
  // at 6 to 8 with the palette, so a mismatch would set the output against the wrong figure.
  const PtyRun run = measureSession(state, "16-colour session", ColourEncoding::Ansi16,
                                    {"TERM=xterm"}, problem, bound);
  reportTable().set({"Session bytes, 16-colour terminal (80x25)",
                     static_cast<double>(run.output.size()), "B", static_cast<double>(bound.total),
                     "B frame bound", Goal::atMostRatio(1.15), problem});
}
BENCHMARK(SixteenColourSession)->Iterations(1)->Unit(benchmark::kMillisecond);

void NcursesSession(benchmark::State& state) {
  PtyRun run;
  // The peer gets no keys: it records the model session itself and only draws the frames. Its exit
  // status is therefore all there is to check.
  for (auto _ : state) run = runInPty(PtyOptions{{NCURSES_SESSION}, {}}, {});
  std::string problem = run.status == 0 ? "" : "ncurses driver failed";
  // Comes second so that it replaces a driver failure: without the program's own byte count there
  // is nothing to compare.
  if (terminalSessionBytes == 0) problem = "terminal session not measured";
  if (!problem.empty()) state.SkipWithError(problem.c_str());
  state.counters["bytes"] = static_cast<double>(run.output.size());
  // The program's bytes are the measured figure and those of ncurses the baseline, although this
  // benchmark runs only the peer.
  reportTable().set({"Session bytes against ncurses", static_cast<double>(terminalSessionBytes), "B",
                     static_cast<double>(run.output.size()), "B ncurses", Goal::belowRatio(1.0),
                     problem});
}
BENCHMARK(NcursesSession)->Iterations(1)->Unit(benchmark::kMillisecond);

void SingleKeys(benchmark::State& state) {
  // The KeyStep values used below index the steps of this script, so the order of its bursts and
  // those values must change together.
  const auto bursts = keySession();
  const auto frames = recordModelSession(bursts);
  const SessionBound bound = sessionBound(frames, bursts.size(), ColourEncoding::Palette256);
  PtyRun run;
  for (auto _ : state) run = runInPty(PtyOptions{{TARVELO_BINARY}, {}}, bursts);
  const std::string problem = checkRun(run, frames, bursts.size());
  if (!problem.empty()) state.SkipWithError(problem.c_str());
  printSteps("single keys", run, bound, bursts);
  // A session that ended early has fewer steps; a missing one reads as an empty step, so that the
  // rows are still filed along with the problem.
  auto step = [&](std::size_t i) { return i < run.steps.size() ? run.steps[i] : PtyStep{}; };
  // Skips entry 0, the start before any key, so that step i meets the bound for its own burst.
  auto boundOf = [&](std::size_t i) { return static_cast<double>(bound.perBurst[i + 1]); };
  auto writes = [&](std::size_t i) { return static_cast<double>(step(i).writes); };
  auto bytes = [&](std::size_t i) { return static_cast<double>(step(i).bytes); };
  auto& table = reportTable();
  table.set({"Key: character at the end of a line, bytes", bytes(KeyStep::Character), "B",
             boundOf(KeyStep::Character), "B frame bound", Goal::atMost(8), problem});
  table.set({"Key: character at the end of a line, writes", writes(KeyStep::Character), "",
             std::nullopt, "", Goal::atMost(1), problem});
  table.set({"Key: Backspace at the end of a line, bytes", bytes(KeyStep::Backspace), "B",
             boundOf(KeyStep::Backspace), "B frame bound", Goal::atMostRatio(1.15), problem});
  table.set({"Key: Backspace at the end of a line, writes", writes(KeyStep::Backspace), "",
             std::nullopt, "", Goal::atMost(1), problem});
  table.set({"Key: Esc on a full 255-character line, bytes", bytes(KeyStep::Escape), "B",
             boundOf(KeyStep::Escape), "B frame bound", Goal::atMostRatio(1.15), problem});
  table.set({"Key: Esc on a full 255-character line, writes", writes(KeyStep::Escape), "",
             std::nullopt, "", Goal::atMost(1), problem});
  table.set({"Paste of 255 characters: redraws (writes)", writes(KeyStep::Paste), "", std::nullopt,
             "", Goal::atMost(16), problem});
  // The baseline is the 255 bytes pasted, not the frame bound.
  table.set({"Paste of 255 characters: bytes", bytes(KeyStep::Paste), "B", 255.0, "B pasted",
             Goal::atMostRatio(1.2), problem});
  state.counters["char_bytes"] = bytes(KeyStep::Character);
  state.counters["paste_bytes"] = bytes(KeyStep::Paste);
}
BENCHMARK(SingleKeys)->Iterations(1)->Unit(benchmark::kMillisecond);

// Wall time of whole redirected runs: the answer file in, the transcript out.
void RedirectedSession(benchmark::State& state) {
  for (auto _ : state) runRedirected({TARVELO_BINARY}, ANSWERS_FILE);
}
// Real time is asked for because the work happens in a child process; the CPU time of the
// benchmark's own process would leave it out. The unit matters too: fileWallTimes files the figure
// as microseconds.
BENCHMARK(RedirectedSession)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The baseline for RedirectedSession: the same input and launch path, so that the two differ only
// in the program run. fileWallTimes finds both by function name, and after a renaming the row
// would quietly be missing.
void MinimalSession(benchmark::State& state) {
  for (auto _ : state) runRedirected({MINIMAL_SESSION}, ANSWERS_FILE);
}
BENCHMARK(MinimalSession)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Takes the cost of getting a process up and down again, with no input to read; MinimalStartUp is
// its baseline.
void StartUp(benchmark::State& state) {
  for (auto _ : state) runRedirected({TARVELO_BINARY, "--version"}, "/dev/null");
}
BENCHMARK(StartUp)->Unit(benchmark::kMicrosecond)->UseRealTime();

void MinimalStartUp(benchmark::State& state) {
  for (auto _ : state) runRedirected({MINIMAL_VERSION}, "/dev/null");
}
BENCHMARK(MinimalStartUp)->Unit(benchmark::kMicrosecond)->UseRealTime();

void Instructions(benchmark::State& state) {
  // Left empty by a run that gave no count, which keeps a failure apart from a figure of zero.
  std::optional<long long> session, minimal, startUp, minimalStartUp;
  for (auto _ : state) {
    session = countInstructions({TARVELO_BINARY}, ANSWERS_FILE);
    minimal = countInstructions({MINIMAL_SESSION}, ANSWERS_FILE);
    startUp = countInstructions({TARVELO_BINARY, "--version"}, "/dev/null");
    minimalStartUp = countInstructions({MINIMAL_VERSION}, "/dev/null");
  }
  // One missing count marks both rows as failed, even where the other pair is complete;
  // value_or(0) below only fills the cells of such rows.
  const std::string problem = session && minimal && startUp && minimalStartUp ? "" : "callgrind failed";
  if (!problem.empty()) state.SkipWithError(problem.c_str());
  auto& table = reportTable();
  table.set({"Instructions, redirected session", static_cast<double>(session.value_or(0)), "",
             static_cast<double>(minimal.value_or(0)), "minimal C", Goal::atMostRatio(1.5), problem});
  table.set({"Instructions, start-up (--version)", static_cast<double>(startUp.value_or(0)), "",
             static_cast<double>(minimalStartUp.value_or(0)), "minimal C", Goal::atMostRatio(1.5),
             problem});
}
BENCHMARK(Instructions)->Iterations(1)->Unit(benchmark::kMillisecond);

void RedirectedMemory(benchmark::State& state) {
  ProcessRun run;
  for (auto _ : state) run = runRedirectedMeasuringMemory({TARVELO_BINARY}, ANSWERS_FILE);
  // A program that could not be started keeps the status -1 of a fresh ProcessRun, and so is
  // reported here too.
  const std::string problem = run.status == 0 ? "" : "exit status " + std::to_string(run.status);
  reportTable().set({"Peak resident size, redirected session",
                     static_cast<double>(run.maxResidentKiB) / kMiB, "MiB", std::nullopt, "",
                     Goal::atMost(4), problem});
}
BENCHMARK(RedirectedMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The number scanner's own benchmark, run as a program: the fastest of interleaved repetitions
// of each conversion set, per conversion, against strtof on the same texts.
std::map<std::string, double> fastestNanoseconds(const std::string& command) {
  // Stays empty when the command cannot be run, which the caller sees as sets not found.
  std::map<std::string, double> fastest;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return fastest;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    // "name",iterations,real_time,cpu_time,time_unit,...
    std::string text(line);
    // Only result rows start with a quoted name; the heading row and other text are passed over.
    if (text.empty() || text[0] != '"') continue;
    const auto nameEnd = text.find('"', 1);
    const std::string name = text.substr(1, nameEnd - 1);
    // Steps from comma to comma. In "BM_X",100,250.5,249.9,ns the second comma ends the iterations
    // and the third the real time, so atof reads 249.9 and the unit is "ns".
    const auto realAt = text.find(',', text.find(',', nameEnd) + 1);
    const auto cpuAt = text.find(',', realAt + 1);
    const double cpu = std::atof(text.c_str() + cpuAt + 1);
    const auto unitAt = text.find(',', cpuAt + 1);
    const std::string unit = text.substr(unitAt + 1, 2);
    // Brings the times to nanoseconds before they are compared: 2.5 us becomes 2500.
    const double scale = unit == "us" ? 1e3 : unit == "ms" ? 1e6 : 1;
    // Repetitions share one name, so the first creates the entry and later ones can only lower it.
    auto [entry, added] = fastest.emplace(name, cpu * scale);
    if (!added) entry->second = std::min(entry->second, cpu * scale);
  }
  pclose(pipe);
  return fastest;
}

void NumberConversion(benchmark::State& state) {
  std::map<std::string, double> fastest;
  // The command goes through a shell, so the filter is quoted to protect its brackets and bars.
  // Its closing $ keeps out the benchmarks of single long inputs, and the CSV format is what the
  // parser above expects.
  for (auto _ : state)
    fastest = fastestNanoseconds(std::string(NUMERIC_SCAN_BENCH) +
                                 " '--benchmark_filter=^BM_(Scan|Strtof)(TypicalAnswers|LongInputs)$'"
                                 " --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true"
                                 " --benchmark_format=csv 2>/dev/null");
  // Each timed pass converts a whole set, and both sets in numeric_scan_bench.cpp hold six texts:
  // 240 ns a pass is 40 ns a conversion. A text added there has to be counted here.
  constexpr double kTextsPerSet = 6;
  for (const char* set : {"TypicalAnswers", "LongInputs"}) {
    const auto scan = fastest.find(std::string("BM_Scan") + set);
    const auto strtof = fastest.find(std::string("BM_Strtof") + set);
    // Guards the iterators used below, which may be dereferenced only when both names turned up.
    const bool found = scan != fastest.end() && strtof != fastest.end();
    reportTable().set({std::string("Number conversion, ") +
                           (std::string(set) == "LongInputs" ? "long inputs" : "typical answers"),
                       found ? scan->second / kTextsPerSet : 0, "ns",
                       found ? std::optional<double>(strtof->second / kTextsPerSet) : std::nullopt,
                       "ns strtof", Goal::atMostRatio(2), found ? "" : "benchmark failed"});
  }
}
BENCHMARK(NumberConversion)->Iterations(1)->Unit(benchmark::kMillisecond);

// Keeps the console output of Google Benchmark and the wall times for the table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  // Times are kept in the unit each benchmark was registered with. The four that fileWallTimes
  // looks up use microseconds; the others are stored too but not read. Failed runs leave no entry.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred) microseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  void fileWallTimes() const {
    auto pair = [&](const char* name, const char* measured, const char* baseline) {
      const auto m = microseconds_.find(measured);
      const auto b = microseconds_.find(baseline);
      // A benchmark left out by a filter, or one that failed, has no time, and then the pair gets
      // no row at all.
      if (m == microseconds_.end() || b == microseconds_.end()) return;
      reportTable().set({name, m->second, "us", b->second, "us minimal C", Goal::none(), ""});
    };
    pair("Wall time, redirected session", "RedirectedSession", "MinimalSession");
    pair("Wall time, start-up (--version)", "StartUp", "MinimalStartUp");
  }

 private:
  std::map<std::string, double> microseconds_;
};

}  // namespace
}  // namespace tarvelo::bench

int main(int argc, char** argv) {
  // Removes the flags it knows from argv, so that whatever is left can be reported as
  // unrecognised.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarvelo::bench::TableReporter reporter;
  // The library's own progress and results go to standard error, leaving standard output to the
  // table.
  reporter.SetOutputStream(&std::cerr);
  reporter.SetErrorStream(&std::cerr);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Has to follow the run, since the times are collected as the reports come in, and precede the
  // printing.
  reporter.fileWallTimes();
  auto& table = tarvelo::bench::reportTable();
  std::fprintf(stdout, "\n");
  table.print(stdout);
  // 2 means that a goal was missed, as distinct from 1 for a bad argument.
  return table.allGoalsMet() ? 0 : 2;
}
