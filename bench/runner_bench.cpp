// Grading a class: kestrin-run started once on 1,000 program files of a few
// dozen lines each, as a teacher's script would start it. The target is a
// second for the whole call. And grading 10,000 such files (--summary)
// beside cat reading them: the target is at most 1.5 times cat's time. And
// grading the 1,000 files against an exercise of five cases beside one run
// each: the target is at most six times its time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace {

constexpr int Files = 1000;
constexpr int ManyFiles = 10000;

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

std::vector<std::string> WriteProgramFiles(int count) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  static std::vector<std::filesystem::path> dirs;
  if (dirs.empty())
    std::atexit([] {
      for (const auto& dir : dirs) std::filesystem::remove_all(dir);
    });
  const std::filesystem::path dir = dirs.emplace_back(pattern);
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    paths.push_back((dir / ("student_" + std::to_string(i) + ".txt")).string());
    std::ofstream(paths.back(), std::ios::binary) << ProgramText(i);
  }
  return paths;
}

const std::vector<std::string>& ProgramFiles() {
  static const std::vector<std::string> files = WriteProgramFiles(Files);
  return files;
}
const std::vector<std::string>& ManyProgramFiles() {
  static const std::vector<std::string> files = WriteProgramFiles(ManyFiles);
  return files;
}

// Runs program (kestrin-run unless given) with the options and every file;
// its output goes to /dev/null. Gives its exit status.
int RunAll(const std::vector<std::string>& options, const std::vector<std::string>& files,
           const std::string& program = KESTRIN_RUN) {
  kestrin::test::TChild child;
  child.Argv = {program};
  child.Argv.insert(child.Argv.end(), options.begin(), options.end());
  child.Argv.insert(child.Argv.end(), files.begin(), files.end());
  child.Streams[1] = kestrin::test::TStream::Write("/dev/null");
  const kestrin::test::TChildEnd end = kestrin::test::RunChild(child);
  return end.Exited ? end.Status : -1;
}

void Grade(benchmark::State& state, std::vector<std::string> options) {
  ProgramFiles();
  int status = 0;
  for (auto _ : state) status = RunAll(options, ProgramFiles());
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

namespace {

// 10,000 files graded, one line each, beside cat reading the same files: the
// price of grading beyond the reading that no grader can avoid. Each round
// times cat and then kestrin-run, so that the machine's load falls on both
// alike; the medians of the rounds and of their ratios are reported.
struct TManyFiles {
  double Cat = 0, Grade = 0, Ratio = 0;
} manyFiles;

double Milliseconds(const std::function<int()>& run, int& status) {
  const auto start = std::chrono::steady_clock::now();
  status = run();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_GradeManyFilesAgainstCat(benchmark::State& state) {
  const auto& files = ManyProgramFiles();
  std::vector<double> cat, grade, ratio;
  for (auto _ : state) {
    int catStatus = 0, gradeStatus = 0;
    cat.push_back(Milliseconds([&] { return RunAll({}, files, "/bin/cat"); }, catStatus));
    grade.push_back(Milliseconds([&] { return RunAll({"--summary"}, files); }, gradeStatus));
    ratio.push_back(grade.back() / cat.back());
    state.SetIterationTime((cat.back() + grade.back()) / 1e3);
    // Endless loops stopped at the step limit (3) are the most severe.
    if (catStatus != 0 || gradeStatus != 3) {
      state.SkipWithError("cat or kestrin-run did not end as expected");
      return;
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  manyFiles = {median(cat), median(grade), median(ratio)};
  state.counters["cat_ms"] = manyFiles.Cat;
  state.counters["grade_ms"] = manyFiles.Grade;
  state.counters["ratio"] = manyFiles.Ratio;
}

}  // namespace

BENCHMARK(BM_GradeManyFilesAgainstCat)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

namespace {

// Five cases of the sum 1 + ... + N, N given in M($00E), its loop taking
// about as many steps as the files' own N (10 to 59) take.
std::string ExerciseFile() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::path(ProgramFiles().front()).parent_path() / "exercise.txt").string();
    std::string text = "; the sum 1 + 2 + ... + N into M($00D)\n; expect PC = 400:L\n";
    for (const int n : {20, 30, 35, 40, 50}) {
      text += "; case N = " + std::to_string(n) + "\n; given M($00D) = 0, " + std::to_string(n) + "\n";
      text += "; expect M($00D) = " + std::to_string(n * (n + 1) / 2) + "\n";
    }
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }();
  return path;
}

struct TCases {
  double One = 0, Cases = 0, Ratio = 0;
};
TCases fiveCases[2];  // in a summary, and in the text report

// In turns, so that the machine's load falls on both alike: one run each
// (no checks), then the five cases each (--exercise). The text report
// also tells where a failed check went wrong, which a second run of each
// failed case works out; the summary does not.
void BM_GradeFiveCasesAgainstOneRun(benchmark::State& state, bool text) {
  const auto& files = ProgramFiles();
  const std::string exercise = ExerciseFile();
  const std::vector<std::string> report = text ? std::vector<std::string>{} : std::vector<std::string>{"--summary"};
  std::vector<std::string> against = report;
  against.insert(against.end(), {"--exercise", exercise});
  std::vector<double> one, cases, ratio;
  for (auto _ : state) {
    int oneStatus = 0, casesStatus = 0;
    one.push_back(Milliseconds([&] { return RunAll(report, files); }, oneStatus));
    cases.push_back(Milliseconds([&] { return RunAll(against, files); }, casesStatus));
    ratio.push_back(cases.back() / one.back());
    state.SetIterationTime((one.back() + cases.back()) / 1e3);
    // The endless loops stop at the step limit (3); against the cases they
    // fail them (4).
    if (oneStatus != 3 || casesStatus != 4) {
      state.SkipWithError("kestrin-run did not end as expected");
      return;
    }
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  TCases& found = fiveCases[text ? 1 : 0];
  found = {median(one), median(cases), median(ratio)};
  state.counters["one_run_ms"] = found.One;
  state.counters["five_cases_ms"] = found.Cases;
  state.counters["ratio"] = found.Ratio;
}

}  // namespace

BENCHMARK_CAPTURE(BM_GradeFiveCasesAgainstOneRun, summary, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK_CAPTURE(BM_GradeFiveCasesAgainstOneRun, text_report, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (manyFiles.Cat > 0)
    std::printf("\nGrading %d files against cat reading them: %.0f ms / %.0f ms, the median ratio "
                "%.2f (target <= 1.5)\n",
                ManyFiles, manyFiles.Grade, manyFiles.Cat, manyFiles.Ratio);
  for (const bool text : {false, true}) {
    const TCases& found = fiveCases[text ? 1 : 0];
    if (found.One > 0)
      std::printf("Grading %d files against five cases each, beside one run each (%s): %.0f ms / %.0f ms, "
                  "the median ratio %.2f (target <= 6)\n",
                  Files, text ? "text report" : "summary", found.Cases, found.One, found.Ratio);
  }
  return 0;
}
