// Grading a class: kestrin-run started once on 1,000 program files of a few
// dozen lines each, as a teacher's script would start it. The target is a
// second for the whole call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

constexpr int Files = 1000;

// The sum 1 + ... + N by a loop, then a tail of arithmetic: 25
// instructions, 4 data words and comments, 36 lines. Every 50th file loops
// for ever (a JUMP where JUMP+ belongs) and every 20th has a typo, as a
// real class would hand in.
std::string ProgramText(int i) {
  std::string text = "; exercise 3, student " + std::to_string(i) + "\n";
  text += "; the sum 1 + 2 + ... + N into M($00D)\n;\n";
  text += "LOAD M($00D)\nADD M($00E)\nSTOR M($00D)\nLOAD M($00E)\n";
  text += "SUB M($00F)\nSTOR M($00E)\nSUB M($00F)\n";
  text += i % 50 == 7 ? "JUMP M($000,0:19)\n" : "JUMP+ M($000,0:19)\n";
  text += "; then a little more arithmetic into M($010)\n";
  for (int k = 0; k < 4; ++k) {
    text += "LOAD M($00D)\nLSH\nRSH\n";
    text += i % 20 == 3 && k == 2 ? "ADD M($0F)\n" : "ADD M($00F)\n";
  }
  text += "STOR M($010)\nHALT\n";
  text += "; data\n";
  char n[32];
  std::snprintf(n, sizeof n, "%02X", 10 + i % 50);
  text += "$00 00 00 00 00\n$00 00 00 00 " + std::string(n) + "\n$00 00 00 00 01\n$00 00 00 00 00\n";
  return text;
}

const std::vector<std::string>& ProgramFiles() {
  static const std::vector<std::string> files = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    static const std::filesystem::path dir = pattern;
    std::atexit([] { std::filesystem::remove_all(dir); });
    std::vector<std::string> paths;
    for (int i = 0; i < Files; ++i) {
      paths.push_back((dir / ("student_" + std::to_string(i) + ".txt")).string());
      std::ofstream(paths.back(), std::ios::binary) << ProgramText(i);
    }
    return paths;
  }();
  return files;
}

// Runs kestrin-run with the options and every file; its report goes to
// /dev/null. Gives its exit status.
int RunAll(const std::vector<std::string>& options) {
  kestrin::test::TChild child;
  child.Argv = {KESTRIN_RUN};
  child.Argv.insert(child.Argv.end(), options.begin(), options.end());
  const auto& files = ProgramFiles();
  child.Argv.insert(child.Argv.end(), files.begin(), files.end());
  child.Streams[1] = kestrin::test::TStream::Write("/dev/null");
  const kestrin::test::TChildEnd end = kestrin::test::RunChild(child);
  return end.Exited ? end.Status : -1;
}

void Grade(benchmark::State& state, std::vector<std::string> options) {
  ProgramFiles();
  int status = 0;
  for (auto _ : state) status = RunAll(options);
  // Faulty texts (1), endless loops (3) and the expectations they miss (4).
  if (status != 4) state.SkipWithError("kestrin-run did not report as expected");
  state.counters["files/s"] = benchmark::Counter(static_cast<double>(Files) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK_CAPTURE(Grade, text_with_expectations,
                  std::vector<std::string>{"--expect", "PC=400:L", "--expect", "M($00F)=1"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Grade, json_with_expectations,
                  std::vector<std::string>{"--json", "--expect", "PC=400:L", "--expect", "M($00F)=1"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Grade, trace_and_memory,
                  std::vector<std::string>{"--trace", "--memory", "--expect", "PC=400:L"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
