/*
 * Runs small programs on a TIAS machine and checks how StepCycle tells a step of its history again
 * as register transfers. A test writes instruction words into Memory, sets the registers, makes
 * its steps, and only then asks for a cycle, since a cycle is found by the step's index in the
 * history. Helpers turn the cycle into text, by phase, in full or as note topics, so that
 * expectations are plain strings in the order of the transfers. The tests cover both ways of
 * fetching a right half, the execute phase of the instructions, failing steps, words that rewrite
 * themselves, and Undo.
 */
#include "machine/cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/cell_text.h"
#include "machine/instructions.h"
#include "test_machine.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::Instructions;
using test::W;

// The execute cases put their instruction in word At and its operand in word X. The two differ, so
// a store to X leaves the instruction word alone. The expected texts spell both out ("010:L",
// "005:R", "006:L") and change with them.
constexpr std::uint16_t X = 0x010;
constexpr std::uint16_t At = 5;

// The transfers of one phase, in the order they were made. The phase is left out of the text
// because the caller has chosen it.
std::vector<std::string> Lines(const TCycle& cycle, TCyclePhase phase) {
  std::vector<std::string> lines;
  for (const TTransfer& t : cycle.Transfers)
    if (t.Phase == phase) lines.push_back(TransferLine(t));
  return lines;
}

// All transfers, each with its phase in front, as in "Fetch MAR ← PC: $000", so a transfer that
// lands in the wrong phase fails the comparison too.
std::vector<std::string> Lines(const TCycle& cycle) {
  std::vector<std::string> lines;
  for (const TTransfer& t : cycle.Transfers)
    lines.push_back(std::string(PhaseName(t.Phase)) + " " + TransferLine(t));
  return lines;
}

// A register whose value is not known gives an empty text, so "IR=" and "IR=$00" stay different
// when two cycles are compared.
std::string RegistersText(const TRegisters& registers) {
  std::string text;
  for (std::size_t r = 0; r < RegisterCount; ++r)
    text += std::string(RegisterName(static_cast<TRegister>(r))) + "=" +
            RegisterText(registers, static_cast<TRegister>(r)) + " ";
  return text;
}

// Everything a cycle shows, to compare two of them.
std::string Everything(const TCycle& cycle) {
  std::string text = CellText(cycle.PC, cycle.RightHalf) + " " +
                     WrittenForm(cycle.Code, cycle.Address) + " error " +
                     std::to_string(cycle.Error) + "\n" + RegistersText(cycle.Before) + "\n";
  // Each transfer brings the set of registers it read and all registers after it, so two cycles
  // with the same lines but other values in between still compare as different.
  for (const TTransfer& t : cycle.Transfers)
    text += std::string(PhaseName(t.Phase)) + " " + TransferLine(t) + " read " +
            std::to_string(t.Read) + " | " + RegistersText(t.After) + "\n";
  for (std::string_view note : cycle.Notes) (text += note) += "\n";
  return text;
}

// What each note of a cycle is about, by the words that only it has:
// "IBR" (a half rewritten after IBR took it), "integers" (MUL, DIV), "next
// word" (when PC moves on) and "HALT".
std::vector<std::string> NoteTopics(const TCycle& cycle) {
  std::vector<std::string> topics;
  for (std::string_view note : cycle.Notes) {
    // A note with none of the words stays "?", which no test expects, so a new kind of note fails
    // until it gets a word here. A note with several of them takes the last in the list.
    std::string topic = "?";
    for (const char* words : {"IBR", "integers", "next word", "HALT"})
      if (note.find(words) != std::string_view::npos) topic = words;
    topics.push_back(topic);
  }
  return topics;
}
using Topics = std::vector<std::string>;

// Needs at least one step in the history: the newest record is at Count - 1.
TCycle LastCycle(const TIAS& machine) { return StepCycle(machine, machine.History.Count - 1); }

// Steps n times from the state given, each without error.
void StepTimes(TIAS& machine, int n) {
  for (int i = 0; i < n; ++i) {
    ErrorCode error = NoError;
    Step(machine, error);
    // ASSERT_EQ leaves only this function. The calling test goes on with the steps made so far,
    // and the trace tells which step failed.
    ASSERT_EQ(error, NoError) << "step " << i;
  }
}

// A right half comes from IBR when its left half has just run and did not jump; after a jump it is
// read from memory again, even from the same word. Example: opcodes 1 and 5 with addresses $00A
// and $00B pack into 01 00 A0 50 0B, whose last 20 bits, $0500B, are what IBR takes.
TEST(CycleTest, FetchOfEachHalfTheWayTheIASTakesIt) {
  const struct {
    const char* Name;
    std::vector<TWord> Words;  // from word 0
    // The steps made before the one looked at. In these cases it is 0 for a left half and 1 for a
    // right half, and the check of the notes below relies on that.
    int StepsBefore;
    std::vector<std::string> Fetch;
    std::string IBRBefore;
  } cases[] = {
      {"left half", {Instructions(1, 0x00A, 5, 0x00B)}, 0,
       {"MAR ← PC: $000", "MBR ← M(MAR): 01 00 A0 50 0B", "IR ← MBR(0:7): $01",
        "MAR ← MBR(8:19): $00A", "IBR ← MBR(20:39): $0500B"},
       ""},
      {"right half after its left one", {Instructions(1, 0x00A, 5, 0x00B)}, 1,
       {"IR ← IBR(0:7): $05", "MAR ← IBR(8:19): $00B"}, "$0500B"},
      {"right half after a jump to it",
       {Instructions(14, 0x001, 0, 0), Instructions(1, 0x00A, 5, 0x00B)}, 1,
       {"MAR ← PC: $001", "MBR ← M(MAR): 01 00 A0 50 0B", "IR ← MBR(20:27): $05",
        "MAR ← MBR(28:39): $00B"},
       ""},
      {"right half after a jump to it from its own left half",
       {Instructions(14, 0x000, 5, 0x00B)}, 1,
       {"MAR ← PC: $000", "MBR ← M(MAR): 0E 00 00 50 0B", "IR ← MBR(20:27): $05",
        "MAR ← MBR(28:39): $00B"},
       ""},
      // JUMP+ with AC < 0 moves on: the right half is in IBR.
      {"right half after a jump not taken", {Instructions(16, 0x000, 5, 0x00B)}, 1,
       {"IR ← IBR(0:7): $05", "MAR ← IBR(8:19): $00B"}, "$0500B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TIAS machine;
    for (std::size_t i = 0; i < c.Words.size(); ++i) machine.Memory[i] = c.Words[i];
    // A negative AC keeps JUMP+ from being taken in the last case. The other cases fetch the same
    // way whatever AC holds.
    machine.AC = W("80 00 00 00 01");
    StepTimes(machine, c.StepsBefore + 1);
    const TCycle cycle = LastCycle(machine);
    EXPECT_EQ(Lines(cycle, TCyclePhase::Fetch), c.Fetch);
    EXPECT_EQ(RegisterText(cycle.Before, TRegister::IBR), c.IBRBefore);
    // Before the fetch, only what this machine keeps, and IBR, hold values.
    EXPECT_EQ(RegisterText(cycle.Before, TRegister::IR), "");
    EXPECT_EQ(RegisterText(cycle.Before, TRegister::MBR), "");
    // A right half ends with PC moved to the next word, later than the IAS.
    EXPECT_EQ(NoteTopics(cycle), c.StepsBefore ? Topics{"next word"} : Topics{});
  }
}

// One instruction at word 5 with the operand M(X) at $010: the transfers of
// its execute phase and of the end of the step, with their values.
struct ExecuteCase {
  Opcode Op;
  const char* AC;
  const char* MQ;
  // The word at X before the step. Words are sign and magnitude with the sign in the top bit: 80
  // 00 00 00 07 is -7.
  const char* MX;
  // The execute phase alone. The test works out the end of the step itself from Jumps and the
  // half.
  std::vector<std::string> Execute;
  bool Jumps = false;  // the step sets PC itself: no end of its own
};

// The list is built on the first call and kept, so the parameter generator, the test names and the
// tests can all index the same rows and hold references to them.
const std::vector<ExecuteCase>& ExecuteCases() {
  // Some rows worked out: 5 - 7 gives 80 00 00 00 02, that is -2. 3 × -7 is -21: AC gets an upper
  // part of zero that carries the sign, MQ the 21 (15 hex) without it. 100 ÷ 7 leaves 14 (0E) in
  // MQ and the remainder 2 in AC. Halving 5 gives 2. JUMP+ goes by the sign bit, so 80 00 00 00 00
  // counts as below zero. Storing an address moves only the last 12 bits of AC, here ABC.
  static const std::vector<ExecuteCase> cases{
      {Opcode::None, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07", {}},
      {Opcode::Load, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"MBR ← M(MAR): 00 00 00 00 07", "AC ← MBR: 00 00 00 00 07"}},
      {Opcode::LoadNegative, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"MBR ← M(MAR): 00 00 00 00 07", "AC ← -MBR: 80 00 00 00 07"}},
      {Opcode::LoadAbsolute, "00 00 00 00 05", "00 00 00 00 03", "80 00 00 00 07",
       {"MBR ← M(MAR): 80 00 00 00 07", "AC ← |MBR|: 00 00 00 00 07"}},
      {Opcode::LoadNegativeAbsolute, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"MBR ← M(MAR): 00 00 00 00 07", "AC ← -|MBR|: 80 00 00 00 07"}},
      {Opcode::Add, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"MBR ← M(MAR): 00 00 00 00 07", "AC ← AC + MBR: 00 00 00 00 0C"}},
      {Opcode::Subtract, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"MBR ← M(MAR): 00 00 00 00 07", "AC ← AC - MBR: 80 00 00 00 02"}},
      {Opcode::AddAbsolute, "00 00 00 00 05", "00 00 00 00 03", "80 00 00 00 07",
       {"MBR ← M(MAR): 80 00 00 00 07", "AC ← AC + |MBR|: 00 00 00 00 0C"}},
      {Opcode::SubtractAbsolute, "00 00 00 00 05", "00 00 00 00 03", "80 00 00 00 07",
       {"MBR ← M(MAR): 80 00 00 00 07", "AC ← AC - |MBR|: 80 00 00 00 02"}},
      {Opcode::LoadMQFromMemory, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"MBR ← M(MAR): 00 00 00 00 07", "MQ ← MBR: 00 00 00 00 07"}},
      {Opcode::LoadMQ, "00 00 00 00 05", "00 00 00 00 09", "00 00 00 00 07",
       {"AC ← MQ: 00 00 00 00 09"}},
      {Opcode::Multiply, "00 00 00 00 05", "00 00 00 00 03", "80 00 00 00 07",
       {"MBR ← M(MAR): 80 00 00 00 07", "AC ← MQ × MBR (upper part): 80 00 00 00 00",
        "MQ ← MQ × MBR (lower part): 00 00 00 00 15"}},
      {Opcode::Divide, "00 00 00 00 64", "00 00 00 00 03", "00 00 00 00 07",
       {"MBR ← M(MAR): 00 00 00 00 07", "MQ ← AC ÷ MBR: 00 00 00 00 0E",
        "AC ← remainder of AC ÷ MBR: 00 00 00 00 02"}},
      {Opcode::JumpLeft, "80 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"PC ← MAR (left half): 010:L"}, true},
      {Opcode::JumpRight, "80 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"PC ← MAR (right half): 010:R"}, true},
      {Opcode::JumpPlusLeft, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"AC ≥ 0: PC ← MAR (left half): 010:L"}, true},
      {Opcode::JumpPlusLeft, "80 00 00 00 00", "00 00 00 00 03", "00 00 00 00 07",
       {"AC < 0: no jump"}},
      {Opcode::JumpPlusRight, "00 00 00 00 00", "00 00 00 00 03", "00 00 00 00 07",
       {"AC ≥ 0: PC ← MAR (right half): 010:R"}, true},
      {Opcode::JumpPlusRight, "80 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"AC < 0: no jump"}},
      {Opcode::StoreLeftAddress, "00 00 00 0A BC", "00 00 00 00 03", "01 23 45 67 89",
       {"MBR ← M(MAR): 01 23 45 67 89", "MBR(8:19) ← AC(28:39): 01 AB C5 67 89",
        "M(MAR) ← MBR: 01 AB C5 67 89"}},
      {Opcode::StoreRightAddress, "00 00 00 0A BC", "00 00 00 00 03", "01 23 45 67 89",
       {"MBR ← M(MAR): 01 23 45 67 89", "MBR(28:39) ← AC(28:39): 01 23 45 6A BC",
        "M(MAR) ← MBR: 01 23 45 6A BC"}},
      {Opcode::ShiftLeft, "80 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"AC ← AC × 2: 80 00 00 00 0A"}},
      {Opcode::ShiftRight, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"AC ← AC ÷ 2: 00 00 00 00 02"}},
      {Opcode::Store, "00 00 00 00 0C", "00 00 00 00 03", "00 00 00 00 07",
       {"M(MAR) ← AC: 00 00 00 00 0C"}},
      {Opcode::Halt, "00 00 00 00 05", "00 00 00 00 03", "00 00 00 00 07",
       {"PC ← $400 (the program ends): 400:L"}, true},
  };
  return cases;
}

// One row is enough for an opcode to pass. The jumps that depend on AC have a row for each
// outcome, and those have to be kept by hand.
TEST(CycleTest, EveryInstructionOfTheTableHasItsExecuteCase) {
  for (const TInstruction& instruction : InstructionTable) {
    bool found = false;
    for (const ExecuteCase& c : ExecuteCases()) found = found || c.Op == instruction.Op;
    EXPECT_TRUE(found) << instruction.Written << ": add its transfers to ExecuteCases";
  }
}

// The parameters are the row in ExecuteCases and whether the instruction stands in the right half,
// in the order in which Combine gives them below.
class CycleExecuteTest : public ::testing::TestWithParam<std::tuple<std::size_t, bool>> {};

TEST_P(CycleExecuteTest, TransfersWithTheValuesThisMachineUsed) {
  const auto [index, right] = GetParam();
  const ExecuteCase& c = ExecuteCases()[index];
  TIAS machine;
  // The right half follows an empty left half, as after its fetch.
  WriteHalf(machine.Memory[At], right, Code(c.Op), X);
  // Fills the other half. Beside a left instruction it is a store to $3FF, which is not reached
  // because only one step is made. Beside a right one it is opcode 0, which runs first and has to
  // leave AC and MQ as the case set them.
  WriteHalf(machine.Memory[At], !right, right ? 0 : Code(Opcode::Store), right ? 0 : 0x3FF);
  machine.Memory[X] = W(c.MX);
  machine.AC = W(c.AC);
  machine.MQ = W(c.MQ);
  // Only the word is set, as a new machine stands at a left half. The right half is reached by
  // stepping over the left one, which also fills IBR.
  machine.PC = At;
  if (right) StepTimes(machine, 1);
  StepTimes(machine, 1);

  const TCycle cycle = LastCycle(machine);
  EXPECT_EQ(cycle.Error, NoError);
  EXPECT_EQ(cycle.Code, Code(c.Op));
  EXPECT_EQ(cycle.Address, X);
  EXPECT_EQ(Lines(cycle, TCyclePhase::Execute), c.Execute);
  // With the instruction in word 5, a left half ends at 005:R, the same word, and a right half at
  // 006:L. A step that sets PC itself has no transfer in the end phase, so the list is empty.
  const std::vector<std::string> end =
      c.Jumps ? std::vector<std::string>{}
              : std::vector<std::string>{right ? "PC ← PC + 1 (left half): 006:L"
                                               : "PC ← PC (right half): 005:R"};
  EXPECT_EQ(Lines(cycle, TCyclePhase::End), end);
  // The registers after the last transfer are the machine's.
  ASSERT_FALSE(cycle.Transfers.empty());
  // The assertion above must come first: back() of an empty vector is undefined.
  const TRegisters& last = cycle.Transfers.back().After;
  EXPECT_EQ(last.AC, machine.AC);
  EXPECT_EQ(last.MQ, machine.MQ);
  EXPECT_EQ(last.PC, machine.PC);
  EXPECT_EQ(last.RightHalf, machine.RightHalf);
  // IR and MAR are compared with the case, not with the machine, which does not keep them. The
  // fetch loads both and the execute phase leaves them, even for an instruction that ignores its
  // address, such as LoadMQ.
  EXPECT_EQ(last.IR, Code(c.Op));
  EXPECT_EQ(last.MAR, X);
  // Only MUL and DIV take words otherwise than the IAS; HALT is not the
  // IAS's; a right half that does not jump moves PC on at its end.
  Topics topics;
  // The order of these lines matters because the lists are compared in order: a multiplication in
  // the right half expects "integers", then "next word". HALT sets PC itself and so never adds
  // "next word".
  if (c.Op == Opcode::Multiply || c.Op == Opcode::Divide) topics.push_back("integers");
  if (c.Op == Opcode::Halt) topics.push_back("HALT");
  if (right && !c.Jumps) topics.push_back("next word");
  EXPECT_EQ(NoteTopics(cycle), topics);
}

// GoogleTest wants unique names of letters and digits. The opcode alone would repeat, as JUMP+ has
// two rows for each half it jumps to, so the index of the row is part of the name.
std::string ExecuteCaseName(const ::testing::TestParamInfo<std::tuple<std::size_t, bool>>& info) {
  const auto [index, right] = info.param;
  return "Opcode" + std::to_string(Code(ExecuteCases()[index].Op)) + "Case" +
         std::to_string(index) + (right ? "Right" : "Left");
}

// Every row runs once in each half. The range ends before size(), so a row added to ExecuteCases
// is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(EveryInstructionInBothHalves, CycleExecuteTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, ExecuteCases().size()),
                                            ::testing::Bool()),
                         ExecuteCaseName);

TEST(CycleTest, WhatReadsAndWritesWhat) {
  TIAS machine;
  // Both instructions use X: the left one reads it, the right one writes it. The store is
  // therefore fetched from IBR and its cycle is shorter.
  machine.Memory[0] = Instructions(Code(Opcode::Add), X, Code(Opcode::Store), X);
  StepTimes(machine, 2);
  const TCycle add = StepCycle(machine, 0);
  const TCycle store = StepCycle(machine, 1);
  // Builds the expected set from a list of registers, one bit for each, in the form of
  // TTransfer::Read.
  const auto bits = [](std::initializer_list<TRegister> registers) {
    TRegisterSet set = 0;
    for (TRegister r : registers) set |= RegisterBit(r);
    return set;
  };
  // Five transfers of the fetch, two of the execute phase and one of the end make eight. This
  // guards the indexes below: 1 is the read of the instruction word and 6 the addition.
  ASSERT_EQ(add.Transfers.size(), 8u);
  EXPECT_EQ(add.Transfers[0].Written, TRegister::MAR);
  EXPECT_EQ(add.Transfers[0].Read, bits({TRegister::PC}));
  // The address counts as read too: a transfer from memory names both Memory and MAR.
  EXPECT_EQ(add.Transfers[1].Read, bits({TRegister::Memory, TRegister::MAR}));
  EXPECT_EQ(add.Transfers[6].Written, TRegister::AC);
  EXPECT_EQ(add.Transfers[6].Read, bits({TRegister::AC, TRegister::MBR}));
  // The right half's fetch from IBR takes only two transfers, so index 2 is the store itself.
  const TTransfer& written = store.Transfers[2];
  EXPECT_EQ(written.Written, TRegister::Memory);
  // A store reads AC and the address in MAR. Memory is its target and does not count as read.
  EXPECT_EQ(written.Read, bits({TRegister::AC, TRegister::MAR}));
  EXPECT_EQ(WrittenText(written), ToHexText(machine.Memory[X]));
}

// A step that fails: what was done before it failed, and nothing after.
TEST(CycleTest, FailingStepShowsWhatWasDoneBeforeIt) {
  const struct {
    const char* Name;
    TWord Word;
    // True when the failing instruction is in the right half. The empty left half is then stepped
    // over first, without error.
    bool Right;
    ErrorCode Error;
    // The whole cycle with its phases. The failure is the last line, in the end phase, and takes
    // the place of the move of PC.
    std::vector<std::string> Lines;
  } cases[] = {
      {"division by zero, left", Instructions(Code(Opcode::Divide), X, 0, 0), false,
       DivisionByZero,
       {"Fetch MAR ← PC: $000", "Fetch MBR ← M(MAR): 0C 01 00 00 00", "Fetch IR ← MBR(0:7): $0C",
        "Fetch MAR ← MBR(8:19): $010", "Fetch IBR ← MBR(20:39): $00000",
        "Execute MBR ← M(MAR): 80 00 00 00 00", "End MBR is zero: the step fails"}},
      {"division by zero, right", Instructions(0, 0, Code(Opcode::Divide), X), true,
       DivisionByZero,
       {"Fetch IR ← IBR(0:7): $0C", "Fetch MAR ← IBR(8:19): $010",
        "Execute MBR ← M(MAR): 80 00 00 00 00", "End MBR is zero: the step fails"}},
      {"unknown opcode", Instructions(0x11, X, 0, 0), false, UnknownCommand,
       {"Fetch MAR ← PC: $000", "Fetch MBR ← M(MAR): 11 01 00 00 00", "Fetch IR ← MBR(0:7): $11",
        "Fetch MAR ← MBR(8:19): $010", "Fetch IBR ← MBR(20:39): $00000",
        "End IR holds no instruction: the step fails"}},
      {"address beyond memory", Instructions(0, 0, Code(Opcode::Load), 0x7D0), true,
       AccessViolation,
       {"Fetch IR ← IBR(0:7): $01", "Fetch MAR ← IBR(8:19): $7D0",
        "End MAR lies beyond memory: the step fails"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TIAS machine;
    machine.Memory[0] = c.Word;
    machine.Memory[X] = W("80 00 00 00 00");  // -0 divides no better than 0
    machine.AC = FromInt64(100);
    if (c.Right) StepTimes(machine, 1);
    ErrorCode error = NoError;
    // Step is called directly because StepTimes asserts that there is no error.
    Step(machine, error);
    ASSERT_EQ(error, c.Error);
    // A failed step is recorded in the history like any other, so the newest cycle is the failed
    // one.
    const TCycle cycle = LastCycle(machine);
    EXPECT_EQ(cycle.Error, c.Error);
    EXPECT_EQ(Lines(cycle), c.Lines);
    // Nothing of the machine changed: AC, MQ and the position stay.
    const TRegisters& last = cycle.Transfers.back().After;
    EXPECT_EQ(last.AC, machine.AC);
    EXPECT_EQ(last.MQ, machine.MQ);
    // PC stays on the failing instruction: word 0, in the half that was tried.
    EXPECT_EQ(CellText(last.PC, last.RightHalf), CellText(0, c.Right));
  }
}

// A left instruction that rewrites the right half of its own word: the IAS
// would go on with the old right instruction from IBR, this machine reads
// the new one from memory, and both cycles say so.
TEST(CycleTest, LeftInstructionRewritingItsOwnRightHalf) {
  const struct {
    const char* Name;
    TWord Word;
    // The word the left instruction stores from. In the first case its last 12 bits, 007, replace
    // the address 006, so the LOAD reads word 7. In the second its last 20 bits, 01007, turn the
    // HALT into a LOAD of word 7.
    const char* AC;
    // True only when the bits of the right half really change. Storing the same 20 bits again, or
    // only a new left address, leaves it false, and the right half is then fetched from IBR.
    bool Rewrites;
    std::vector<std::string> Right;  // the cycle of the right half
  } cases[] = {
      {"STOR M(X,28:39) into its own word",
       Instructions(Code(Opcode::StoreRightAddress), 0, Code(Opcode::Load), 0x006),
       "00 00 00 00 07", true,
       {"Fetch MAR ← PC: $000", "Fetch MBR ← M(MAR): 13 00 00 10 07", "Fetch IR ← MBR(20:27): $01",
        "Fetch MAR ← MBR(28:39): $007", "Execute MBR ← M(MAR): 00 00 00 00 2A",
        "Execute AC ← MBR: 00 00 00 00 2A", "End PC ← PC + 1 (left half): 001:L"}},
      {"STOR M(X) into its own word", Instructions(Code(Opcode::Store), 0, Code(Opcode::Halt), 0),
       "00 00 00 10 07", true,
       {"Fetch MAR ← PC: $000", "Fetch MBR ← M(MAR): 00 00 00 10 07", "Fetch IR ← MBR(20:27): $01",
        "Fetch MAR ← MBR(28:39): $007", "Execute MBR ← M(MAR): 00 00 00 00 2A",
        "Execute AC ← MBR: 00 00 00 00 2A", "End PC ← PC + 1 (left half): 001:L"}},
      // The same right half written back, and a new left address: the IAS
      // would do the same.
      {"STOR M(X) of the same right half",
       Instructions(Code(Opcode::Store), 0, Code(Opcode::Load), 0x007), "00 00 00 10 07", false,
       {"Fetch IR ← IBR(0:7): $01", "Fetch MAR ← IBR(8:19): $007",
        "Execute MBR ← M(MAR): 00 00 00 00 2A", "Execute AC ← MBR: 00 00 00 00 2A",
        "End PC ← PC + 1 (left half): 001:L"}},
      {"STOR M(X,8:19) into its own word",
       Instructions(Code(Opcode::StoreLeftAddress), 0, Code(Opcode::Load), 0x007),
       "00 00 00 00 05", false,
       {"Fetch IR ← IBR(0:7): $01", "Fetch MAR ← IBR(8:19): $007",
        "Execute MBR ← M(MAR): 00 00 00 00 2A", "Execute AC ← MBR: 00 00 00 00 2A",
        "End PC ← PC + 1 (left half): 001:L"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TIAS machine;
    machine.Memory[0] = c.Word;
    // Different values in words 6 and 7 tell which address the LOAD used: 42 shows as 2A, and the
    // 6 would mean that the old instruction ran.
    machine.Memory[6] = FromInt64(6);
    machine.Memory[7] = FromInt64(42);
    machine.AC = W(c.AC);
    StepTimes(machine, 2);
    // Both cycles are asked for after both steps, so the left one is told from the history
    // although its own word has been overwritten since.
    const TCycle left = StepCycle(machine, 0);
    const TCycle right = StepCycle(machine, 1);
    EXPECT_EQ(Lines(right), c.Right);
    // IBR still holds what the left half's fetch put there.
    EXPECT_EQ(RegisterText(right.Before, TRegister::IBR),
              RegisterText(left.Transfers[4].After, TRegister::IBR));
    // A rewrite is noted in both cycles. The right half has its "next word" note in either case,
    // after the one about IBR.
    EXPECT_EQ(NoteTopics(left), c.Rewrites ? Topics{"IBR"} : Topics{});
    EXPECT_EQ(NoteTopics(right), c.Rewrites ? (Topics{"IBR", "next word"}) : Topics{"next word"});
  }
}

// The cycle of any step of the history is the one shown right after it, and
// the one shown again once Undo has come back to it: the words the later
// steps overwrote, the instruction words among them, are read from their
// records.
TEST(CycleTest, AnyStepOfTheHistoryAsRightAfterIt) {
  TIAS machine;
  // A loop that rewrites the address of its own LOAD each round.
  machine.Memory[0] = Instructions(1, 0x100, 5, 0x101);   // LOAD M($100), ADD M($101)
  machine.Memory[1] = Instructions(33, 0x100, 18, 0x002); // STOR M($100), STOR M($002,8:19)
  machine.Memory[2] = Instructions(1, 0x000, 13, 0x000);  // LOAD M($000), JUMP M($000,0:19)
  machine.Memory[0x100] = FromInt64(0);
  machine.Memory[0x101] = FromInt64(1);
  std::vector<std::string> shown;
  // A round is six instructions, so 60 steps make ten rounds. Each round adds 1 to word $100 and
  // puts the sum into the address of the LOAD in word 2: the first round loads word 1, the second
  // word 2 itself.
  for (int i = 0; i < 60; ++i) {
    StepTimes(machine, 1);
    shown.push_back(Everything(LastCycle(machine)));
  }
  // All steps are made by now, so each earlier cycle has to be told with the words as they were at
  // its time, not as memory holds them.
  for (std::size_t k = 0; k < shown.size(); ++k)
    EXPECT_EQ(Everything(StepCycle(machine, k)), shown[k]) << "step " << k;
  // The condition lowers k before the body runs, so k goes from 59 down to 1. After each Undo step
  // k - 1 is the newest, and step 0 is never undone, which leaves LastCycle a record to read.
  for (std::size_t k = shown.size(); k-- > 1;) {
    Undo(machine);
    EXPECT_EQ(Everything(LastCycle(machine)), shown[k - 1]) << "after undo, step " << k - 1;
  }
  // One step is left, at index 0. An index past the history gives a cycle without transfers.
  EXPECT_TRUE(StepCycle(machine, 1).Transfers.empty());
}

TEST(CycleTest, RegisterTexts) {
  TRegisters r;
  r.PC = 0x7D0;
  r.RightHalf = true;
  r.IR = 0x0C;
  r.IBR = 0x2100A;
  r.MAR = 0x3FF;
  r.MBR = W("01 23 45 67 89");
  r.AC = W("80 00 00 00 01");
  EXPECT_EQ(RegisterText(r, TRegister::PC), "7D0:R");
  // IR and MBR hold values here, but their bits in Known are not set, so their texts are empty.
  // PC, AC and MQ are shown without such a bit.
  EXPECT_EQ(RegisterText(r, TRegister::IR), "");
  EXPECT_EQ(RegisterText(r, TRegister::MBR), "");
  EXPECT_EQ(RegisterText(r, TRegister::AC), "80 00 00 00 01");
  EXPECT_EQ(RegisterText(r, TRegister::MQ), "00 00 00 00 00");
  // Once known, IR, IBR and MAR show "$" and a fixed number of digits for their width: two, five
  // and three. MBR is written as a word, in five pairs.
  r.Known = RegisterBit(TRegister::IR) | RegisterBit(TRegister::IBR) |
            RegisterBit(TRegister::MAR) | RegisterBit(TRegister::MBR);
  EXPECT_EQ(RegisterText(r, TRegister::IR), "$0C");
  EXPECT_EQ(RegisterText(r, TRegister::IBR), "$2100A");
  EXPECT_EQ(RegisterText(r, TRegister::MAR), "$3FF");
  EXPECT_EQ(RegisterText(r, TRegister::MBR), "01 23 45 67 89");
}

}  // namespace
}  // namespace kestrin
