/*
 * Steps a simulated machine through single instructions and compares the outcome with a state
 * worked out beforehand. A position is PC plus RightHalf, since a word of memory holds two
 * instructions, left then right. The tests set up registers and memory, copy the machine before
 * Step, and then compare either the whole state, history included, or the few fields at stake.
 * Table-driven cases give the effects of successful instructions and of jumps, MachineAt supplies
 * the starting point for failures, and handwritten programs cover stepping order and code that
 * rewrites itself. The last test runs random memory, checks Step against Execute, and undoes each
 * run back to its start.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "machine/ias.h"
#include "machine/instructions.h"
#include "test_machine.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::Instructions;
using test::SameState;
using test::W;
using test::WithRecord;

// Differs from word 5, where the effect test puts its instruction, so a store to M(X) cannot
// overwrite the instruction being tested.
constexpr std::uint16_t X = 0x010;

// The jumps by name, as the instructions list them.
bool IsJump(int opcode) {
  for (Opcode jump : {Opcode::JumpLeft, Opcode::JumpRight, Opcode::JumpPlusLeft,
                      Opcode::JumpPlusRight})
    if (opcode == Code(jump)) return true;
  return false;
}

// One instruction with the operand M(X) at word $010. Registers and M(X) are
// given before and after; a taken jump names where it goes, every other
// successful instruction moves on to the next half.
struct OpcodeCase {
  const char* name;
  std::uint8_t opcode;
  // Words are written as five hex bytes, highest first. The top bit is the sign and the other 39
  // bits are the magnitude, so "80 00 00 00 05" is -5.
  const char* ac;
  const char* mq;
  const char* mx;
  const char* acAfter;
  const char* mqAfter;
  const char* mxAfter;
  // PC and RightHalf after the step. Halt fills this in too, with MemorySize and the left half,
  // because it ends the program instead of moving on. A conditional jump that is not taken leaves
  // it empty and is checked like an ordinary instruction.
  std::optional<std::pair<std::uint16_t, bool>> target = std::nullopt;
};

// The bool picks the half that holds the instruction, so each case runs once from the left and
// once from the right.
class OpcodeEffectTest : public ::testing::TestWithParam<std::tuple<OpcodeCase, bool>> {};

// The expected machine starts as a copy of the prepared one and gets only the changes the case
// names. Anything else that Step altered therefore shows up as a difference.
TEST_P(OpcodeEffectTest, ChangesRegistersMemoryAndPosition) {
  const auto& [c, right] = GetParam();
  TIAS machine;
  const std::uint16_t at = 5;
  // The other half gets opcode 0x21, which is 33, a store, aimed at $3FF. If Step ran the wrong
  // half, word $3FF would change and the comparison would fail.
  WriteHalf(machine.Memory[at], right, c.opcode, X);
  // The other half of the instruction word holds an instruction of its own.
  WriteHalf(machine.Memory[at], !right, 0x21, 0x3FF);
  machine.Memory[X] = W(c.mx);
  // A neighbour with distinct contents, so that an access one word too far does not go unnoticed.
  machine.Memory[X + 1] = W("01 23 45 67 89");
  machine.AC = W(c.ac);
  machine.MQ = W(c.mq);
  machine.PC = at;
  machine.RightHalf = right;

  TIAS expected = machine;
  expected.AC = W(c.acAfter);
  expected.MQ = W(c.mqAfter);
  expected.Memory[X] = W(c.mxAfter);
  if (c.target) {
    expected.PC = c.target->first;
    expected.RightHalf = c.target->second;
  } else {
    // From the left half of word 5 the machine goes to the right half of word 5; from the right
    // half it goes to the left half of word 6.
    expected.PC = right ? at + 1 : at;
    expected.RightHalf = !right;
  }
  // Must be taken before Step, because the record describes the state that Undo has to bring back.
  THistoryItem record = test::RecordOf(machine);
  // These are the three stores: left address, right address and whole word. Their record also
  // keeps the index and old contents of the word they overwrite; for other opcodes the record
  // stays as RecordOf made it.
  if (c.opcode == 18 || c.opcode == 19 || c.opcode == 33) {
    record.CellIndex = X;
    record.Cell = machine.Memory[X];
  }
  expected.History.Items.push_back(record);
  expected.History.Count = 1;

  ErrorCode error = NoError;
  Step(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_TRUE(SameState(machine, expected));
}

const char* const Zero = "00 00 00 00 00";
// Magnitude zero with the sign bit set. The conditional jumps go by the sign alone: they are taken
// on Zero but not on this value.
const char* const NegZero = "80 00 00 00 00";

// Some results worth tracing. Add: 3 + -5 = -2, written 80 .. 02. Multiply: -3 * 4 = -12 leaves 0C
// in MQ and only the sign in AC, because MQ takes the low 40 bits of the magnitude and AC the
// rest. Divide: -7 / 2 puts the quotient -3 in MQ and the remainder -1 in AC. StoreLeftAddress: AC
// ending in ABC turns 01 00 A0 51 23 into 01 AB C0 51 23, so both opcodes and the right address
// survive. Shifts keep the sign: -5 becomes -10 or -2.
INSTANTIATE_TEST_SUITE_P(
    Opcodes, OpcodeEffectTest,
    ::testing::Combine(
        ::testing::Values(
            OpcodeCase{"Nothing", 0, "00 00 00 00 07", "00 00 00 00 09", "00 00 00 00 05",
                       "00 00 00 00 07", "00 00 00 00 09", "00 00 00 00 05"},
            OpcodeCase{"Load", 1, "00 00 00 00 07", Zero, "80 00 00 00 05", "80 00 00 00 05", Zero,
                       "80 00 00 00 05"},
            OpcodeCase{"LoadNegative", 2, Zero, Zero, "40 00 00 00 01", "C0 00 00 00 01", Zero,
                       "40 00 00 00 01"},
            OpcodeCase{"LoadAbsolute", 3, Zero, Zero, "C0 00 00 00 01", "40 00 00 00 01", Zero,
                       "C0 00 00 00 01"},
            OpcodeCase{"LoadNegativeAbsolute", 4, Zero, Zero, "40 00 00 00 01", "C0 00 00 00 01",
                       Zero, "40 00 00 00 01"},
            OpcodeCase{"Add", 5, "00 00 00 00 03", Zero, "80 00 00 00 05", "80 00 00 00 02", Zero,
                       "80 00 00 00 05"},
            OpcodeCase{"Subtract", 6, "00 00 00 00 03", Zero, "00 00 00 00 05", "80 00 00 00 02",
                       Zero, "00 00 00 00 05"},
            OpcodeCase{"AddAbsolute", 7, "00 00 00 00 03", Zero, "80 00 00 00 05",
                       "00 00 00 00 08", Zero, "80 00 00 00 05"},
            OpcodeCase{"SubtractAbsolute", 8, "00 00 00 00 03", Zero, "80 00 00 00 05",
                       "80 00 00 00 02", Zero, "80 00 00 00 05"},
            OpcodeCase{"LoadMQFromMemory", 9, "00 00 00 00 07", Zero, "80 00 00 00 05",
                       "00 00 00 00 07", "80 00 00 00 05", "80 00 00 00 05"},
            OpcodeCase{"LoadMQ", 10, "00 00 00 00 07", "80 00 00 00 09", Zero, "80 00 00 00 09",
                       "80 00 00 00 09", Zero},
            OpcodeCase{"Multiply", 11, "00 00 00 00 07", "80 00 00 00 03", "00 00 00 00 04",
                       NegZero, "00 00 00 00 0C", "00 00 00 00 04"},
            OpcodeCase{"MultiplyHighPart", 11, Zero, "7F FF FF FF FF", "7F FF FF FF FF",
                       "3F FF FF FF FF", "00 00 00 00 01", "7F FF FF FF FF"},
            OpcodeCase{"Divide", 12, "80 00 00 00 07", "00 00 00 00 01", "00 00 00 00 02",
                       "80 00 00 00 01", "80 00 00 00 03", "00 00 00 00 02"},
            OpcodeCase{"JumpLeft", 13, NegZero, Zero, Zero, NegZero, Zero, Zero,
                       std::pair{X, false}},
            OpcodeCase{"JumpRight", 14, NegZero, Zero, Zero, NegZero, Zero, Zero,
                       std::pair{X, true}},
            OpcodeCase{"JumpPlusLeftOnZero", 15, Zero, Zero, Zero, Zero, Zero, Zero,
                       std::pair{X, false}},
            OpcodeCase{"JumpPlusLeftOnLargest", 15, "7F FF FF FF FF", Zero, Zero,
                       "7F FF FF FF FF", Zero, Zero, std::pair{X, false}},
            OpcodeCase{"JumpPlusLeftNotOnNegative", 15, "80 00 00 00 01", Zero, Zero,
                       "80 00 00 00 01", Zero, Zero},
            OpcodeCase{"JumpPlusLeftNotOnNegativeZero", 15, NegZero, Zero, Zero, NegZero, Zero,
                       Zero},
            OpcodeCase{"JumpPlusRightOnPositive", 16, "00 00 00 00 01", Zero, Zero,
                       "00 00 00 00 01", Zero, Zero, std::pair{X, true}},
            OpcodeCase{"JumpPlusRightNotOnNegativeZero", 16, NegZero, Zero, Zero, NegZero, Zero,
                       Zero},
            OpcodeCase{"StoreLeftAddress", 18, "00 00 00 0A BC", Zero, "01 00 A0 51 23",
                       "00 00 00 0A BC", Zero, "01 AB C0 51 23"},
            OpcodeCase{"StoreLeftAddressKeepsTheRest", 18, "FF FF FF F0 00", Zero,
                       "FF FF FF FF FF", "FF FF FF F0 00", Zero, "FF 00 0F FF FF"},
            OpcodeCase{"StoreRightAddress", 19, "00 00 00 0A BC", Zero, "01 00 A0 51 23",
                       "00 00 00 0A BC", Zero, "01 00 A0 5A BC"},
            OpcodeCase{"StoreRightAddressKeepsTheRest", 19, "FF FF FF F0 00", Zero,
                       "FF FF FF FF FF", "FF FF FF F0 00", Zero, "FF FF FF F0 00"},
            OpcodeCase{"ShiftLeft", 20, "80 00 00 00 05", Zero, Zero, "80 00 00 00 0A", Zero, Zero},
            OpcodeCase{"ShiftRight", 21, "80 00 00 00 05", Zero, Zero, "80 00 00 00 02", Zero,
                       Zero},
            OpcodeCase{"Store", 33, "80 12 34 56 78", Zero, "7F FF FF FF FF", "80 12 34 56 78",
                       Zero, "80 12 34 56 78"},
            OpcodeCase{"Halt", 255, "00 00 00 00 07", Zero, Zero, "00 00 00 00 07", Zero, Zero,
                       std::pair{MemorySize, false}}),
        ::testing::Bool()),
    [](const auto& info) {
      // Gives names such as Add_Right. GoogleTest needs them unique within the suite, so cases
      // that share an opcode must still have different names.
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "_Right" : "_Left");
    });

// Sets up word 7 with one half (opcode, address) and operands that make
// every instruction succeed, so that only the tested rule can fail it.
TIAS MachineAt(bool right, std::uint8_t opcode, std::uint16_t address) {
  TIAS machine;
  // A nonzero value everywhere keeps a division from failing at whatever valid address the caller
  // passes.
  for (TWord& word : machine.Memory) word = W("00 00 00 00 03");
  WriteHalf(machine.Memory[7], right, opcode, address);
  // Not negative, so the conditional jumps are taken from this state.
  machine.AC = W("00 00 00 00 06");
  machine.MQ = W("80 00 00 00 02");
  machine.PC = 7;
  machine.RightHalf = right;
  return machine;
}

// Opcodes that are not instructions are included and must also give AccessViolation, not
// UnknownCommand: the address is judged before the opcode. Jumps are the exception, and
// FarJumpTest checks where they lead.
TEST(StepFailure, EveryOpcodeButTheJumpsNeedsAnAddressBelow1024) {
  for (bool right : {false, true}) {
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int opcode = 0; opcode < 256; ++opcode) {
      // The first address past memory, one in between, and the largest that 12 bits can hold.
      for (std::uint16_t address : {std::uint16_t{1024}, std::uint16_t{2047}, std::uint16_t{4095}}) {
        TIAS machine = MachineAt(right, static_cast<std::uint8_t>(opcode), address);
        const TIAS before = machine;
        ErrorCode error = NoError;
        Step(machine, error);
        SCOPED_TRACE("opcode " + std::to_string(opcode) + " address " + std::to_string(address) +
                     (right ? " right" : " left"));
        if (IsJump(opcode)) {
          ASSERT_EQ(error, NoError);
          continue;
        }
        ASSERT_EQ(error, AccessViolation);
        // PC and RightHalf must stay on the failed instruction, while the history still gains one
        // record.
        ASSERT_TRUE(SameState(machine, WithRecord(before)));
      }
    }
  }
}

TEST(StepFailure, EveryOpcodeOutsideTheTableIsUnknown) {
  for (bool right : {false, true}) {
    // Starts at 1 because opcode 0 succeeds and does nothing, as the Nothing case above shows.
    for (int opcode = 1; opcode < 256; ++opcode) {
      if (FindByOpcode(static_cast<std::uint8_t>(opcode)) != nullptr) continue;
      // Addresses inside memory only, since one out of range would be reported as AccessViolation
      // first. Address 7 is the word that holds the instruction itself.
      for (std::uint16_t address : {std::uint16_t{0}, std::uint16_t{7}, std::uint16_t{1023}}) {
        TIAS machine = MachineAt(right, static_cast<std::uint8_t>(opcode), address);
        const TIAS before = machine;
        ErrorCode error = NoError;
        Step(machine, error);
        SCOPED_TRACE("opcode " + std::to_string(opcode) + " address " + std::to_string(address));
        ASSERT_EQ(error, UnknownCommand);
        ASSERT_TRUE(SameState(machine, WithRecord(before)));
      }
    }
  }
}

TEST(StepFailure, DivisionByEitherZeroChangesNothingButTheRecord) {
  // Both forms of zero count as a zero divisor, the one with the sign bit set included.
  for (const char* zero : {"00 00 00 00 00", "80 00 00 00 00"}) {
    TIAS machine = MachineAt(true, 12, 0x020);
    machine.Memory[0x020] = W(zero);
    const TIAS before = machine;
    ErrorCode error = NoError;
    Step(machine, error);
    EXPECT_EQ(error, DivisionByZero) << zero;
    EXPECT_TRUE(SameState(machine, WithRecord(before))) << zero;
  }
}

TEST(StepFailure, ErrorIsWrittenOnlyOnFailure) {
  // A code already present stays, and the instruction still takes effect in
  // full: a successful DIV advances like any other.
  TIAS machine = MachineAt(false, 12, 0x020);
  machine.Memory[0x020] = W("00 00 00 00 04");
  // An arbitrary value that Step has to leave alone. The division itself is 6 / 4: quotient 1 in
  // MQ, remainder 2 in AC.
  ErrorCode error = 77;
  Step(machine, error);
  EXPECT_EQ(error, 77);
  EXPECT_EQ(machine.MQ, W("00 00 00 00 01"));
  EXPECT_EQ(machine.AC, W("00 00 00 00 02"));
  EXPECT_EQ(machine.PC, 7);
  EXPECT_TRUE(machine.RightHalf);
}

// One jump from the left half of word 7, with AC set to ac. The fields pc and right give the
// position afterwards; a jump not taken ends at word 7, right half.
struct FarJumpCase {
  const char* name;
  std::uint8_t opcode;
  std::uint16_t address;
  const char* ac;
  std::uint16_t pc;
  bool right;
};

class FarJumpTest : public ::testing::TestWithParam<FarJumpCase> {};

TEST_P(FarJumpTest, MayNameAnyAddressWithoutFailing) {
  const FarJumpCase& c = GetParam();
  TIAS machine = MachineAt(false, c.opcode, c.address);
  machine.AC = W(c.ac);
  ErrorCode error = NoError;
  Step(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_EQ(machine.PC, c.pc);
  EXPECT_EQ(machine.RightHalf, c.right);
  // A jump past the end of memory finishes the program: Run adds nothing.
  if (c.pc >= MemorySize) {
    // Qualified because a test body is a member of a class derived from testing::Test, whose own
    // Run would otherwise be found first.
    kestrin::Run(machine, error);
    EXPECT_EQ(error, NoError);
    EXPECT_EQ(machine.History.Count, 1);
  }
}

// The untaken jumps also carry addresses past memory, which shows that such an address is no error
// even when it goes unused.
INSTANTIATE_TEST_SUITE_P(
    Jumps, FarJumpTest,
    ::testing::Values(FarJumpCase{"JumpTo400EndsTheProgram", 13, 0x400, Zero, 1024, false},
                      FarJumpCase{"JumpToFFFRight", 14, 0xFFF, Zero, 4095, true},
                      FarJumpCase{"JumpPlusTaken", 15, 0x7FF, "00 00 00 00 01", 0x7FF, false},
                      FarJumpCase{"JumpPlusNotTakenOnNegative", 15, 0x7FF, "80 00 00 00 01", 7,
                                  true},
                      FarJumpCase{"JumpPlusRightNotTaken", 16, 0xFFF, NegZero, 7, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StepOrder, LeftHalfThenRightHalfThenNextWord) {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x010);  // LOAD M($010), empty right half
  machine.Memory[0x010] = W("00 00 00 00 2A");
  ErrorCode error = NoError;
  Step(machine, error);
  EXPECT_EQ(machine.AC, W("00 00 00 00 2A"));
  EXPECT_EQ(machine.PC, 0);
  EXPECT_TRUE(machine.RightHalf);
  // The empty right half has opcode 0. It still costs a step and a history record, hence the count
  // of 2 below.
  Step(machine, error);
  EXPECT_EQ(machine.AC, W("00 00 00 00 2A"));
  EXPECT_EQ(machine.PC, 1);
  EXPECT_FALSE(machine.RightHalf);
  EXPECT_EQ(error, NoError);
  EXPECT_EQ(machine.History.Count, 2);
}

TEST(StepOrder, HaltInTheLeftHalfSkipsTheRightHalf) {
  TIAS machine;
  machine.Memory[3] = Instructions(255, 0, 1, 0x010);  // HALT, LOAD M($010)
  machine.Memory[0x010] = W("00 00 00 00 2A");
  machine.PC = 3;
  ErrorCode error = NoError;
  kestrin::Run(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_EQ(machine.PC, MemorySize);
  EXPECT_FALSE(machine.RightHalf);
  // AC still zero shows that the LOAD in the right half never ran; it would have brought in 2A.
  EXPECT_EQ(machine.AC, TWord{});
  EXPECT_EQ(machine.History.Count, 1);
}

TEST(StepOrder, TheRightHalfOfTheLastWordEndsTheProgram) {
  TIAS machine;
  // Word 1023, the last one. Moving on from its right half gives 1024 and the left half, the same
  // position that HALT leaves.
  machine.PC = MemorySize - 1;
  machine.RightHalf = true;
  ErrorCode error = NoError;
  Step(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_EQ(machine.PC, MemorySize);
  EXPECT_FALSE(machine.RightHalf);
}

TEST(StepOrder, StepWithTheProgramFinishedChangesNothing) {
  for (std::uint16_t pc : {std::uint16_t{1024}, std::uint16_t{4095}}) {
    TIAS machine;
    machine.PC = pc;
    // Set so that a step which wrongly moved on or reset the half would be noticed.
    machine.RightHalf = true;
    machine.AC = W("00 00 00 00 01");
    const TIAS before = machine;
    ErrorCode error = NoError;
    Step(machine, error);
    EXPECT_EQ(error, NoError);
    EXPECT_TRUE(SameState(machine, before)) << pc;
  }
}

TEST(SelfModification, StoreIntoTheAddressOfTheNextInstruction) {
  TIAS machine;
  // STOR M($000,28:39), ADD M($001): the store rewrites the ADD to M($020).
  machine.Memory[0] = Instructions(19, 0x000, 5, 0x001);
  // A decoy: had the ADD kept its old address, AC would end as 20 + 64 = 84 instead of 20 + 07 =
  // 27, in hex.
  machine.Memory[0x001] = W("00 00 00 00 64");
  machine.Memory[0x020] = W("00 00 00 00 07");
  // The store takes the low 12 bits of AC, here $020, as the new right address.
  machine.AC = W("00 00 00 00 20");
  ErrorCode error = NoError;
  Step(machine, error);
  EXPECT_EQ(machine.Memory[0], Instructions(19, 0x000, 5, 0x020));
  EXPECT_EQ(machine.History.Items.back().CellIndex, 0);
  // The record holds the whole word as it was before the store, not just the address field that
  // changed.
  EXPECT_EQ(machine.History.Items.back().Cell, Instructions(19, 0x000, 5, 0x001));
  Step(machine, error);
  EXPECT_EQ(error, NoError);
  EXPECT_EQ(machine.AC, W("00 00 00 00 27"));

  // Undo puts the whole word back; stepping again executes the store again.
  Undo(machine);
  // The first Undo takes back the ADD, the second the store.
  Undo(machine);
  EXPECT_EQ(machine.Memory[0], Instructions(19, 0x000, 5, 0x001));
  EXPECT_EQ(machine.AC, W("00 00 00 00 20"));
  Step(machine, error);
  EXPECT_EQ(machine.Memory[0], Instructions(19, 0x000, 5, 0x020));
}

TEST(SelfModification, StoreOverTheStoreItself) {
  TIAS machine;
  machine.Memory[2] = Instructions(33, 0x002, 1, 0x002);  // STOR M($002), LOAD M($002)
  machine.PC = 2;
  machine.AC = W("FF 00 00 00 00");  // HALT with address 0 on the left once stored
  const TWord original = machine.Memory[2];
  ErrorCode error = NoError;
  Step(machine, error);
  EXPECT_EQ(machine.Memory[2], W("FF 00 00 00 00"));
  // The instruction that made the change is gone from memory by now, so Undo has to work from the
  // record and cannot decode the word again.
  Undo(machine);
  EXPECT_EQ(machine.Memory[2], original);
  EXPECT_EQ(machine.PC, 2);
  EXPECT_FALSE(machine.RightHalf);
}

// Any contents of memory, executed, give a defined result or one of the
// three execution errors; a failure changes nothing but the record, every
// success pushes exactly the state before it, and Step is Push followed by
// Execute.
TEST(ArbitraryContents, EveryStepIsDefinedAndUndoable) {
  test::RandomWords random(99);
  // The opcodes with a case in the table above, plus 17, 34 and 200, which have none and let runs
  // meet unknown commands.
  const std::uint8_t opcodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                  15, 16, 17, 18, 19, 20, 21, 33, 255, 34, 200};
  for (int program = 0; program < 40; ++program) {
    TIAS machine;
    for (TWord& word : machine.Memory) {
      // About one word in four is fully random; the others get two halves with a listed opcode.
      // One address in eight is drawn from the full 12 bits, and three quarters of those lie past
      // memory, so access violations occur but do not end nearly every run at once.
      switch (random.Below(4)) {
        case 0:
          word = random.Next();  // data, or anything
          break;
        default: {
          for (bool right : {false, true}) {
            const auto opcode = opcodes[random.Below(std::size(opcodes))];
            const auto address = static_cast<std::uint16_t>(
                random.Below(8) == 0 ? random.Below(4096) : random.Below(MemorySize));
            WriteHalf(word, right, opcode, address);
          }
        }
      }
    }
    machine.AC = random.Next();
    machine.MQ = random.Next();
    machine.PC = static_cast<std::uint16_t>(random.Below(MemorySize));
    machine.RightHalf = random.Below(2) == 1;
    const TIAS start = machine;

    std::vector<TIAS> states;
    // The step limit stops programs that loop forever. The PC check is needed because a step after
    // the end adds no record, and the history count would then fall behind states.
    for (int step = 0; step < 300 && machine.PC < MemorySize; ++step) {
      states.push_back(machine);
      TIAS executed = machine;
      ErrorCode executeError = NoError;
      // Runs the same instruction on a copy without pushing a record, to be compared with what
      // Step does.
      Execute(executed, executeError, nullptr);

      ErrorCode error = NoError;
      Step(machine, error);
      ASSERT_TRUE(error == NoError || error == UnknownCommand || error == AccessViolation ||
                  error == DivisionByZero);
      ASSERT_EQ(error, executeError);
      // Failed steps count as well: each step taken here adds exactly one record.
      ASSERT_EQ(machine.History.Count, states.size());
      const THistoryItem& record = machine.History.Items.back();
      // MemorySize is the index in a record that keeps no word, so it is allowed here although it
      // is not a valid address.
      ASSERT_TRUE(record.CellIndex <= MemorySize);
      if (error != NoError) {
        ASSERT_TRUE(SameState(machine, WithRecord(states.back())));
        break;
      }
      // Execute left the copy's history alone, so it is given the one from Step; what remains to
      // compare is registers, memory and position.
      executed.History = machine.History;
      ASSERT_TRUE(SameState(machine, executed));
      // The record gives back everything the step changed.
      TIAS undone = machine;
      Undo(undone);
      ASSERT_TRUE(SameState(undone, states.back()));
    }
    while (machine.History.Count > 0) {
      Undo(machine);
      // states[n] is the machine when it had n records. After three steps, the first Undo leaves a
      // count of 2 and must match states[2], the state before the third step. A failed last step
      // is undone in the same way.
      ASSERT_TRUE(SameState(machine, states[machine.History.Count]));
    }
    ASSERT_TRUE(SameState(machine, start));
  }
}

}  // namespace
}  // namespace kestrin
