/*
 * Steps a machine forward and back and compares it with snapshots taken on the way. Step and Run
 * add one record for each half they take, holding the registers, the position and any overwritten
 * word as they were before it; Undo takes the last record off and puts its values back, so steps
 * are undone in reverse order. The records live inside the machine, so a copied TIAS carries its
 * own history. Two helper programs feed the longer tests: one that halts, for full retraces, and
 * one that loops endlessly, for the limit on records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/instructions.h"
#include "test_machine.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::Instructions;
using test::SameState;
using test::W;

// With no record to take, Undo has to leave the machine as it was.
TEST(Machine, StartsClearedAndUndoOnItDoesNothing) {
  TIAS machine;
  const TIAS cleared;
  for (const TWord& word : machine.Memory) ASSERT_EQ(word, TWord{});
  EXPECT_EQ(machine.AC, TWord{});
  EXPECT_EQ(machine.MQ, TWord{});
  EXPECT_EQ(machine.PC, 0);
  EXPECT_FALSE(machine.RightHalf);
  EXPECT_EQ(machine.History.Count, 0);
  EXPECT_TRUE(machine.History.Items.empty());
  Undo(machine);
  EXPECT_TRUE(SameState(machine, cleared));
}

// Memory, AC, MQ, PC and the history are all made to differ from a cleared machine first, so that
// a Reset skipping one of them would show.
TEST(Machine, ResetAfterStepsClearsEverything) {
  TIAS machine;
  for (TWord& word : machine.Memory) word = W("21 3F F0 11 23");
  machine.Memory[0] = Instructions(1, 0x005, 9, 0x006);  // LOAD M($005), LOAD MQ,M($006)
  machine.Memory[1] = Instructions(33, 0x007, 20, 0);    // STOR M($007), LSH
  ErrorCode error = NoError;
  for (int i = 0; i < 4; ++i) Step(machine, error);
  ASSERT_EQ(error, NoError);
  ASSERT_EQ(machine.History.Count, 4);
  Reset(machine);
  EXPECT_TRUE(SameState(machine, TIAS{}));
}

TEST(History, ClearRemovesEveryRecord) {
  THistory history;
  for (int i = 0; i < 3; ++i) Push(history, W("01 00 00 00 00"), TWord{}, TWord{}, 1024, 0, false);
  Clear(history);
  EXPECT_EQ(history.Count, 0);
  EXPECT_TRUE(history.Items.empty());
}

TEST(History, ARecordIsACopyUntouchedByLaterChanges) {
  TIAS machine;
  machine.AC = W("00 00 00 00 11");
  machine.MQ = W("00 00 00 00 22");
  machine.Memory[9] = W("00 00 00 00 33");
  machine.PC = 12;
  machine.RightHalf = true;
  // Taken before Push, so the snapshot has an empty history, as the machine has again once Undo
  // has removed the record.
  const TIAS before = machine;
  Push(machine.History, machine.AC, machine.MQ, machine.Memory[9], 9, machine.PC,
       machine.RightHalf);
  ASSERT_EQ(machine.History.Count, 1);
  machine.AC = W("80 00 00 00 01");
  machine.MQ = W("80 00 00 00 02");
  machine.Memory[9] = W("FF FF FF FF FF");
  machine.PC = 1024;
  machine.RightHalf = false;
  Undo(machine);
  EXPECT_TRUE(SameState(machine, before));
}

// LOAD overwrites no word, so its record carries index 1024, one past the last word. Wrapped
// modulo 1024 that index would be 0, which is why word 0 gets a new value between Step and Undo
// and is expected to keep it.
TEST(History, UndoWithNoCellLeavesMemoryAlone) {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x004);  // LOAD M($004)
  machine.Memory[4] = W("00 00 00 00 09");
  ErrorCode error = NoError;
  Step(machine, error);
  EXPECT_EQ(machine.History.Items.back().CellIndex, MemorySize);
  // The placeholder must never be written back, wherever it might land.
  machine.Memory[0] = W("12 34 56 78 9A");
  Undo(machine);
  EXPECT_EQ(machine.Memory[0], W("12 34 56 78 9A"));
  EXPECT_EQ(machine.AC, TWord{});
  EXPECT_EQ(machine.PC, 0);
  EXPECT_FALSE(machine.RightHalf);
}

class StoreUndoTest : public ::testing::TestWithParam<std::tuple<std::uint8_t, std::uint16_t>> {};

// Opcodes 18 and 19 replace just 12 bits, yet the record keeps the whole old word. With AC zero,
// 18 turns A5 5A C3 3C 96 into A5 00 03 3C 96, 19 gives A5 5A C3 30 00 and 33 gives zero.
TEST_P(StoreUndoTest, RestoresAllFortyBitsOfTheWord) {
  const auto [opcode, x] = GetParam();
  TIAS machine;
  machine.Memory[0] = Instructions(opcode, x);
  machine.Memory[x] = W("A5 5A C3 3C 96");
  machine.AC = W("00 00 00 00 00");
  const TIAS before = machine;
  ErrorCode error = NoError;
  Step(machine, error);
  ASSERT_EQ(error, NoError);
  ASSERT_NE(machine.Memory[x], W("A5 5A C3 3C 96"));
  const THistoryItem& record = machine.History.Items.back();
  EXPECT_EQ(record.CellIndex, x);
  EXPECT_EQ(record.Cell, W("A5 5A C3 3C 96"));
  Undo(machine);
  EXPECT_TRUE(SameState(machine, before));
}

// Into an ordinary word and into the last one.
INSTANTIATE_TEST_SUITE_P(Stores, StoreUndoTest,
                         ::testing::Combine(::testing::Values(18, 19, 33),
                                            ::testing::Values(0x030, MemorySize - 1)),
                         [](const auto& info) {
                           return "Opcode" + std::to_string(std::get<0>(info.param)) + "_Word" +
                                  std::to_string(std::get<1>(info.param));
                         });

// HALT ends the program by moving PC to MemorySize and is recorded like another step, so one Undo
// is enough to stand on it again.
TEST(History, UndoAfterHaltReturnsToTheHalt) {
  TIAS machine;
  machine.Memory[3] = Instructions(0, 0, 255, 0);
  machine.PC = 3;
  machine.RightHalf = true;
  ErrorCode error = NoError;
  Step(machine, error);
  ASSERT_EQ(machine.PC, MemorySize);
  Undo(machine);
  EXPECT_EQ(machine.PC, 3);
  EXPECT_TRUE(machine.RightHalf);
  EXPECT_EQ(machine.History.Count, 0);
}

// M($011) is zero, so the second step fails. It changes neither registers nor position but still
// adds a record. Undo takes just the machine, so the caller's error variable keeps its value.
TEST(History, UndoAfterAFailedStepOnlyRemovesItsRecord) {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x010, 12, 0x011);  // LOAD M($010), DIV M($011)
  machine.Memory[0x010] = W("00 00 00 00 08");
  ErrorCode error = NoError;
  Step(machine, error);
  const TIAS beforeFailure = machine;
  Step(machine, error);
  ASSERT_EQ(error, DivisionByZero);
  ASSERT_EQ(machine.History.Count, 2);
  Undo(machine);
  EXPECT_TRUE(SameState(machine, beforeFailure));
}

// A program that goes through every kind of step: loads, arithmetic, stores
// into data and into its own code, a loop with a conditional jump, and HALT.
TIAS CountingProgram() {
  // A pass through the loop takes 15 steps: four in words 0 and 1, ten in words 3 to 7 and the
  // jump in word 8. JUMP+ is also taken at 0, so the count 5 gives five passes; then -1 falls
  // through to HALT. In all 5 * 15 + 4 + 1 = 80 steps.
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x020, 6, 0x021);    // LOAD M(count), SUB M(one)
  machine.Memory[1] = Instructions(33, 0x020, 15, 0x003);  // STOR M(count), JUMP+ M(3,0:19)
  machine.Memory[2] = Instructions(255, 0);                // HALT
  // The first pass takes x from 7 to 26: 7 * 11 = 77, 77 / 3 = 25, 25 + |-2| = 27, RSH gives 13,
  // LSH 26.
  machine.Memory[3] = Instructions(9, 0x022, 11, 0x023);   // LOAD MQ,M(x), MUL M(factor)
  machine.Memory[4] = Instructions(10, 0, 12, 0x024);      // LOAD MQ, DIV M(divisor)
  machine.Memory[5] = Instructions(10, 0, 7, 0x025);       // LOAD MQ, ADD |M(minus)|
  machine.Memory[6] = Instructions(21, 0, 20, 0);          // RSH, LSH
  // The second store rewrites the address in the right half of word 8. The jump in the left half
  // leaves before that half is reached, so the path stays the same.
  machine.Memory[7] = Instructions(33, 0x022, 19, 0x008);  // STOR M(x), STOR M(8,28:39)
  machine.Memory[8] = Instructions(13, 0x000, 0, 0x000);   // JUMP M(0,0:19)
  machine.Memory[0x020] = W("00 00 00 00 05");
  machine.Memory[0x021] = W("00 00 00 00 01");
  machine.Memory[0x022] = W("00 00 00 00 07");
  machine.Memory[0x023] = W("00 00 00 00 0B");
  machine.Memory[0x024] = W("00 00 00 00 03");
  machine.Memory[0x025] = W("80 00 00 00 02");
  return machine;
}

TEST(History, StepsThenUndosRetraceEveryIntermediateState) {
  TIAS machine = CountingProgram();
  std::vector<TIAS> states;
  ErrorCode error = NoError;
  while (machine.PC < MemorySize && error == NoError) {
    // Saved before the step, so the last entry is what the first Undo must bring back.
    states.push_back(machine);
    Step(machine, error);
  }
  ASSERT_EQ(error, NoError);
  ASSERT_EQ(machine.PC, MemorySize);
  ASSERT_GT(states.size(), 60u);
  ASSERT_EQ(machine.History.Count, states.size());
  while (!states.empty()) {
    Undo(machine);
    ASSERT_TRUE(SameState(machine, states.back())) << "after undo to step " << states.size() - 1;
    states.pop_back();
  }
}

TEST(History, RunRecordsEveryStepLikeStepDoes) {
  TIAS stepped = CountingProgram();
  ErrorCode error = NoError;
  while (stepped.PC < MemorySize) Step(stepped, error);

  TIAS run = CountingProgram();
  // Qualified because testing::Test has a member named Run, which an unqualified call inside a
  // test body would find first.
  kestrin::Run(run, error);
  EXPECT_EQ(error, NoError);
  EXPECT_TRUE(SameState(run, stepped));
  while (run.History.Count > 0) Undo(run);
  EXPECT_TRUE(SameState(run, CountingProgram()));
}

// An empty half does nothing but still counts as a step: 1024 words give 2048 records, and PC runs
// off the end without a HALT.
TEST(Run, ThroughClearedMemoryExecutesEveryHalf) {
  TIAS machine;
  ErrorCode error = NoError;
  kestrin::Run(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_EQ(machine.PC, MemorySize);
  EXPECT_FALSE(machine.RightHalf);
  EXPECT_EQ(machine.History.Count, 2 * MemorySize);
}

// Negative zero counts as a zero divisor. Steps 1 to 7 are 000:L to 001:R, 003:L, 003:R and 004:L;
// the eighth, DIV in 004:R, fails and PC stays there.
TEST(Run, StopsAtTheFailingInstruction) {
  TIAS machine = CountingProgram();
  machine.Memory[0x024] = W("80 00 00 00 00");  // the divisor becomes zero
  ErrorCode error = NoError;
  kestrin::Run(machine, error);
  EXPECT_EQ(error, DivisionByZero);
  EXPECT_EQ(machine.PC, 4);
  EXPECT_TRUE(machine.RightHalf);
  EXPECT_EQ(machine.History.Count, 8);  // seven steps before it and the failed one
}

struct IdleRunCase {
  const char* name;
  std::uint16_t pc;
  ErrorCode error;
};

class IdleRunTest : public ::testing::TestWithParam<IdleRunCase> {};

// Run takes no step when PC is at or past 1024 or when the error passed in is already set. The
// third case starts at a runnable PC 0, so the error alone holds it back.
TEST_P(IdleRunTest, ReturnsAtOnceAndAddsNothing) {
  TIAS machine = CountingProgram();
  machine.PC = GetParam().pc;
  const TIAS before = machine;
  ErrorCode error = GetParam().error;
  kestrin::Run(machine, error);
  EXPECT_EQ(error, GetParam().error);
  EXPECT_TRUE(SameState(machine, before));
}

INSTANTIATE_TEST_SUITE_P(Cases, IdleRunTest,
                         ::testing::Values(IdleRunCase{"Finished", 1024, NoError},
                                           IdleRunCase{"FinishedFarAway", 4095, NoError},
                                           IdleRunCase{"ErrorAlreadySet", 0, DivisionByZero}),
                         [](const auto& info) { return std::string(info.param.name); });

// An endless loop that also stores, so that records carry cells.
TIAS EndlessLoop() {
  TIAS machine;
  machine.Memory[0] = Instructions(33, 0x100, 5, 0x101);  // STOR M($100), ADD M($101)
  machine.Memory[1] = Instructions(13, 0x000);            // JUMP M(0,0:19)
  machine.Memory[0x101] = W("00 00 00 00 01");
  return machine;
}

TEST(HistoryLimit, TheLastRecordFitsAndTheNextStepChangesNothing) {
  TIAS machine = EndlessLoop();
  ErrorCode error = NoError;
  for (int i = 0; i < MaxHistory; ++i) Step(machine, error);
  ASSERT_EQ(error, NoError);
  ASSERT_EQ(machine.History.Count, MaxHistory);
  ASSERT_EQ(machine.History.Items.size(), MaxHistory);
  ASSERT_FALSE(CanStep(machine));
  const TIAS full = machine;
  // A full history makes Step do nothing and report no error, so callers have to ask CanStep to
  // notice it.
  Step(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_TRUE(SameState(machine, full));
  Push(machine.History, TWord{}, TWord{}, TWord{}, 0, 0, false);
  EXPECT_TRUE(SameState(machine, full));
  // Room for one step again after an Undo.
  Undo(machine);
  EXPECT_TRUE(CanStep(machine));
  // Repeating the undone step leads to the same full state.
  Step(machine, error);
  EXPECT_TRUE(SameState(machine, full));
}

TEST(HistoryLimit, RunOfAnEndlessLoopStopsWhenTheHistoryIsFull) {
  TIAS machine = EndlessLoop();
  ErrorCode error = NoError;
  kestrin::Run(machine, error);
  EXPECT_EQ(error, NoError);
  // A PC still inside memory tells a run stopped by the limit from a finished one, as error is
  // NoError in both.
  EXPECT_LT(machine.PC, MemorySize);
  EXPECT_EQ(machine.History.Count, MaxHistory);
  EXPECT_EQ(machine.History.Items.size(), MaxHistory);
  // 65535 steps: 21845 rounds of three, each adding one to AC.
  EXPECT_EQ(ToInt64(machine.AC), MaxHistory / 3);

  const TIAS full = machine;
  kestrin::Run(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_TRUE(SameState(machine, full));

  while (machine.History.Count > 0) Undo(machine);
  EXPECT_TRUE(SameState(machine, EndlessLoop()));
}

}  // namespace
}  // namespace kestrin
