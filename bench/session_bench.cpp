// Costs of the session's commands as a front-end calls them, each with its
// reply and pictures: the native figures beside which the page's own
// (bench/web_bench.cjs, the same commands on the same texts in Chromium)
// are read. Load of 1024 data words, the text split into its lines first;
// Step in that full memory; Run of an endless loop to the step limit.
// Target for the page: Load and Step within 3 times these.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "program_text/text_file.h"
#include "session/session.h"

namespace {

using namespace kestrin;

// The page bench's text: all 1024 words, each with a value of its own.
std::string FullMemory(std::uint32_t seed) {
  std::string text;
  for (std::uint32_t i = 0; i < 1024; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "$%010X\n", static_cast<unsigned>(i * 2654435761u + seed));
    text += line;
  }
  return text;
}

// As the page's binding splits a text.
std::vector<std::string> Lines(std::string_view text) { return SplitLines(text); }

// A load of one text after the other: every word changes.
void BM_SessionLoadFullMemory(benchmark::State& state) {
  const std::string texts[] = {FullMemory(0), FullMemory(1)};
  TSession session;
  std::size_t i = 0;
  for (auto _ : state) {
    TReply reply = session.Load(Lines(texts[i++ % 2]));
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_SessionLoadFullMemory)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A step of a jump to itself in a full memory, and its reply.
void BM_SessionStepFullMemory(benchmark::State& state) {
  std::string text = FullMemory(0);
  text.replace(0, text.find('\n'), "JUMP M($000,0:19)");
  const std::vector<std::string> lines = Lines(text);
  TSession session;
  session.Load(lines);
  for (auto _ : state) {
    if (session.Steps() + 1 >= MaxHistory) {
      state.PauseTiming();
      session.Reload(lines);
      state.ResumeTiming();
    }
    TReply reply = session.Step(lines);
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_SessionStepFullMemory)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Run of an endless loop until the history is full, and its reply.
void BM_SessionRunEndless(benchmark::State& state) {
  const std::vector<std::string> lines{"JUMP M($000,0:19)"};
  TSession session;
  for (auto _ : state) {
    state.PauseTiming();
    session.Reload(lines);
    state.ResumeTiming();
    TReply reply = session.Run(lines);
    benchmark::DoNotOptimize(reply);
  }
}
BENCHMARK(BM_SessionRunEndless)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
