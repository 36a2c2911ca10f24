// What each instruction reads and writes, checked against its execution,
// and the history index checked against the machine stepped anew: every
// step's values before and after, what it read and who wrote that, after
// any mix of steps and undos.
#include "machine/history_index.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/instructions.h"
#include "test_machine.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::Instructions;
using test::RandomWords;

constexpr std::uint16_t X = 5;

TWord& Place(TIAS& machine, TPlace target) {
  return target == PlaceAC ? machine.AC : target == PlaceMQ ? machine.MQ : machine.Memory[target];
}
TWord Value(const TIAS& machine, TPlace target) {
  return target == PlaceAC ? machine.AC : target == PlaceMQ ? machine.MQ : machine.Memory[target];
}

bool Reads(const TEffects& e, TPlace target) {
  return target == PlaceAC ? e.ReadsAC : target == PlaceMQ ? e.ReadsMQ : e.ReadsWord;
}
bool Writes(const TEffects& e, TPlace target) {
  return target == PlaceAC ? e.WritesAC : target == PlaceMQ ? e.WritesMQ : e.WritesWord;
}

// The instruction at 000:L with address X, AC, MQ and M(X) drawn at random
// (a divisor never zero).
TIAS MachineFor(Opcode opcode, RandomWords& random) {
  TIAS machine;
  machine.Memory[0] = Instructions(Code(opcode), X);
  machine.AC = random.Next();
  machine.MQ = random.Next();
  do machine.Memory[X] = random.Next();
  while (ToInt64(machine.Memory[X]) == 0);
  return machine;
}

TEST(Effects, AgreeWithTheRoleOfTheAddress) {
  for (const TInstruction& instruction : InstructionTable) {
    SCOPED_TRACE(instruction.Written);
    const TEffects e = EffectsOf(instruction.Op);
    EXPECT_EQ(EffectsOfCode(Code(instruction.Op)), e);
    switch (instruction.Role) {
      case TAddressRole::Operand:
        EXPECT_TRUE(e.ReadsWord && !e.WritesWord);
        break;
      case TAddressRole::Changed:
        EXPECT_TRUE(e.WritesWord);
        break;
      case TAddressRole::None:
      case TAddressRole::JumpTarget:
        EXPECT_FALSE(e.ReadsWord || e.WritesWord);
        break;
    }
  }
  EXPECT_EQ(EffectsOfCode(17), TEffects{});  // no instruction
  EXPECT_EQ(EffectsOfCode(0), TEffects{});
}

// Execution leaves every place the table does not name as written, records
// a word exactly when the table names M(X), and gives the same results
// whatever a place the table does not name as read holds; each place it
// names as read changes the result for some values.
TEST(Effects, AreWhatExecutionReadsAndWrites) {
  const TPlace places[] = {PlaceAC, PlaceMQ, X};
  for (const TInstruction& instruction : InstructionTable) {
    SCOPED_TRACE(instruction.Written);
    const TEffects e = EffectsOf(instruction.Op);
    RandomWords random(Code(instruction.Op));
    std::map<TPlace, bool> mattered;
    for (int trial = 0; trial < 40; ++trial) {
      const TIAS before = MachineFor(instruction.Op, random);
      TIAS after = before;
      ErrorCode error = NoError;
      Step(after, error);
      ASSERT_EQ(error, NoError);
      EXPECT_EQ(after.History.Items.back().CellIndex < MemorySize, e.WritesWord);
      for (const TPlace p : places)
        if (!Writes(e, p)) {
          EXPECT_EQ(Value(after, p), Value(before, p)) << p;
        }
      for (const TPlace p : places) {
        TIAS changed = before;
        do Place(changed, p) = random.Next();
        while (p == X && ToInt64(Place(changed, p)) == 0);
        Step(changed, error);
        ASSERT_EQ(error, NoError);
        bool same = changed.PC == after.PC && changed.RightHalf == after.RightHalf;
        for (const TPlace q : places)
          if (Writes(e, q)) same = same && Place(changed, q) == Place(after, q);
        if (!Reads(e, p)) {
          EXPECT_TRUE(same) << "the result depends on unread place " << p;
        }
        if (!same) mattered[p] = true;
      }
    }
    for (const TPlace p : places)
      if (Reads(e, p)) {
        EXPECT_TRUE(mattered[p]) << "read place " << p << " never mattered";
      }
  }
}

// A program that rewrites itself at random: 16 words of instructions, then
// 16 of data. Jumps stay among the instructions, the address-field stores
// rewrite them, and a whole-word store hits one now and then; the last
// word jumps back to the first, and a division may meet a zero.
TIAS RandomProgram(std::uint32_t seed) {
  RandomWords random(seed);
  TIAS machine;
  const auto half = [&](TWord& word, bool right) {
    const TInstruction& i = InstructionTable[random.Below(InstructionTable.size())];
    const Opcode op = i.Op == Opcode::Halt ? Opcode::Store : i.Op;
    std::uint64_t x = 16 + random.Below(16);
    if (i.Role == TAddressRole::JumpTarget || op == Opcode::StoreLeftAddress ||
        op == Opcode::StoreRightAddress || (op == Opcode::Store && random.Below(8) == 0))
      x = random.Below(16);
    WriteHalf(word, right, Code(op), static_cast<std::uint16_t>(x));
  };
  for (std::uint16_t w = 0; w < 16; ++w) {
    half(machine.Memory[w], false);
    half(machine.Memory[w], true);
  }
  WriteHalf(machine.Memory[15], true, Code(Opcode::JumpLeft), 0);
  for (std::uint16_t w = 16; w < 32; ++w) machine.Memory[w] = random.Next();
  return machine;
}

// What the index must say of each step, worked out by stepping the machine
// again from the load and looking: the values before and after, and the
// last earlier step whose instruction the table says wrote each place.
struct TObserved {
  std::vector<TStepDetail> Steps;
  std::map<TPlace, std::uint32_t> LastWriter;
  std::map<TPlace, std::uint32_t> Writes;
};

TObserved Observe(const TIAS& loaded, std::uint32_t steps) {
  TObserved seen;
  TIAS m = loaded;
  for (std::uint32_t s = 1; s <= steps; ++s) {
    TStepDetail d;
    d.Step = s;
    d.PC = m.PC;
    d.RightHalf = m.RightHalf;
    DecodeHalf(m.Memory[m.PC], m.RightHalf, d.Opcode, d.Address);
    const TIAS before = m;
    ErrorCode error = NoError;
    Step(m, error);
    d.Failed = error != NoError;
    const TEffects e = d.Failed ? TEffects{} : EffectsOfCode(d.Opcode);
    const auto writer = [&](TPlace t) { return seen.LastWriter.count(t) ? seen.LastWriter[t] : 0u; };
    std::vector<TPlace> places{PlaceAC, PlaceMQ};
    if (d.Address < MemorySize) places.push_back(d.Address);
    for (const TPlace t : places)
      if (Reads(e, t)) d.Read.push_back({t, Value(before, t), writer(t)});
    for (const TPlace t : places)
      if (Writes(e, t)) {
        d.Wrote.push_back({t, Value(before, t), Value(m, t)});
        seen.LastWriter[t] = s;
        ++seen.Writes[t];
      }
    seen.Steps.push_back(d);
  }
  return seen;
}

::testing::AssertionResult IndexMatches(const THistoryIndex& index, const TIAS& machine,
                                        const TObserved& seen) {
  if (index.Steps() != machine.History.Count)
    return ::testing::AssertionFailure() << index.Steps() << " steps indexed";
  for (std::uint32_t s = 1; s <= index.Steps(); ++s) {
    const TStepDetail got = index.Detail(s, machine);
    const TStepDetail& want = seen.Steps[s - 1];
    auto fail = [&] { return ::testing::AssertionFailure() << "step " << s << ": "; };
    if (got.PC != want.PC || got.RightHalf != want.RightHalf || got.Opcode != want.Opcode ||
        got.Address != want.Address || got.Failed != want.Failed)
      return fail() << "half " << WrittenForm(got.Opcode, got.Address) << " instead of "
                    << WrittenForm(want.Opcode, want.Address);
    if (got.Read.size() != want.Read.size() || got.Wrote.size() != want.Wrote.size())
      return fail() << "other places read or written";
    for (std::size_t i = 0; i < got.Read.size(); ++i)
      if (got.Read[i].Target != want.Read[i].Target || got.Read[i].Value != want.Read[i].Value ||
          got.Read[i].Writer != want.Read[i].Writer)
        return fail() << "read of " << PlaceName(want.Read[i].Target) << ": writer "
                      << got.Read[i].Writer << " instead of " << want.Read[i].Writer;
    for (std::size_t i = 0; i < got.Wrote.size(); ++i)
      if (got.Wrote[i].Target != want.Wrote[i].Target || got.Wrote[i].Before != want.Wrote[i].Before ||
          got.Wrote[i].After != want.Wrote[i].After)
        return fail() << "write of " << PlaceName(want.Wrote[i].Target);
  }
  std::map<TPlace, std::uint32_t> last, writes;
  for (std::uint32_t s = 1; s <= index.Steps(); ++s)
    for (const TValueChange& c : seen.Steps[s - 1].Wrote) {
      last[c.Target] = s;
      ++writes[c.Target];
    }
  for (TPlace t = 0; t < PlaceCount; ++t)
    if (index.LastWriter(t) != (last.count(t) ? last[t] : 0u) ||
        index.Writes(t) != (writes.count(t) ? writes[t] : 0u))
      return ::testing::AssertionFailure() << PlaceName(t) << ": last writer " << index.LastWriter(t)
                                           << ", " << index.Writes(t) << " writes";
  return ::testing::AssertionSuccess();
}

TEST(HistoryIndex, TellsEveryStepOfSelfModifyingRunsAsSteppingAgainShows) {
  int failedRuns = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const TIAS loaded = RandomProgram(seed);
    TIAS machine = loaded;
    ErrorCode error = NoError;
    for (int s = 0; s < 300 && error == NoError && CanStep(machine); ++s) Step(machine, error);
    // A failed step may be taken again, and fails again.
    if (error != NoError) {
      ++failedRuns;
      for (int s = 0; s < 2; ++s) Step(machine, error);
    }
    const TObserved seen = Observe(loaded, machine.History.Count);
    THistoryIndex index;
    index.Update(machine);
    ASSERT_TRUE(IndexMatches(index, machine, seen));
  }
  EXPECT_GT(failedRuns, 0) << "no run ended in a failed step";
}

// Kept up to date through undos and new steps, the index says what one
// built afresh says; a cleared one forgets the old run.
TEST(HistoryIndex, CatchesUpWithUndoAndStepAsIfBuiltAfresh) {
  RandomWords dice(7);
  for (std::uint32_t seed = 100; seed < 110; ++seed) {
    SCOPED_TRACE(seed);
    const TIAS loaded = RandomProgram(seed);
    TIAS machine = loaded;
    THistoryIndex index;
    ErrorCode error = NoError;
    for (int round = 0; round < 30; ++round) {
      if (dice.Below(3) == 0) {
        for (auto n = dice.Below(40); n > 0; --n) Undo(machine);
        error = NoError;
      } else {
        for (auto n = dice.Below(60); n > 0 && error == NoError && CanStep(machine); --n)
          Step(machine, error);
      }
      if (dice.Below(2) == 0) index.Update(machine);
    }
    index.Update(machine);
    ASSERT_TRUE(IndexMatches(index, machine, Observe(loaded, machine.History.Count)));

    const std::uint64_t generation = index.Generation();
    index.Update(machine);
    EXPECT_EQ(index.Generation(), generation) << "an index in step did change";
    machine = RandomProgram(seed + 1000);
    index.Clear();
    for (int s = 0; s < 50 && error == NoError; ++s) Step(machine, error);
    index.Update(machine);
    EXPECT_NE(index.Generation(), generation);
    ASSERT_TRUE(IndexMatches(index, machine, Observe(RandomProgram(seed + 1000), machine.History.Count)));
  }
}

// The chain: newest first, each step once, every step a writer of what a
// later link read, and nothing left out.
TEST(ChainWalk, GivesEachWriterBackToTheLoadOnceNewestFirst) {
  for (std::uint32_t seed = 200; seed < 220; ++seed) {
    SCOPED_TRACE(seed);
    TIAS machine = RandomProgram(seed);
    ErrorCode error = NoError;
    for (int s = 0; s < 400 && error == NoError && CanStep(machine); ++s) Step(machine, error);
    THistoryIndex index;
    index.Update(machine);
    for (const TPlace target : {PlaceAC, PlaceMQ, TPlace{20}, TPlace{3}}) {
      std::vector<bool> expected(index.Steps() + 1u);
      std::vector<std::uint16_t> sources;
      if (index.LastWriter(target) != 0) expected[index.LastWriter(target)] = true;
      for (std::uint32_t s = index.Steps(); s >= 1; --s)
        if (expected[s]) {
          sources.clear();
          index.Sources(s, sources);
          for (const auto source : sources) expected[source] = true;
        }
      TChainWalk walk;
      walk.Start(index, target);
      std::vector<std::uint32_t> given;
      while (const std::uint32_t s = walk.Next(index)) given.push_back(s);
      EXPECT_TRUE(walk.AtEnd());
      EXPECT_EQ(walk.Given(), given.size());
      std::vector<std::uint32_t> want;
      for (std::uint32_t s = index.Steps(); s >= 1; --s)
        if (expected[s]) want.push_back(s);
      EXPECT_EQ(given, want) << PlaceName(target);
    }
  }
}

TEST(HistoryIndex, ReportsItsMemory) {
  TIAS machine = RandomProgram(1);
  THistoryIndex index;
  const std::size_t empty = index.MemoryBytes();
  ErrorCode error = NoError;
  for (int s = 0; s < 100 && error == NoError; ++s) Step(machine, error);
  index.Update(machine);
  EXPECT_GE(index.MemoryBytes(), empty + machine.History.Count * 12u);
}

}  // namespace
}  // namespace kestrin
