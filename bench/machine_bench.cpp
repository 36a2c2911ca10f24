// Costs of the machine model: a step with and without its history record,
// a Run of an endless loop until the history is full, unwinding a full
// history, and long runs without history, with and without watching for a
// repeated state. Targets: Step at most twice the cost of the bare fetch,
// decode and execute; the full Run in at most 2 ms; a record of at most 32
// bytes; a run without history at 150 million steps a second or more,
// watching it for repeats at most 10 % slower, and a run that stops at its
// step limit no dearer than one of the same length that halts (1.1 times
// beyond the window's limit, 1.3 times at it, where the verdict is exact).
// The run loop takes at most 1.3 times the time of a faithful interpreter
// written here, on a counting loop, a self-modifying walk and a loop of MUL
// and DIV. A tight reference interpreter of a few instructions decoded
// beforehand runs beside them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/looping_machine.h"
#include "machine/execute_bits.h"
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
// integers and the program as halves decoded beforehand, so that it could
// not run a program that rewrites itself. What the machine's own loop costs
// beyond this is the price of its 40-bit words, its decoding and its checks.
namespace predecoded {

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

}  // namespace predecoded

void BM_PreDecodedReferenceLoop(benchmark::State& state) {
  using predecoded::TOp;
  const predecoded::THalf program[] = {{TOp::Load, 0x00A},  {TOp::Sub, 0x00B},     {TOp::Store, 0x00A},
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
    steps = predecoded::Run(program, memory);
    benchmark::DoNotOptimize(memory);
  }
  if (steps != LongRunSteps + 1) state.SkipWithError("the reference took other steps");
}
BENCHMARK(BM_PreDecodedReferenceLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A faithful interpreter for comparison, written here from the machine's
// rules: 40-bit sign-and-magnitude words in 64-bit integers, every half
// fetched and decoded from memory (so that a program may rewrite itself), a
// switch over the opcodes, and the errors of unknown opcodes, addresses
// beyond memory and division by zero. It keeps no history and watches for
// no repeat: the tightest loop that still runs every program as the machine
// does.
namespace faithful {

constexpr std::uint64_t Sign = std::uint64_t{1} << 39;
constexpr std::uint64_t Magnitude = Sign - 1;
__extension__ typedef unsigned __int128 TWide;

std::int64_t Value(std::uint64_t w) {
  const auto m = static_cast<std::int64_t>(w & Magnitude);
  return (w & Sign) != 0 ? -m : m;
}
std::uint64_t Word(std::int64_t v) {
  const std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return (a & Magnitude) | (v < 0 ? Sign : 0);
}

struct TEnd {
  std::uint64_t Steps = 0;
  int Error = 0;
  std::uint64_t AC = 0;
};

// From 000:L to a HALT, a jump beyond memory, an error or limit steps.
TEnd Run(std::uint64_t* memory, std::uint64_t limit) {
  std::uint64_t ac = 0, mq = 0, steps = 0;
  unsigned pc = 0;
  bool right = false;
  while (steps < limit && pc < 1024) {
    const std::uint64_t word = memory[pc];
    const auto half = static_cast<unsigned>(right ? word : word >> 20) & 0xFFFFF;
    const unsigned op = half >> 12;
    const unsigned x = half & 0xFFF;
    ++steps;
    if (x >= 1024 && (op < 13 || op > 16)) return {steps, 4, ac};
    bool next = true;
    switch (op) {
      case 0: break;
      case 1: ac = memory[x]; break;
      case 2: ac = memory[x] ^ Sign; break;
      case 3: ac = memory[x] & Magnitude; break;
      case 4: ac = memory[x] | Sign; break;
      case 5: ac = Word(Value(ac) + Value(memory[x])); break;
      case 6: ac = Word(Value(ac) - Value(memory[x])); break;
      case 7: ac = Word(Value(ac) + static_cast<std::int64_t>(memory[x] & Magnitude)); break;
      case 8: ac = Word(Value(ac) - static_cast<std::int64_t>(memory[x] & Magnitude)); break;
      case 9: mq = memory[x]; break;
      case 10: ac = mq; break;
      case 11: {
        const TWide p = static_cast<TWide>(mq & Magnitude) * (memory[x] & Magnitude);
        const std::uint64_t sign = (mq ^ memory[x]) & Sign;
        ac = static_cast<std::uint64_t>(p >> 40) | sign;
        mq = static_cast<std::uint64_t>(p) & (Sign | Magnitude);
        break;
      }
      case 12: {
        const std::int64_t d = Value(memory[x]);
        if (d == 0) return {steps, 5, ac};
        const std::int64_t a = Value(ac);
        mq = Word(a / d);
        ac = Word(a % d);
        break;
      }
      case 13: pc = x; right = false; next = false; break;
      case 14: pc = x; right = true; next = false; break;
      case 15: if ((ac & Sign) == 0) { pc = x; right = false; next = false; } break;
      case 16: if ((ac & Sign) == 0) { pc = x; right = true; next = false; } break;
      case 18: memory[x] = (memory[x] & ~(std::uint64_t{0xFFF} << 20)) | ((ac & 0xFFF) << 20); break;
      case 19: memory[x] = (memory[x] & ~std::uint64_t{0xFFF}) | (ac & 0xFFF); break;
      case 20: ac = Word(2 * Value(ac)); break;
      case 21: ac = Word(Value(ac) / 2); break;
      case 33: memory[x] = ac; break;
      case 255: return {steps, 0, ac};
      default: return {steps, 3, ac};
    }
    if (next) {
      if (right) ++pc;
      right = !right;
    }
  }
  return {steps, 0, ac};
}

}  // namespace faithful

// The three programs of the comparison, each about 10 million steps to its
// HALT. A counting loop, 4 steps a round:
//   000 LOAD M($010) | SUB M($011)     001 STOR M($010) | JUMP+ M($000,0:19)
//   002 HALT
TIAS CountingLoop() {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x010, 6, 0x011);
  machine.Memory[1] = Instructions(33, 0x010, 15, 0x000);
  machine.Memory[2] = Instructions(255, 0, 0, 0);
  machine.Memory[0x010] = FromInt64(2'500'000 - 1);
  machine.Memory[0x011] = FromInt64(1);
  return machine;
}

// A walk over an array of 256 words, summed by an ADD whose address the
// program rewrites for each word (12 steps a word), 3,250 times over:
//   000 LOAD M($012) | STOR M($013)       ptr := base
//   001 LOAD M($014) | STOR M($015)       count := 255
//   002 LOAD M($013) | STOR M($003,28:39) the ADD's address := ptr
//   003 LOAD M($016) | ADD M($000)        sum := sum + M(ptr)
//   004 STOR M($016) | LOAD M($013)
//   005 ADD M($011)  | STOR M($013)       ptr := ptr + 1
//   006 LOAD M($015) | SUB M($011)
//   007 STOR M($015) | JUMP+ M($002,0:19)
//   008 LOAD M($017) | SUB M($011)
//   009 STOR M($017) | JUMP+ M($000,0:19)
//   00A HALT
TIAS SelfModifyingWalk() {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x012, 33, 0x013);
  machine.Memory[1] = Instructions(1, 0x014, 33, 0x015);
  machine.Memory[2] = Instructions(1, 0x013, 19, 0x003);
  machine.Memory[3] = Instructions(1, 0x016, 5, 0x000);
  machine.Memory[4] = Instructions(33, 0x016, 1, 0x013);
  machine.Memory[5] = Instructions(5, 0x011, 33, 0x013);
  machine.Memory[6] = Instructions(1, 0x015, 6, 0x011);
  machine.Memory[7] = Instructions(33, 0x015, 16, 0x002);
  machine.Memory[8] = Instructions(1, 0x017, 6, 0x011);
  machine.Memory[9] = Instructions(33, 0x017, 15, 0x000);
  machine.Memory[10] = Instructions(255, 0, 0, 0);
  machine.Memory[0x011] = FromInt64(1);
  machine.Memory[0x012] = FromInt64(0x100);
  machine.Memory[0x014] = FromInt64(255);
  machine.Memory[0x017] = FromInt64(3250 - 1);
  for (int i = 0; i < 256; ++i) machine.Memory[0x100 + i] = FromInt64((i * 7919) % 1000 - 500);
  return machine;
}

// Multiplications of large factors and divisions of their products, 9 steps
// a round:
//   000 LOAD MQ,M($010) | MUL M($011)   001 LOAD MQ | DIV M($012)
//   002 STOR M($013)    | LOAD M($014)  003 SUB M($015) | STOR M($014)
//   004 JUMP+ M($000,0:19) | HALT
TIAS MultiplyDivideLoop() {
  TIAS machine;
  machine.Memory[0] = Instructions(9, 0x010, 11, 0x011);
  machine.Memory[1] = Instructions(10, 0, 12, 0x012);
  machine.Memory[2] = Instructions(33, 0x013, 1, 0x014);
  machine.Memory[3] = Instructions(6, 0x015, 33, 0x014);
  machine.Memory[4] = Instructions(15, 0x000, 255, 0);
  machine.Memory[0x010] = FromInt64(-123'456'789'011);
  machine.Memory[0x011] = FromInt64(987'654'321'077);
  machine.Memory[0x012] = FromInt64(-65'537);
  machine.Memory[0x014] = FromInt64(1'100'000 - 1);
  machine.Memory[0x015] = FromInt64(1);
  return machine;
}

TIAS Program(int which) {
  return which == 0 ? CountingLoop() : which == 1 ? SelfModifyingWalk() : MultiplyDivideLoop();
}
constexpr const char* ProgramNames[] = {"counting loop", "self-modifying walk", "MUL/DIV loop"};

// The faithful interpreter on a copy of the program's memory in its words.
faithful::TEnd RunFaithful(const TIAS& loaded) {
  std::uint64_t memory[MemorySize];
  for (std::size_t i = 0; i < MemorySize; ++i) {
    const auto& b = loaded.Memory[i].Bytes;
    memory[i] = (std::uint64_t{b[0]} << 32) | (std::uint64_t{b[1]} << 24) |
                (std::uint64_t{b[2]} << 16) | (std::uint64_t{b[3]} << 8) | b[4];
  }
  benchmark::DoNotOptimize(memory);
  const faithful::TEnd end = faithful::Run(memory, ~std::uint64_t{0});
  benchmark::DoNotOptimize(memory);
  return end;
}

void BM_FaithfulInterpreter(benchmark::State& state) {
  const TIAS loaded = Program(static_cast<int>(state.range(0)));
  faithful::TEnd end;
  for (auto _ : state) end = RunFaithful(loaded);
  TIAS machine = loaded;
  const TRunEnd expected = RunWithoutHistory(machine, ~std::uint64_t{0}, false);
  if (end.Error != 0 || end.Steps != expected.Steps || end.AC != WordBits(machine.AC))
    state.SkipWithError("the faithful interpreter ran otherwise than the machine");
  state.SetLabel(ProgramNames[state.range(0)]);
}
BENCHMARK(BM_FaithfulInterpreter)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The machine's run loop on the same programs, without history, unwatched
// and watched for repeats as kestrin-run watches.
void RunLoop(benchmark::State& state, bool watch) {
  const TIAS loaded = Program(static_cast<int>(state.range(0)));
  TRunEnd end;
  for (auto _ : state) {
    TIAS machine = loaded;
    end = RunWithoutHistory(machine, ~std::uint64_t{0} >> 1, watch);
    benchmark::DoNotOptimize(machine);
  }
  if (end.Error != NoError || end.Repeat) state.SkipWithError("the program did not halt");
  state.SetLabel(ProgramNames[state.range(0)]);
}
void BM_RunLoop(benchmark::State& state) { RunLoop(state, false); }
void BM_RunLoopWatched(benchmark::State& state) { RunLoop(state, true); }
BENCHMARK(BM_RunLoop)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunLoopWatched)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// At the window's step limit: a count that halts after exactly ProvenLimit
// steps, and the same count from a start that cannot run out, stopped at
// the limit and then proven not to repeat within it.
//   000 LOAD M($010) | SUB M($012)  (once)
//   001 LOAD M($010) | SUB M($011)     002 STOR M($010) | JUMP+ M($001,0:19)
//   003 HALT
TIAS LimitCount(std::int64_t rounds) {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x010, 6, 0x012);
  machine.Memory[1] = Instructions(1, 0x010, 6, 0x011);
  machine.Memory[2] = Instructions(33, 0x010, 15, 0x001);
  machine.Memory[3] = Instructions(255, 0, 0, 0);
  machine.Memory[0x010] = FromInt64(rounds - 1);
  machine.Memory[0x011] = FromInt64(1);
  return machine;
}
constexpr std::int64_t LimitRounds = (ProvenLimit - 3) / 4;  // 2 + 4 * rounds + 1 steps

void AtTheLimit(benchmark::State& state, std::int64_t rounds) {
  const TIAS loaded = LimitCount(rounds);
  TRunEnd end;
  for (auto _ : state) {
    TIAS machine = loaded;
    end = RunWithoutHistory(machine, ProvenLimit, true);
    benchmark::DoNotOptimize(machine);
  }
  if (end.Steps != ProvenLimit || end.Repeat || end.Error != NoError)
    state.SkipWithError("the run did not take the limit's steps");
}
void BM_HaltingAtTheProvenLimit(benchmark::State& state) { AtTheLimit(state, LimitRounds); }
void BM_StoppedAtTheProvenLimit(benchmark::State& state) {
  AtTheLimit(state, std::int64_t{1} << 36);
}
BENCHMARK(BM_HaltingAtTheProvenLimit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StoppedAtTheProvenLimit)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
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
        nanoseconds_[run.run_name.function_name +
                     (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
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
    const double reference = figure("BM_PreDecodedReferenceLoop");
    if (watched > 0 && limit > 0)
      std::printf("A run to the step limit against a halting run of the same length: %.1f ms / "
                  "%.1f ms = %.2f (target <= 1.1)\n",
                  limit / 1e6, watched / 1e6, limit / watched);
    if (reference > 0 && plain > 0)
      std::printf("Reference loop of the same instructions, decoded beforehand: %.0f million steps a second; the "
                  "machine without history runs at %.0f %% of its speed\n",
                  perSecond(reference), 100 * reference / plain);
    for (int program = 0; program < 3; ++program) {
      const std::string arg = "/" + std::to_string(program);
      const double loop = figure("BM_RunLoop" + arg);
      const double loopWatched = figure("BM_RunLoopWatched" + arg);
      const double faithfulRun = figure("BM_FaithfulInterpreter" + arg);
      if (loop > 0 && faithfulRun > 0)
        std::printf("Run loop against a faithful interpreter, %s: %.1f ms / %.1f ms = %.2f "
                    "(target <= 1.3); watched for repeats %.2f\n",
                    ProgramNames[program], loop / 1e6, faithfulRun / 1e6, loop / faithfulRun,
                    loopWatched / faithfulRun);
    }
    const double halting = figure("BM_HaltingAtTheProvenLimit");
    const double stopped = figure("BM_StoppedAtTheProvenLimit");
    if (halting > 0 && stopped > 0)
      std::printf("A run stopped at the limit of %u steps, its verdict exact, against a halting "
                  "run of the same length: %.1f us / %.1f us = %.2f (target <= 1.3)\n",
                  static_cast<unsigned>(ProvenLimit), stopped / 1e3, halting / 1e3,
                  stopped / halting);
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
