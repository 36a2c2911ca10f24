// Costs of the machine model: a step with and without its history record,
// a Run of an endless loop until the history is full, unwinding a full
// history, and long runs without history, with and without watching for a
// repeated state. Targets: Step at most twice the cost of the bare fetch,
// decode and execute; the full Run in at most 2 ms; a record of at most 32
// bytes; a run without history at 150 million steps a second or more,
// watching it for repeats at most 10 % slower, and a run that stops at its
// step limit no dearer than one of the same length that halts. A tight
// reference interpreter of the same few instructions runs beside them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/looping_machine.h"
#include "machine/ias.h"
#include "machine/instructions.h"
#include "machine/loop_finder.h"

namespace {

using namespace kestrin;

using bench::Instructions;
using bench::LoopingMachine;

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

// A loop of 8 steps a round with the usual mix, counted down from 1,250,000
// and then a HALT: 10 million steps, and no state ever repeats.
//   000 LOAD M($00A) | SUB M($00B)     001 STOR M($00A) | LOAD MQ,M($00C)
//   002 MUL M($00D)  | STOR M($00E)    003 LOAD M($00A) | JUMP+ M($000,0:19)
//   004 HALT
constexpr std::uint64_t LongRunSteps = 10'000'000;

TIAS FinishingMachine() {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x00A, 6, 0x00B);
  machine.Memory[1] = Instructions(33, 0x00A, 9, 0x00C);
  machine.Memory[2] = Instructions(11, 0x00D, 33, 0x00E);
  machine.Memory[3] = Instructions(1, 0x00A, 15, 0x000);
  machine.Memory[4] = Instructions(255, 0, 0, 0);
  machine.Memory[0x00A] = FromInt64(LongRunSteps / 8 - 1);
  machine.Memory[0x00B] = FromInt64(1);
  machine.Memory[0x00C] = FromInt64(3);
  machine.Memory[0x00D] = FromInt64(5);
  return machine;
}

// The bare fetch, decode and execute to the end, as the yardstick.
void BM_LongRunBare(benchmark::State& state) {
  const TIAS loaded = FinishingMachine();
  std::uint64_t steps = 0;
  for (auto _ : state) {
    TIAS machine = loaded;
    ErrorCode error = NoError;
    steps = 0;
    while (machine.PC < MemorySize) {
      Execute(machine, error, nullptr);
      ++steps;
    }
    benchmark::DoNotOptimize(machine);
  }
  if (steps != LongRunSteps + 1) state.SkipWithError("the run took other steps");
  state.counters["steps/s"] =
      benchmark::Counter(static_cast<double>(steps) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LongRunBare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void LongRun(benchmark::State& state, bool watch) {
  const TIAS loaded = FinishingMachine();
  TRunEnd end;
  for (auto _ : state) {
    TIAS machine = loaded;
    end = RunWithoutHistory(machine, 2 * LongRunSteps, watch);
    benchmark::DoNotOptimize(machine);
  }
  if (end.Steps != LongRunSteps + 1 || end.Repeat) state.SkipWithError("the run took other steps");
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(end.Steps) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}
void BM_LongRunWithoutHistory(benchmark::State& state) { LongRun(state, false); }
void BM_LongRunWatched(benchmark::State& state) { LongRun(state, true); }
BENCHMARK(BM_LongRunWithoutHistory)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LongRunWatched)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same loop with a count that cannot run out within twice its steps: a
// run stopped at its limit, after as many steps as the halting run takes,
// then proven not to repeat within them.
void BM_LongRunToTheLimit(benchmark::State& state) {
  TIAS loaded = FinishingMachine();
  loaded.Memory[0x00A] = FromInt64(std::int64_t{1} << 36);
  TRunEnd end;
  for (auto _ : state) {
    TIAS machine = loaded;
    end = RunWithoutHistory(machine, LongRunSteps + 1, true);
    benchmark::DoNotOptimize(machine);
  }
  if (end.Steps != LongRunSteps + 1 || end.Repeat || end.Error != NoError)
    state.SkipWithError("the run did not stop at its limit");
}
BENCHMARK(BM_LongRunToTheLimit)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A yardstick of our own: the halting loop above in the tightest interpreter
// of those few instructions that fits here, with words as plain signed
// integers and the program as decoded halves. What the machine's own loop
// costs beyond this is the price of its 40-bit words and its checks.
namespace reference {

enum class TOp : std::uint8_t { Load, Sub, Store, LoadMQ, Mul, JumpPlus, Halt };
struct THalf {
  TOp Op;
  std::uint16_t X;
};

std::uint64_t Run(const THalf* program, std::int64_t* memory) {
  std::int64_t ac = 0;
  std::int64_t mq = 0;
  std::uint64_t steps = 0;
  std::uint32_t pc = 0;  // half index
  constexpr std::int64_t Mask = (std::int64_t{1} << 39) - 1;
  for (;;) {
    const THalf half = program[pc];
    ++steps;
    ++pc;
    switch (half.Op) {
      case TOp::Load:
        ac = memory[half.X];
        break;
      case TOp::Sub:
        ac = (ac - memory[half.X]) % (Mask + 1);
        break;
      case TOp::Store:
        memory[half.X] = ac;
        break;
      case TOp::LoadMQ:
        mq = memory[half.X];
        break;
      case TOp::Mul: {
        // The loop's factors are small: their product fits in 64 bits.
        const std::int64_t product = mq * memory[half.X];
        mq = product & Mask;
        ac = product >> 39;
        break;
      }
      case TOp::JumpPlus:
        if (ac >= 0) pc = half.X * 2u;
        break;
      case TOp::Halt:
        return steps;
    }
  }
}

}  // namespace reference

void BM_ReferenceLoop(benchmark::State& state) {
  using reference::TOp;
  const reference::THalf program[] = {{TOp::Load, 0x00A},  {TOp::Sub, 0x00B},     {TOp::Store, 0x00A},
                                      {TOp::LoadMQ, 0x00C}, {TOp::Mul, 0x00D},     {TOp::Store, 0x00E},
                                      {TOp::Load, 0x00A},  {TOp::JumpPlus, 0x000}, {TOp::Halt, 0}};
  std::uint64_t steps = 0;
  for (auto _ : state) {
    std::int64_t memory[16] = {};
    memory[0x00A] = LongRunSteps / 8 - 1;
    memory[0x00B] = 1;
    memory[0x00C] = 3;
    memory[0x00D] = 5;
    benchmark::DoNotOptimize(memory);
    steps = reference::Run(program, memory);
    benchmark::DoNotOptimize(memory);
  }
  if (steps != LongRunSteps + 1) state.SkipWithError("the reference took other steps");
}
BENCHMARK(BM_ReferenceLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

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
    const double bare = figure("BM_LongRunBare");
    const double plain = figure("BM_LongRunWithoutHistory");
    const double watched = figure("BM_LongRunWatched");
    const auto perSecond = [](double ns) { return (LongRunSteps + 1) / ns * 1e3; };  // millions
    if (bare > 0 && plain > 0 && watched > 0) {
      std::printf("Steps a second: bare %.0f million, without history %.0f million "
                  "(target >= 150), watched for repeats %.0f million\n",
                  perSecond(bare), perSecond(plain), perSecond(watched));
      std::printf("Watching for repeats: %+.1f %% (target <= 10 %%)\n", (watched / plain - 1) * 100);
    }
    const double limit = figure("BM_LongRunToTheLimit");
    const double reference = figure("BM_ReferenceLoop");
    if (watched > 0 && limit > 0)
      std::printf("A run to the step limit against a halting run of the same length: %.1f ms / "
                  "%.1f ms = %.2f (target <= 1.1)\n",
                  limit / 1e6, watched / 1e6, limit / watched);
    if (reference > 0 && plain > 0)
      std::printf("Reference loop of the same instructions: %.0f million steps a second; the "
                  "machine without history runs at %.0f %% of its speed\n",
                  perSecond(reference), 100 * reference / plain);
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
