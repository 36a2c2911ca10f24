#include "machine/loop_finder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/cell_text.h"
#include "machine/instructions.h"
#include "test_machine.h"

namespace kestrin {
namespace {

using test::Instructions;
using test::SameState;

constexpr std::uint8_t Load = Code(Opcode::Load);
constexpr std::uint8_t Add = Code(Opcode::Add);
constexpr std::uint8_t Sub = Code(Opcode::Subtract);
constexpr std::uint8_t Stor = Code(Opcode::Store);
constexpr std::uint8_t StorLeft = Code(Opcode::StoreLeftAddress);
constexpr std::uint8_t Jump = Code(Opcode::JumpLeft);
constexpr std::uint8_t JumpRight = Code(Opcode::JumpRight);
constexpr std::uint8_t JumpPlus = Code(Opcode::JumpPlusLeft);
constexpr std::uint8_t Lsh = Code(Opcode::ShiftLeft);
constexpr std::uint8_t Rsh = Code(Opcode::ShiftRight);
constexpr std::uint8_t Halt = Code(Opcode::Halt);

struct TExpected {
  std::uint64_t FirstStep, Period;
  const char* Lowest;
  const char* Highest;
};

struct TLoopCase {
  const char* Name;
  std::vector<std::pair<std::uint16_t, TWord>> Words;
  std::int64_t AC;
  std::uint64_t Limit;
  std::optional<TExpected> Repeat;
  std::uint64_t Steps;  // that the run takes
};
void PrintTo(const TLoopCase& c, std::ostream* os) { *os << c.Name; }

// The count down from 50,000 of a textbook exercise, 4 steps a round, then
// the half 002:L: a jump to itself, or a HALT.
std::vector<std::pair<std::uint16_t, TWord>> CountDown(TWord end) {
  return {{0, Instructions(Load, 4, Sub, 5)},
          {1, Instructions(Stor, 4, JumpPlus, 0)},
          {2, end},
          {4, FromInt64(50000)},
          {5, FromInt64(1)}};
}

// A counter that goes back to 0 every 1000 rounds: 6 steps a round, 8 in the
// round that resets it, so the state repeats after 6 * 999 + 8 = 6002 steps.
const std::vector<std::pair<std::uint16_t, TWord>> Wrapping{
    {0, Instructions(Load, 6, Add, 7)},
    {1, Instructions(Stor, 6, Sub, 8)},
    {2, Instructions(JumpPlus, 3, Jump, 0)},
    {3, Instructions(Load, 9, Stor, 6)},
    {4, Instructions(Jump, 0)},
    {7, FromInt64(1)},
    {8, FromInt64(1000)}};

TIAS MachineOf(const TLoopCase& c) {
  TIAS machine;
  for (const auto& [address, word] : c.Words) machine.Memory[address] = word;
  machine.AC = FromInt64(c.AC);
  return machine;
}

// The state after n steps, by the plain fetch, decode and execute.
TIAS After(const TIAS& start, std::uint64_t n) {
  TIAS machine = start;
  ErrorCode error = NoError;
  for (std::uint64_t i = 0; i < n && machine.PC < MemorySize; ++i) Execute(machine, error, nullptr);
  return machine;
}

class LoopFinder : public testing::TestWithParam<TLoopCase> {};

TEST_P(LoopFinder, FindsTheFirstRepeatedStepAndThePeriod) {
  const TLoopCase& c = GetParam();
  const TIAS start = MachineOf(c);
  TIAS machine = start;
  const TRunEnd end = RunWithoutHistory(machine, c.Limit, true);
  EXPECT_EQ(end.Error, NoError);
  EXPECT_EQ(end.Steps, c.Steps);
  EXPECT_EQ(machine.History.Count, 0);
  // The machine is left as plain stepping leaves it after those steps.
  EXPECT_TRUE(SameState(machine, After(start, c.Steps)));
  EXPECT_EQ(FindRepeat(start, c.Limit).has_value(), c.Repeat.has_value());
  ASSERT_EQ(end.Repeat.has_value(), c.Repeat.has_value());
  if (!c.Repeat) return;

  const TRepeat& r = *end.Repeat;
  EXPECT_EQ(r.FirstStep, c.Repeat->FirstStep);
  EXPECT_EQ(r.Period, c.Repeat->Period);
  EXPECT_EQ(CellText(r.LowestPC, r.LowestRight), c.Repeat->Lowest);
  EXPECT_EQ(CellText(r.HighestPC, r.HighestRight), c.Repeat->Highest);
  // What the finding claims, checked by stepping alone: S(m) == S(m + p),
  // and not one step earlier.
  const std::uint64_t m = r.FirstStep - 1;
  EXPECT_TRUE(SameState(After(start, m), After(start, m + r.Period)));
  if (m > 0) {
    EXPECT_FALSE(SameState(After(start, m - 1), After(start, m - 1 + r.Period)));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, LoopFinder,
    testing::Values(
        TLoopCase{"jump_to_itself_is_found_at_once", {{0, Instructions(Jump, 0)}}, 0, 65535,
                  TExpected{1, 1, "000:L", "000:L"}, 1},
        // 000 LOAD M($005) | ADD M($005), 001 STOR M($006) | LSH,
        // 002 RSH | LOAD M($006), 003 LOAD M($006) | JUMP M($003,0:19).
        TLoopCase{"period_2_from_step_7",
                  {{0, Instructions(Load, 5, Add, 5)},
                   {1, Instructions(Stor, 6, Lsh, 0)},
                   {2, Instructions(Rsh, 0, Load, 6)},
                   {3, Instructions(Load, 6, Jump, 3)},
                   {5, FromInt64(3)}},
                  0, 65535, TExpected{7, 2, "003:L", "003:R"}, 8},
        // LSH | JUMP back: AC doubles every round until its one bit has
        // left the 39 of the magnitude, after the 39th LSH, step 77.
        TLoopCase{"changing_register_repeats_once_it_is_zero",
                  {{0, Instructions(Lsh, 0, Jump, 0)}}, 1, 65535,
                  TExpected{78, 2, "000:L", "000:R"}, 79},
        TLoopCase{"count_to_50000_then_jump_to_itself", CountDown(Instructions(Jump, 2)), 0,
                  1000000, TExpected{200005, 1, "002:L", "002:L"}, 200005},
        TLoopCase{"count_to_50000_beyond_the_limit", CountDown(Instructions(Jump, 2)), 0, 65535,
                  std::nullopt, 65535},
        TLoopCase{"slow_program_that_finishes", CountDown(Instructions(Halt, 0)), 0, 1000000,
                  std::nullopt, 200005},
        // 000 LOAD M($005) | STOR M($000,8:19), 001 JUMP M($000,0:19) with
        // M($005) = 6 and M($006) = 5: the LOAD's own address alternates,
        // so its word changes every round and comes back every other one.
        TLoopCase{"self_modifying_loop_repeats_when_its_words_do",
                  {{0, Instructions(Load, 5, StorLeft, 0)},
                   {1, Instructions(Jump, 0)},
                   {5, FromInt64(6)},
                   {6, FromInt64(5)}},
                  0, 65535, TExpected{2, 6, "000:L", "001:L"}, 7},
        // 000 LOAD M($002) | ADD M($003), 001 STOR M($002) | JUMP
        // M($000,20:39): a count that never comes back within the limit.
        TLoopCase{"growing_count_is_not_endless",
                  {{0, Instructions(Load, 2, Add, 3)},
                   {1, Instructions(Stor, 2, JumpRight, 0)},
                   {3, FromInt64(1)}},
                  0, 65535, std::nullopt, 65535},
        TLoopCase{"long_period", Wrapping, 0, 65535, TExpected{1, 6002, "000:L", "004:L"}, 6002},
        // A count of 9001 rounds, then LSH | JUMP back with AC 0: a round of
        // 2 steps from step 36007, beyond the watch's last checkpoint
        // within the limit, so found by the check that follows it.
        TLoopCase{"short_round_after_a_long_count",
                  {{0, Instructions(Load, 4, Sub, 5)},
                   {1, Instructions(Stor, 4, JumpPlus, 0)},
                   {2, Instructions(Load, 6, Jump, 3)},
                   {3, Instructions(Lsh, 0, Jump, 3)},
                   {4, FromInt64(9000)},
                   {5, FromInt64(1)}},
                  0, 65535, TExpected{36007, 2, "003:L", "003:R"}, 36008},
        TLoopCase{"short_round_after_a_long_count_beyond_the_limit",
                  {{0, Instructions(Load, 4, Sub, 5)},
                   {1, Instructions(Stor, 4, JumpPlus, 0)},
                   {2, Instructions(Load, 6, Jump, 3)},
                   {3, Instructions(Lsh, 0, Jump, 3)},
                   {4, FromInt64(9000)},
                   {5, FromInt64(1)}},
                  0, 36007, std::nullopt, 36007},
        // Within the limit only when the whole round is: noticed after it
        // by the check that follows the limit.
        TLoopCase{"long_period_just_within_the_limit", Wrapping, 0, 6002,
                  TExpected{1, 6002, "000:L", "004:L"}, 6002},
        TLoopCase{"long_period_one_step_beyond_the_limit", Wrapping, 0, 6001, std::nullopt,
                  6001}),
    [](const testing::TestParamInfo<TLoopCase>& info) { return std::string(info.param.Name); });

// Beyond the window's limit a run is not replayed after its limit: a repeat
// is named when the watch notices it within the limit, by step 2p + p here,
// and a run whose repeat lies within the limit but is noticed only after it
// stops at its limit. Up to 65535 steps the verdict stays exact.
TEST(LoopFinder, BeyondTheWindowsLimitTheWatchAloneDecides) {
  std::vector<std::pair<std::uint16_t, TWord>> words = Wrapping;
  words.back().second = FromInt64(10000);  // a period of 6 * 9999 + 8 = 60002
  const TIAS start = MachineOf({"", words, 0, 0, std::nullopt, 0});
  for (const auto& [limit, found] : {std::pair<std::uint64_t, bool>{65535, true}, {100000, false},
                                     {200000, true}}) {
    SCOPED_TRACE(limit);
    TIAS machine = start;
    const TRunEnd end = RunWithoutHistory(machine, limit, true);
    ASSERT_EQ(end.Repeat.has_value(), found);
    if (found) {
      EXPECT_EQ(end.Repeat->FirstStep, 1U);
      EXPECT_EQ(end.Repeat->Period, 60002U);
      EXPECT_EQ(end.Steps, 60002U);
    } else {
      EXPECT_EQ(end.Steps, limit);
      EXPECT_TRUE(SameState(machine, After(start, limit)));
    }
  }
}

TEST(LoopFinder, FindRepeatReplaysACopyAndIgnoresTheHistory) {
  TIAS machine;
  machine.Memory[0] = Instructions(Lsh, 0, Jump, 0);
  machine.AC = FromInt64(1);
  ErrorCode error = NoError;
  for (int i = 0; i < 5; ++i) Step(machine, error);
  const TIAS before = machine;
  // From 000:R with AC 8: the 36th LSH from here, step 72, leaves AC zero;
  // counted with the 5 steps before, the same step 78 as from the start.
  const std::optional<TRepeat> repeat = FindRepeat(machine, 65535);
  EXPECT_TRUE(SameState(machine, before));
  ASSERT_TRUE(repeat.has_value());
  EXPECT_EQ(repeat->FirstStep, 73U);
  EXPECT_EQ(repeat->Period, 2U);
  EXPECT_EQ(RepeatText(*repeat, machine.History.Count),
            "from step 78 the program repeats every 2 steps, cells 000:L\u2013000:R");
}

TEST(LoopFinder, RepeatText) {
  EXPECT_EQ(RepeatText({7, 2, 3, false, 3, true}),
            "from step 7 the program repeats every 2 steps, cells 003:L\u2013003:R");
  EXPECT_EQ(RepeatText({1, 1, 0, false, 0, false}),
            "from step 1 the program repeats every step, cell 000:L");
  EXPECT_EQ(RepeatText({200005, 6002, 0, false, 0x3FF, true}, 10),
            "from step 200015 the program repeats every 6002 steps, cells 000:L\u20133FF:R");
}

// An observer may run the machine itself, a run that proves its verdict at
// the limit among them, without spoiling the run it observes: here one of
// 65535 steps in the middle of a round of 60002 that only the check at the
// limit finds.
TEST(LoopFinder, AnObserversOwnRunLeavesTheObservedRunsVerdict) {
  struct TNested : TStepObserver {
    void Stepped(const TIAS&, const THistoryItem&, ErrorCode) override {
      if (++Steps != 6000) return;
      TIAS growing;  // a count that never comes back
      growing.Memory[0] = Instructions(Load, 2, Add, 3);
      growing.Memory[1] = Instructions(Stor, 2, JumpRight, 0);
      growing.Memory[3] = FromInt64(1);
      Found = FindRepeat(growing, 65535).has_value();
    }
    int Steps = 0;
    bool Found = true;
  };
  std::vector<std::pair<std::uint16_t, TWord>> words = Wrapping;
  words.back().second = FromInt64(10000);  // a period of 6 * 9999 + 8 = 60002
  TIAS machine = MachineOf({"", words, 0, 0, std::nullopt, 0});
  TNested nested;
  const TRunEnd end = RunWithoutHistory(machine, 65535, true, &nested);
  EXPECT_FALSE(nested.Found);
  ASSERT_TRUE(end.Repeat.has_value());
  EXPECT_EQ(end.Repeat->FirstStep, 1U);
  EXPECT_EQ(end.Repeat->Period, 60002U);
}

// Every step is shown to the observer, the failed one too, with what it
// executed and overwrote; the run ends where plain stepping ends.
TEST(LoopFinder, ObserverSeesEveryStep) {
  struct TSeen : TStepObserver {
    void Stepped(const TIAS& machine, const THistoryItem& record, ErrorCode error) override {
      std::uint8_t opcode = 0;
      std::uint16_t address = 0;
      ExecutedHalf(machine, record, opcode, address);
      Steps.push_back(WrittenForm(opcode, address) + " " + CellText(record.PC, record.RightHalf) +
                      (record.CellIndex < MemorySize ? " wrote " + ToHexText(record.Cell) : "") +
                      (error != NoError ? " failed" : ""));
    }
    std::vector<std::string> Steps;
  };
  for (bool watch : {false, true}) {
    SCOPED_TRACE(watch);
    TIAS machine;
    // 000 LOAD M($002) | STOR M($000), 001 JUMP M($000,0:19): the STOR
    // overwrites its own word, whose new left half then fails.
    machine.Memory[0] = Instructions(Load, 2, Stor, 0);
    machine.Memory[1] = Instructions(Jump, 0);
    machine.Memory[2] = Instructions(Code(Opcode::Divide), 3, Halt, 0);
    TSeen seen;
    const TRunEnd end = RunWithoutHistory(machine, 100, watch, &seen);
    EXPECT_EQ(end.Steps, 4U);
    EXPECT_EQ(end.Error, DivisionByZero);
    EXPECT_EQ(seen.Steps, (std::vector<std::string>{
                              "LOAD M($002) 000:L", "STOR M($000) 000:R wrote 01 00 22 10 00",
                              "JUMP M($000,0:19) 001:L", "DIV M($003) 000:L failed"}));
  }
}

}  // namespace
}  // namespace kestrin
