// Costs of the history's answers on a full history of 65535 steps: the
// index brought up to date after a whole Run, the last write of a value,
// a page of its chain (from its start, far back, and the next page), what
// the run wrote; and going back, against as many Undos. Targets: every
// answer in under 1 ms, the index brought up to date included; going back
// N steps no dearer than N Undos.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "program_text/loader.h"
#include "session/session.h"

namespace {

using namespace kestrin;

// An endless loop with the usual mix: loads, a sum stored back, a
// multiplication, an address-field store into the loop's own jump, a shift.
//   000 LOAD M($004)    | ADD M($005)          001 STOR M($004) | LOAD MQ,M($006)
//   002 MUL M($005)     | STOR M($003,28:39)   003 LSH          | JUMP M($000,0:19)
//   004 1, 005 3, 006 7 (lines 9 to 11)
const std::vector<std::string> Loop{
    "LOAD M($004)", "ADD M($005)", "STOR M($004)", "LOAD MQ,M($006)",
    "MUL M($005)", "STOR M($003,28:39)", "LSH", "JUMP M($000,0:19)",
    "$00 00 00 00 01", "$00 00 00 00 03", "$00 00 00 00 07"};
constexpr std::size_t DataLine = 9;

// A session whose history is full, its index up to date.
const TSession& FullSession() {
  static const TSession full = [] {
    TSession session;
    session.Load(Loop);
    session.Run(Loop);
    if (session.Steps() != MaxHistory) std::fprintf(stderr, "the history is not full\n");
    session.LastWrite(PlaceAC);
    return session;
  }();
  return full;
}

// The same run on a machine of its own, for the costs of the machine alone.
const TIAS& FullMachine() {
  static const TIAS full = [] {
    TIAS machine;
    LoadProgram(machine, Loop);
    ErrorCode error = NoError;
    Run(machine, error);
    return machine;
  }();
  return full;
}

void BM_IndexCatchUpAfterFullRun(benchmark::State& state) {
  const TIAS& machine = FullMachine();
  THistoryIndex index;
  for (auto _ : state) {
    index.Clear();
    index.Update(machine);
    benchmark::DoNotOptimize(index);
  }
  state.counters["bytes"] = static_cast<double>(index.MemoryBytes());
}
BENCHMARK(BM_IndexCatchUpAfterFullRun)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LastWriteText(benchmark::State& state) {
  const TSession& session = FullSession();
  const auto target = static_cast<TPlace>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(session.LastWriteText(target));
}
BENCHMARK(BM_LastWriteText)->Arg(PlaceAC)->Arg(PlaceMQ)->Arg(4)->Arg(3)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// A page of ten links from link first on, the walk started afresh each time.
void BM_ChainPageFromScratch(benchmark::State& state) {
  const TSession& session = FullSession();
  const auto first = static_cast<std::size_t>(state.range(0));
  std::size_t links = 0;
  for (auto _ : state) {
    // Another value in between, so that no walk is left to go on from.
    benchmark::DoNotOptimize(session.Chain(PlaceMQ, 0, 1));
    links = session.Chain(4, first, 10).Links.size();
  }
  if (links != 10) state.SkipWithError("the chain is shorter");
}
BENCHMARK(BM_ChainPageFromScratch)->Arg(0)->Arg(20000)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// The next page of a chain being read: the walk goes on.
void BM_ChainNextPage(benchmark::State& state) {
  const TSession& session = FullSession();
  std::size_t first = 0;
  for (auto _ : state) {
    const TChainPage page = session.Chain(4, first, 10);
    first = page.More ? first + 10 : 0;
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(BM_ChainNextPage)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WrittenPlaces(benchmark::State& state) {
  const TSession& session = FullSession();
  for (auto _ : state) benchmark::DoNotOptimize(session.WrittenPlaces());
}
BENCHMARK(BM_WrittenPlaces)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Going back N steps from a full history: a copy of full taken back by
// back, which then holds stepsOf it.
template <typename T, typename Back, typename Steps>
void GoingBackFrom(benchmark::State& state, const T& full, Back back, Steps stepsOf) {
  const auto steps = static_cast<std::uint32_t>(state.range(0));
  T copy = full;
  for (auto _ : state) {
    state.PauseTiming();
    copy = full;
    state.ResumeTiming();
    back(copy, steps);
    benchmark::DoNotOptimize(copy);
  }
  if (stepsOf(copy) != MaxHistory - steps) state.SkipWithError("went elsewhere");
}
// Going back N steps, and N Undos of the session, from the full history.
template <typename Back>
void GoingBack(benchmark::State& state, Back back) {
  GoingBackFrom(state, FullSession(), back, [](const TSession& s) { return s.Steps(); });
}
void BM_GoBackToStep(benchmark::State& state) {
  GoingBack(state, [](TSession& s, std::uint32_t n) { s.GoBackToStep(MaxHistory - n + 1); });
}
void BM_SessionUndos(benchmark::State& state) {
  GoingBack(state, [](TSession& s, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) s.Undo();
  });
}
void BM_MachineUndos(benchmark::State& state) {
  GoingBackFrom(
      state, FullMachine(),
      [](TIAS& machine, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) Undo(machine);
      },
      [](const TIAS& machine) { return machine.History.Count; });
}
// Run backwards over the whole history, watching for a breakpoint that
// no step meets (on a data line), back to the load.
void BM_RunBackToTheLoad(benchmark::State& state) {
  const std::size_t breakpoint[] = {DataLine};
  GoingBack(state, [&](TSession& s, std::uint32_t) { s.RunBack(breakpoint); });
}
BENCHMARK(BM_GoBackToStep)->Arg(1000)->Arg(MaxHistory)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SessionUndos)->Arg(1000)->Arg(MaxHistory)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MachineUndos)->Arg(1000)->Arg(MaxHistory)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunBackToTheLoad)->Arg(MaxHistory)->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)->ReportAggregatesOnly(true);

// Prints the usual table, then the figures the targets are stated in.
class TargetsReporter : public benchmark::ConsoleReporter {
 public:
  TargetsReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
        microseconds_[run.run_name.function_name + "/" + run.run_name.args] =
            run.GetAdjustedRealTime() * 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto figure = [this](const std::string& name) {
      const auto it = microseconds_.find(name);
      return it == microseconds_.end() ? 0.0 : it->second;
    };
    THistoryIndex index;
    index.Update(FullMachine());
    std::printf("\nIndex of the full history: %zu bytes (%.1f bytes a step), beside a history of %zu bytes\n",
                index.MemoryBytes(), static_cast<double>(index.MemoryBytes()) / MaxHistory,
                FullMachine().History.Items.capacity() * sizeof(THistoryItem));
    double slowest = 0;
    for (const auto& [name, us] : microseconds_)
      if (name.find("Index") != std::string::npos || name.find("LastWrite") != std::string::npos ||
          name.find("Chain") != std::string::npos || name.find("Written") != std::string::npos)
        slowest = std::max(slowest, us);
    std::printf("Slowest answer on the full history: %.1f us (target < 1000)\n", slowest);
    for (const char* n : {"1000", "65535"}) {
      const double back = figure(std::string("BM_GoBackToStep/") + n);
      const double undos = figure(std::string("BM_SessionUndos/") + n);
      const double machine = figure(std::string("BM_MachineUndos/") + n);
      if (back > 0 && undos > 0)
        std::printf("Back %s steps: %.1f us; %s Undos of the session %.1f us, of the machine %.1f us "
                    "(target: back <= Undos of the session)\n",
                    n, back, n, undos, machine);
    }
    std::fflush(stdout);
  }

 private:
  std::map<std::string, double> microseconds_;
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
