// Costs of the machine model: a step with and without its history record,
// a Run of an endless loop until the history is full, and unwinding a full
// history. Targets: Step at most twice the cost of the bare fetch, decode
// and execute; the full Run in at most 2 ms; a record of at most 32 bytes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/instructions.h"

namespace {

using namespace kestrin;

TWord Instructions(std::uint8_t leftOpcode, std::uint16_t leftAddress, std::uint8_t rightOpcode,
                   std::uint16_t rightAddress) {
  TWord word;
  WriteHalf(word, false, leftOpcode, leftAddress);
  WriteHalf(word, true, rightOpcode, rightAddress);
  return word;
}

// A loop that never ends and never fails, with the usual mix of a typical
// program: loads, arithmetic, a multiplication, stores (whose records carry
// a memory word) and a jump back.
TIAS LoopingMachine() {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x100, 5, 0x101);   // LOAD M($100), ADD M($101)
  machine.Memory[1] = Instructions(33, 0x100, 9, 0x102);  // STOR M($100), LOAD MQ,M($102)
  machine.Memory[2] = Instructions(11, 0x101, 19, 0x003); // MUL M($101), STOR M($003,28:39)
  machine.Memory[3] = Instructions(20, 0, 13, 0x000);     // LSH, JUMP M($000,0:19)
  WriteHalf(machine.Memory[0x100], true, 0, 1);
  WriteHalf(machine.Memory[0x101], true, 0, 3);
  WriteHalf(machine.Memory[0x102], true, 0, 7);
  return machine;
}

void BM_Step(benchmark::State& state) {
  TIAS machine = LoopingMachine();
  ErrorCode error = NoError;
  for (auto _ : state) {
    if (machine.History.Count == MaxHistory) {
      state.PauseTiming();
      // A fresh history, so that the vector's growth is paid again as after
      // the first load.
      machine.History = THistory{};
      state.ResumeTiming();
    }
    Step(machine, error);
  }
  benchmark::DoNotOptimize(machine);
  if (error != NoError) state.SkipWithError("the loop failed");
}
BENCHMARK(BM_Step)->Repetitions(5)->ReportAggregatesOnly(true);

// The same fetch, decode and execute without the record.
void BM_ExecuteWithoutRecord(benchmark::State& state) {
  TIAS machine = LoopingMachine();
  ErrorCode error = NoError;
  for (auto _ : state) Execute(machine, error, nullptr);
  benchmark::DoNotOptimize(machine);
  if (error != NoError) state.SkipWithError("the loop failed");
}
BENCHMARK(BM_ExecuteWithoutRecord)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RunToFullHistory(benchmark::State& state) {
  const TIAS loaded = LoopingMachine();
  TIAS machine = loaded;
  for (auto _ : state) {
    state.PauseTiming();
    machine = loaded;  // empty history without capacity, as after creation
    state.ResumeTiming();
    ErrorCode error = NoError;
    Run(machine, error);
    benchmark::DoNotOptimize(machine);
    if (error != NoError || machine.History.Count != MaxHistory) {
      state.SkipWithError("the run did not fill the history");
      break;
    }
  }
}
BENCHMARK(BM_RunToFullHistory)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UndoFullHistory(benchmark::State& state) {
  TIAS machine = LoopingMachine();
  for (auto _ : state) {
    state.PauseTiming();
    ErrorCode error = NoError;
    Run(machine, error);
    state.ResumeTiming();
    while (machine.History.Count > 0) Undo(machine);
    benchmark::DoNotOptimize(machine);
  }
  state.counters["undos"] = MaxHistory;
}
BENCHMARK(BM_UndoFullHistory)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Prints the usual table, then the figures the targets are stated in.
class TargetsReporter : public benchmark::ConsoleReporter {
 public:
  TargetsReporter()
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  // The median of the repetitions, so that a busy machine spoils no figure.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate &&
          run.aggregate_name == "median")
        nanoseconds_[run.run_name.function_name] =
            run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto figure = [this](const std::string& name) {
      const auto it = nanoseconds_.find(name);
      return it == nanoseconds_.end() ? 0.0 : it->second;
    };
    const double step = figure("BM_Step");
    const double execute = figure("BM_ExecuteWithoutRecord");
    const double run = figure("BM_RunToFullHistory");
    std::printf("\nsizeof(THistoryItem): %zu bytes (target <= 32)\n", sizeof(THistoryItem));
    if (step > 0 && execute > 0)
      std::printf("Step / fetch-decode-execute: %.2f ns / %.2f ns = %.2f (target <= 2)\n", step,
                  execute, step / execute);
    if (run > 0) std::printf("Run to the full history: %.3f ms (target <= 2)\n", run / 1e6);
    std::fflush(stdout);
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TargetsReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
