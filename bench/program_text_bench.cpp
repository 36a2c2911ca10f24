// Checking and loading program texts of growing length; both should grow
// linearly with the number of lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "program_text/address_warnings.h"
#include "program_text/checker.h"
#include "program_text/loader.h"

namespace {

// A text in the mix a user writes: instructions of every shape, data words,
// comments, and now and then a faulty line so the report has entries.
std::vector<std::string> MixedText(std::size_t count) {
  static const char* const kinds[] = {
      "LOAD M($01A)",      "  add |m( $1 2 3 )|", "JUMP+ M($010,20:39)", "STOR M($3FF,8:19)",
      "LOAD MQ,M($002)",   "LSH",                 "; a comment line",    "$00 00 00 00 2A",
      "HALT",              "div m($0ff)",         "LOAD M($0G1)",        "$0123456789",
  };
  std::vector<std::string> lines;
  lines.reserve(count);
  for (std::size_t i = 0; i < count; ++i) lines.emplace_back(kinds[i % std::size(kinds)]);
  return lines;
}

void BM_CheckProgram(benchmark::State& state) {
  const auto lines = MixedText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(kestrin::CheckProgram(lines));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CheckProgram)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Instruction lines only, every one with an address field: 2048 of them fill
// the whole memory.
void BM_LoadProgram(benchmark::State& state) {
  static const char* const kinds[] = {"LOAD M($00A)", "ADD M($123)", "JUMP M($010,0:19)",
                                      "STOR M($3FF)"};
  std::vector<std::string> lines;
  for (std::int64_t i = 0; i < state.range(0); ++i) lines.emplace_back(kinds[i % 4]);
  auto machine = std::make_unique<kestrin::TIAS>();
  for (auto _ : state) {
    kestrin::LoadProgram(*machine, lines);
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LoadProgram)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

}  // namespace

namespace {

// The address warnings of a text that fills memory: 1024 instruction lines
// of every address role, then 512 data words, the editor's text at its
// largest, since the editor asks for them on every edit.
void BM_FindAddressWarnings(benchmark::State& state) {
  static const char* const kinds[] = {"LOAD M($300)", "ADD M($3FF)", "JUMP+ M($010,0:19)",
                                      "STOR M($301)", "STOR M($001,8:19)", "SUB M($123)"};
  std::vector<std::string> lines;
  for (int i = 0; i < 1024; ++i) lines.emplace_back(kinds[i % 6]);
  for (int i = 0; i < 512; ++i) lines.emplace_back("$00 00 00 00 2A");
  for (auto _ : state) benchmark::DoNotOptimize(kestrin::FindAddressWarnings(lines));
}
BENCHMARK(BM_FindAddressWarnings)->Unit(benchmark::kMicrosecond);

}  // namespace
