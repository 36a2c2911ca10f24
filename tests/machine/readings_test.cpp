/*
 * Checks the texts that explain machine words and steps by comparing them with literal strings.
 * The first tests feed fixed words to the formatters: decimal, fraction, bits, instruction pair,
 * and the full reading that joins them. The later ones put an instruction in a half of word 5,
 * point the machine at it, take one step, and explain that step from the newest history record and
 * the machine as the step left it. Failed steps are also explained from the machine alone, and
 * both routes must agree. The step must come before the explanation, since it is what adds the
 * record.
 */
#include "machine/readings.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/instructions.h"
#include "test_machine.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::Instructions;
using test::W;

// A word is a sign bit over a 39-bit magnitude, not two's complement: 80 00 00 00 05 is -5, and
// both signs reach 2^39 - 1 = 549755813887. Zero therefore has two forms, and the text keeps them
// distinct.
TEST(DecimalTextTest, SignedValueWithTheNegativeZeroApart) {
  const struct {
    const char* Word;
    const char* Text;
  } cases[] = {
      {"00 00 00 00 00", "0"},
      {"80 00 00 00 00", "-0"},
      {"00 00 00 00 0C", "12"},
      {"80 00 00 00 05", "-5"},
      {"7F FF FF FF FF", "549755813887"},
      {"FF FF FF FF FF", "-549755813887"},
      {"00 00 00 01 00", "256"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalText(W(c.Word)), c.Text) << c.Word;
}

// A half is an 8-bit opcode followed by a 12-bit address. Codes that name no instruction, such as
// $00 and $11, fall back to raw hex so that no bits are hidden, while HALT and LSH are written
// without their address.
TEST(InstructionsTextTest, BothHalvesInWrittenForm) {
  const struct {
    TWord Word;
    const char* Text;
  } cases[] = {
      {Instructions(Code(Opcode::Load), 0x00A, Code(Opcode::Add), 0x123),
       "LOAD M($00A) | ADD M($123)"},
      {Instructions(Code(Opcode::JumpPlusLeft), 0x00A, Code(Opcode::Halt), 0),
       "JUMP+ M($00A,0:19) | HALT"},
      {W("00 00 00 00 0C"), "opcode $00 address $000 | opcode $00 address $00C"},
      {Instructions(0x11, 0x005, Code(Opcode::ShiftLeft), 0), "opcode $11 address $005 | LSH"},
  };
  for (const auto& c : cases) EXPECT_EQ(InstructionsText(c.Word), c.Text) << c.Text;
}

// The last line of a reading depends on the two line numbers: both 0 leaves it out, equal ones
// give a single number, and otherwise each nonzero one is named with its half.
TEST(WordReadingTest, NameHexDecimalInstructionsAndTheLines) {
  const TWord loadAdd = Instructions(Code(Opcode::Load), 0x00A, Code(Opcode::Add), 0x123);
  // The decimal is the whole word read as one number: $01 00 A0 51 23 is 2^32 + 10506531 =
  // 4305473827.
  const std::string loadAddHead =
      "Word $00A\n\rHex: 01 00 A0 51 23\n\rDecimal: 4305473827\n\r"
      "Instructions: LOAD M($00A) | ADD M($123)";
  const struct {
    std::string Name;
    TWord Word;
    // The source line that placed each half, 0 when no line did. The first row, with 0 and 0,
    // expects no "Placed by" text at all.
    std::uint32_t Left, Right;
    std::string Reading;
  } cases[] = {
      {"AC", W("80 00 00 00 05"), 0, 0,
       "AC\n\rHex: 80 00 00 00 05\n\rDecimal: -5\n\r"
       "Instructions: opcode $80 address $000 | opcode $00 address $005"},
      {WordName(0x3FF), W("80 00 00 00 00"), 9, 9,
       "Word $3FF\n\rHex: 80 00 00 00 00\n\rDecimal: -0\n\r"
       "Instructions: opcode $80 address $000 | opcode $00 address $000\n\rPlaced by line 9"},
      {WordName(0x00A), loadAdd, 3, 4, loadAddHead + "\n\rPlaced by line 3 (left) and line 4 (right)"},
      {WordName(0x00A), loadAdd, 3, 0, loadAddHead + "\n\rPlaced by line 3 (left)"},
      {WordName(0x00A), loadAdd, 0, 12, loadAddHead + "\n\rPlaced by line 12 (right)"},
  };
  for (const auto& c : cases) EXPECT_EQ(WordReading(c.Name, c.Word, c.Left, c.Right), c.Reading);
}

// The fraction is the magnitude divided by 2^39, with the sign in front. B0 is binary 1 0110000,
// so the sign is set and the rest is 1/4 + 1/8 = 0.375. Trailing zeros are dropped, and the mark
// appears only when twelve digits cannot hold the exact value.
TEST(FractionTextTest, ExactUpToTwelveDigitsThenRoundedAndMarked) {
  const struct {
    const char* Word;
    const char* Text;
  } cases[] = {
      {"00 00 00 00 00", "0"},
      {"80 00 00 00 00", "-0"},
      {"40 00 00 00 00", "0.5"},
      {"B0 00 00 00 00", "-0.375"},
      {"00 08 00 00 00", "0.000244140625"},     // 2^-12: twelve digits, exact
      {"00 00 00 08 00", "≈ 0.000000003725"},   // 2^-28 = 0.0000000037252...
      {"00 00 00 00 01", "≈ 0.000000000002"},   // 2^-39 = 0.0000000000018...
      {"0C CC CC CC CD", "≈ 0.1"},              // the word nearest 0.1: carried over its 9s
      {"FF FF FF FF FF", "≈ -0.999999999998"},  // -(1 - 2^-39)
  };
  for (const auto& c : cases) EXPECT_EQ(FractionText(W(c.Word)), c.Text) << c.Word;
}

// The sign is also the top bit of the left opcode, so the bit text sets it apart and leaves seven
// bits of that opcode: $B0 shows as 1 0110000, although the instruction text still calls it opcode
// $B0.
TEST(WordReadingTest, InFullTheFractionTheBitsAndTheirFields) {
  const TWord loadAdd = Instructions(Code(Opcode::Load), 0x00A, Code(Opcode::Add), 0x123);
  EXPECT_EQ(BitsText(loadAdd), "0 0000001 000000001010 | 00000101 000100100011");
  EXPECT_EQ(BitsText(W("80 00 00 00 0C")), "1 0000000 000000000000 | 00000000 000000001100");
  EXPECT_EQ(WordReading(WordName(0x00A), W("B0 00 00 00 0C"), 2, 2, {}, true),
            "Word $00A\n\rHex: B0 00 00 00 0C\n\rDecimal: -206158430220\n\r"
            "Fraction: ≈ -0.375000000022\n\r"
            "Instructions: opcode $B0 address $000 | opcode $00 address $00C\n\r"
            "Bits (sign, left opcode and address, right opcode and address): "
            "1 0110000 000000000000 | 00000000 000000001100\n\r"
            "Placed by line 2");
}

// One instruction in the half at word 5, its operand M($00A); the step is
// taken and then explained from its history record.
struct StepCase {
  const char* Name;
  Opcode Op;
  // The address written into the instruction. It is not $00A in each row: the whole-word store
  // uses $004, one jump uses $7D0, and instructions without an operand use 0.
  std::uint16_t X;
  const char* AC;
  const char* MQ;
  // The word put at $00A before the step, whatever X is.
  const char* MX;
  const char* Instruction;
  const char* Effect;
};

// GoogleTest finds this by its name and argument types and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.Name; }

// The bool chooses the half that holds the instruction, true for the right one.
class ExplainStepTest : public ::testing::TestWithParam<std::tuple<StepCase, bool>> {};

TEST_P(ExplainStepTest, WrittenFormCellAndEffectInDecimal) {
  const auto& [c, right] = GetParam();
  TIAS machine;
  WriteHalf(machine.Memory[5], right, Code(c.Op), c.X);
  machine.Memory[0x00A] = W(c.MX);
  machine.AC = W(c.AC);
  machine.MQ = W(c.MQ);
  // The step starts at word 5, so PC and RightHalf have to match the half written above; otherwise
  // another, empty half would be executed.
  machine.PC = 5;
  machine.RightHalf = right;
  ErrorCode error = NoError;
  Step(machine, error);
  ASSERT_EQ(error, NoError);

  // The machine is passed as it stands after the step, when a result may have replaced an operand.
  // For "AC 5 + 7 = 12" AC already holds 12, so the 5 cannot simply be read from it.
  const TStepExplanation e = ExplainStep(machine.History.Items.back(), machine);
  EXPECT_EQ(e.Instruction, c.Instruction);
  EXPECT_EQ(e.Cell, right ? "005:R" : "005:L");
  EXPECT_EQ(e.Effect, c.Effect);
  EXPECT_EQ(ExplanationText(e), e.Instruction + " at " + e.Cell + "\n\r" + e.Effect);
}

const char* const Zero = "00 00 00 00 00";
const char* const Five = "00 00 00 00 05";
const char* const Seven = "00 00 00 00 07";
// The sign bit with magnitude 7.
const char* const MinusSeven = "80 00 00 00 07";

// Combine runs each case in both halves. Some results need working out. The largest product, (2^39
// - 1)^2 = (2^38 - 1) * 2^40 + 1, leaves 2^38 - 1 in AC and 1 in MQ, and is too long for 64 bits,
// so its text gives no total. Division truncates toward zero: -7 = -3 * 2 + -1. RSH halves the
// magnitude and keeps the sign, hence -3. JUMP+ goes by the sign bit, so -0 does not jump. The
// address stores take the low twelve bits of AC, sign ignored: 80 00 00 0A BC gives $ABC.
INSTANTIATE_TEST_SUITE_P(
    EveryInstruction, ExplainStepTest,
    ::testing::Combine(
        ::testing::Values(
            StepCase{"EmptyHalf", Opcode::None, 0x00A, Five, Zero, Seven, "opcode $00 address $00A",
                     "empty half: nothing done"},
            StepCase{"Load", Opcode::Load, 0x00A, Five, Zero, MinusSeven, "LOAD M($00A)",
                     "AC := -7"},
            StepCase{"LoadNegative", Opcode::LoadNegative, 0x00A, Five, Zero, MinusSeven,
                     "LOAD -M($00A)", "AC := -(-7) = 7"},
            StepCase{"LoadAbsolute", Opcode::LoadAbsolute, 0x00A, Five, Zero, MinusSeven,
                     "LOAD |M($00A)|", "AC := |-7| = 7"},
            StepCase{"LoadNegativeAbsolute", Opcode::LoadNegativeAbsolute, 0x00A, Five, Zero, Seven,
                     "LOAD -|M($00A)|", "AC := -|7| = -7"},
            StepCase{"Add", Opcode::Add, 0x00A, Five, Zero, Seven, "ADD M($00A)", "AC 5 + 7 = 12"},
            StepCase{"AddANegative", Opcode::Add, 0x00A, Five, Zero, MinusSeven, "ADD M($00A)",
                     "AC 5 + (-7) = -2"},
            StepCase{"AddBeyond39Bits", Opcode::Add, 0x00A, "7F FF FF FF FF", Zero,
                     "00 00 00 00 01", "ADD M($00A)",
                     "AC 549755813887 + 1 = 0 (magnitude modulo 2^39)"},
            StepCase{"Subtract", Opcode::Subtract, 0x00A, Five, Zero, Seven, "SUB M($00A)",
                     "AC 5 - 7 = -2"},
            StepCase{"AddAbsolute", Opcode::AddAbsolute, 0x00A, Five, Zero, MinusSeven,
                     "ADD |M($00A)|", "AC 5 + |-7| = 12"},
            StepCase{"SubtractAbsolute", Opcode::SubtractAbsolute, 0x00A, Five, Zero, MinusSeven,
                     "SUB |M($00A)|", "AC 5 - |-7| = -2"},
            StepCase{"LoadMQFromMemory", Opcode::LoadMQFromMemory, 0x00A, Five, Zero, MinusSeven,
                     "LOAD MQ,M($00A)", "MQ := -7"},
            StepCase{"LoadMQ", Opcode::LoadMQ, 0, Five, MinusSeven, Zero, "LOAD MQ",
                     "AC := MQ = -7"},
            StepCase{"Multiply", Opcode::Multiply, 0x00A, Zero, "00 00 00 00 06", Seven,
                     "MUL M($00A)", "MQ 6 × 7 = 42: AC 0, MQ 42"},
            StepCase{"MultiplyNegative", Opcode::Multiply, 0x00A, Zero, "80 00 00 00 03",
                     "00 00 00 00 04", "MUL M($00A)", "MQ -3 × 4 = -12: AC -0, MQ 12"},
            StepCase{"MultiplyBeyond63Bits", Opcode::Multiply, 0x00A, Zero, "7F FF FF FF FF",
                     "7F FF FF FF FF", "MUL M($00A)", "MQ 549755813887 × 549755813887: "
                     "AC 274877906943, MQ 1"},
            StepCase{"Divide", Opcode::Divide, 0x00A, "00 00 00 00 64", Zero, Seven, "DIV M($00A)",
                     "AC 100 ÷ 7: quotient MQ 14, remainder AC 2"},
            StepCase{"DivideNegative", Opcode::Divide, 0x00A, MinusSeven, Zero, "00 00 00 00 02",
                     "DIV M($00A)", "AC -7 ÷ 2: quotient MQ -3, remainder AC -1"},
            StepCase{"JumpLeft", Opcode::JumpLeft, 0x00A, Five, Zero, Zero, "JUMP M($00A,0:19)",
                     "jumps to 00A:L"},
            StepCase{"JumpRightBeyondMemory", Opcode::JumpRight, 0x7D0, Five, Zero, Zero,
                     "JUMP M($7D0,20:39)", "jumps to 7D0:R, beyond memory: the program ends"},
            StepCase{"JumpPlusTaken", Opcode::JumpPlusLeft, 0x00A, Zero, Zero, Zero,
                     "JUMP+ M($00A,0:19)", "AC ≥ 0: jumps to 00A:L"},
            StepCase{"JumpPlusNotTaken", Opcode::JumpPlusRight, 0x00A, MinusSeven, Zero, Zero,
                     "JUMP+ M($00A,20:39)", "AC < 0: no jump"},
            StepCase{"JumpPlusNotOnNegativeZero", Opcode::JumpPlusRight, 0x00A, "80 00 00 00 00",
                     Zero, Zero, "JUMP+ M($00A,20:39)", "AC -0 counts as < 0: no jump"},
            StepCase{"StoreLeftAddress", Opcode::StoreLeftAddress, 0x00A, "00 00 00 01 23", Zero,
                     "01 00 A0 51 23", "STOR M($00A,8:19)", "left address of M($00A) := $123"},
            StepCase{"StoreRightAddress", Opcode::StoreRightAddress, 0x00A, "80 00 00 0A BC", Zero,
                     "01 00 A0 51 23", "STOR M($00A,28:39)", "right address of M($00A) := $ABC"},
            StepCase{"ShiftLeft", Opcode::ShiftLeft, 0, MinusSeven, Zero, Zero, "LSH",
                     "AC -7 × 2 = -14"},
            StepCase{"ShiftRight", Opcode::ShiftRight, 0, MinusSeven, Zero, Zero, "RSH",
                     "AC -7 ÷ 2 = -3"},
            StepCase{"Store", Opcode::Store, 0x004, "00 00 00 00 0C", Zero, Zero, "STOR M($004)",
                     "M($004) := 12"},
            StepCase{"Halt", Opcode::Halt, 0, Five, Zero, Zero, "HALT", "the program ends"}),
        ::testing::Bool()),
    [](const auto& info) {
      // Test names must be unique and made of letters, digits and underscores. Each case name
      // occurs twice, so the half is appended, as in Load_Right.
      return std::string(std::get<0>(info.param).Name) +
             (std::get<1>(info.param) ? "_Right" : "_Left");
    });

TEST(ExplainStepTest, AStoreIntoItsOwnWordIsReadAsItWasBefore) {
  // STOR M($005) in word 5: afterwards the word holds AC, and yet the step
  // explained is the store that was there.
  for (const Opcode op : {Opcode::Store, Opcode::StoreLeftAddress}) {
    TIAS machine;
    machine.Memory[5] = Instructions(Code(op), 0x005, Code(Opcode::Halt), 0);
    machine.AC = W("00 00 00 00 0C");
    machine.PC = 5;
    ErrorCode error = NoError;
    Step(machine, error);
    // Makes sure the store did change its own word; with an unchanged word, an explanation read
    // from current memory would pass as well. After the whole-word store the left half reads as
    // opcode $00, and after the address store its address is $00C instead of $005.
    ASSERT_NE(machine.Memory[5], Instructions(Code(op), 0x005, Code(Opcode::Halt), 0));
    const TStepExplanation e = ExplainStep(machine.History.Items.back(), machine);
    EXPECT_EQ(e.Instruction, WrittenForm(Code(op), 0x005));
    EXPECT_EQ(e.Cell, "005:L");
    // AC holds 12, so the address store writes its low twelve bits, $00C.
    EXPECT_EQ(e.Effect, op == Opcode::Store ? "M($005) := 12" : "left address of M($005) := $00C");
  }
}

// A failing half at word 5, M($00A) zero; the machine stays on it.
struct FailureCase {
  const char* Name;
  // A plain byte rather than the enum, so that a row can hold $11, which belongs to no
  // instruction.
  std::uint8_t Opcode;
  std::uint16_t X;
  ErrorCode Error;
  const char* Instruction;
  const char* Effect;
};

// The rows separate the causes of failure. $400 is the first address past $3FF, and LSH fails on
// it although its written form shows no address. The unknown opcode has address $005, which lies
// inside memory, so only the opcode can be at fault.
TEST(ExplainFailureTest, InstructionCellAndTheReasonInNumbers) {
  const FailureCase cases[] = {
      {"DivisionByZero", Code(Opcode::Divide), 0x00A, DivisionByZero, "DIV M($00A)",
       "AC 100 ÷ 0: division by zero"},
      {"AddressBeyondMemory", Code(Opcode::Load), 0x7D0, AccessViolation, "LOAD M($7D0)",
       "address $7D0 is beyond memory ($000 to $3FF)"},
      {"NoAddressBelow1024", Code(Opcode::ShiftLeft), 0x400, AccessViolation, "LSH",
       "address $400 is beyond memory ($000 to $3FF)"},
      {"UnknownOpcode", 0x11, 0x005, UnknownCommand, "opcode $11 address $005",
       "opcode $11 is no instruction"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const bool right : {false, true}) {
      TIAS machine;
      WriteHalf(machine.Memory[5], right, c.Opcode, c.X);
      // Hex 64 is the 100 that the division's text must show.
      machine.AC = W("00 00 00 00 64");
      machine.PC = 5;
      machine.RightHalf = right;
      ErrorCode error = NoError;
      Step(machine, error);
      ASSERT_EQ(error, c.Error);

      // No record is passed here: a failed step leaves PC and RightHalf on the failing half, so
      // the machine itself still shows what could not be done. Stepping on or undoing first would
      // lose that.
      const TStepExplanation failed = ExplainFailure(machine, error);
      EXPECT_EQ(failed.Instruction, c.Instruction);
      EXPECT_EQ(failed.Cell, right ? "005:R" : "005:L");
      EXPECT_EQ(failed.Effect, c.Effect);
      // The failed step's own record tells the same.
      const TStepExplanation step = ExplainStep(machine.History.Items.back(), machine);
      EXPECT_EQ(step.Instruction, failed.Instruction);
      EXPECT_EQ(step.Cell, failed.Cell);
      EXPECT_EQ(step.Effect, failed.Effect);
    }
  }
}

TEST(ExplainStepTest, EveryOpcodeAndHalfGivesATextAndNeverFails) {
  // All 256 opcodes with addresses inside and beyond memory: each explained
  // step names its written form and says something.
  for (int opcode = 0; opcode < 256; ++opcode) {
    // Address 5 is the instruction's own word, so stores overwrite what is being explained; $FFF
    // is beyond memory; and word 0 is empty, which makes a division by it fail.
    for (const std::uint16_t x : {std::uint16_t{0}, std::uint16_t{5}, std::uint16_t{0xFFF}}) {
      TIAS machine;
      // Odd opcodes go into the right half and even ones into the left, so both halves are used
      // without running each opcode twice.
      WriteHalf(machine.Memory[5], opcode % 2 == 1, static_cast<std::uint8_t>(opcode), x);
      machine.PC = 5;
      machine.RightHalf = opcode % 2 == 1;
      ErrorCode error = NoError;
      Step(machine, error);
      const TStepExplanation e = ExplainStep(machine.History.Items.back(), machine);
      ASSERT_EQ(e.Instruction, WrittenForm(static_cast<std::uint8_t>(opcode), x)) << opcode;
      ASSERT_FALSE(e.Effect.empty()) << opcode << " " << x;
      if (error != NoError) {
        // When the step failed, its record and the stopped machine have to give the same reason,
        // as in the failure table above but here for whichever opcodes and addresses fail.
        ASSERT_EQ(e.Effect, ExplainFailure(machine, error).Effect) << opcode;
      }
    }
  }
}

}  // namespace
}  // namespace kestrin
