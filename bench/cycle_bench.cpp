// Costs of the cycle of a step: of the last step (what the page shows after
// each Step and while a run is watched), of an old step of a full history
// (where every record after it is read back), and of the session's
// view of the last step with all its texts. Target: each under 0.05 ms.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "machine/cycle.h"
#include "bench/looping_machine.h"
#include "machine/ias.h"
#include "machine/instructions.h"
#include "session/cycle_view.h"
#include "session/session.h"

namespace {

using namespace kestrin;

using bench::Instructions;
using bench::LoopingMachine;

TIAS AfterSteps(std::size_t steps) {
  TIAS machine = LoopingMachine();
  ErrorCode error = NoError;
  for (std::size_t i = 0; i < steps && CanStep(machine); ++i) Step(machine, error);
  return machine;
}

// The last step, one of each of the loop's 8 instructions in turn.
void BM_LastStepCycle(benchmark::State& state) {
  std::vector<TIAS> machines;
  for (std::size_t steps = 9; steps <= 16; ++steps) machines.push_back(AfterSteps(steps));
  std::size_t i = 0;
  for (auto _ : state) {
    const TIAS& machine = machines[i++ % machines.size()];
    TCycle cycle = StepCycle(machine, machine.History.Count - 1);
    benchmark::DoNotOptimize(cycle);
  }
}
BENCHMARK(BM_LastStepCycle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The second step of a full history, ADD M($101) at 000:R: no later step
// overwrote its words, so every record after it is read back.
void BM_OldStepCycle(benchmark::State& state) {
  const TIAS machine = AfterSteps(MaxHistory);
  if (machine.History.Count != MaxHistory) state.SkipWithError("the history is not full");
  for (auto _ : state) {
    TCycle cycle = StepCycle(machine, 1);
    benchmark::DoNotOptimize(cycle);
  }
}
BENCHMARK(BM_OldStepCycle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// What the page gets after a Step: the last step's cycle with every text.
void BM_LastCycleView(benchmark::State& state) {
  const std::vector<std::string> lines{"LOAD M($00A)", "ADD M($00B)", "STOR M($00A)",
                                       "LOAD MQ,M($00B)", "MUL M($00B)", "STOR M($003,28:39)",
                                       "LSH", "JUMP M($000,0:19)"};
  TSession session;
  session.Load(lines);
  for (int i = 0; i < 13; ++i) session.Step(lines);
  for (auto _ : state) {
    auto view = session.LastCycle();
    benchmark::DoNotOptimize(view);
  }
}
BENCHMARK(BM_LastCycleView)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
