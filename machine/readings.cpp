/*
 * Turns words and executed steps into readable text without changing the machine or keeping state
 * between calls. Numbers go through DecimalText, which consults the sign bit so that the negative
 * zero stays visible. ExplainStep takes the operands from the state before the step and the
 * results from the machine after it; sums are computed again just to tell whether the word
 * wrapped. It and ExplainFailure both hand failures to FailureEffect, so a failing step reads the
 * same whether it is met live or in the history.
 */
#include "machine/readings.h"

#include <cstdlib>
#include <limits>

#include "machine/cell_text.h"
#include "machine/instructions.h"

namespace kestrin {
namespace {

// Reads the sign bit itself, because ToInt64 gives 0 for both zeros: 80 00 00 00 00 is negative
// here although its value is not below 0.
bool IsNegative(const TWord& word) { return (word.Bytes[0] & SignBit) != 0; }

std::int64_t Magnitude(const TWord& word) { return std::llabs(ToInt64(word)); }

// open, text, close; built in place, which also keeps g++ 12 from a false
// -Wrestrict warning on a literal added in front of a temporary string.
std::string Enclosed(std::string_view open, const std::string& text, std::string_view close) {
  std::string enclosed(open);
  enclosed += text;
  enclosed += close;
  return enclosed;
}

// An operand after an operator: a negative one in parentheses, "5 + (-7)".
std::string Operand(const TWord& word) {
  // The negative zero counts as negative too and reads "(-0)".
  return IsNegative(word) ? Enclosed("(", DecimalText(word), ")") : DecimalText(word);
}

// A sum or difference whose exact value the word could not hold says so,
// since the equation shown would otherwise look wrong.
std::string WrapNote(std::int64_t exact) {
  // The smallest value that gets the note is 2^39: 549755813887 + 1 = 549755813888 exceeds
  // MaxMagnitude, and the word keeps magnitude 0.
  return std::llabs(exact) > MaxMagnitude ? " (magnitude modulo 2^39)" : "";
}

// "AC 5 + 7 = 12" and its kin: AC before, the operator, the operand as
// shown, and AC after.
std::string Arithmetic(const TWord& ac, std::string_view op, const std::string& operand,
                       std::int64_t exact, const TWord& result) {
  // The result shown is the word the machine holds; exact decides nothing but the note.
  return "AC " + DecimalText(ac) + " " + std::string(op) + " " + operand + " = " +
         DecimalText(result) + WrapNote(exact);
}

// The product of two words as the machine forms it: the sign of either
// factor's sign bits, so that -0 × 5 gives -0. Empty when it does not fit in
// 63 bits, for then only the two registers can show it.
std::string ProductText(const TWord& a, const TWord& b) {
  const std::int64_t ma = Magnitude(a), mb = Magnitude(b);
  // Dividing the limit tests for overflow before the multiplication, since signed overflow would
  // be undefined; ma != 0 guards the division. With ma = 2^25 the quotient is 2^38 - 1, so mb =
  // 2^38 already gives the empty text.
  if (ma != 0 && mb > std::numeric_limits<std::int64_t>::max() / ma) return {};
  const bool negative = IsNegative(a) != IsNegative(b);
  // The sign is added as text because an integer product of 0 could not carry it.
  return (negative ? "-" : "") + std::to_string(ma * mb);
}

std::string JumpText(std::uint16_t x, bool right) {
  std::string text = "jumps to " + CellText(x, right);
  // An address past memory is told as an ending here, not as a failure, unlike an operand's
  // address in FailureEffect.
  if (x >= MemorySize) text += ", beyond memory: the program ends";
  return text;
}

std::string ConditionalJumpText(const TWord& ac, std::uint16_t x, bool right) {
  if (!IsNegative(ac)) return "AC ≥ 0: " + JumpText(x, right);
  // The sign bit decides, so the negative zero does not jump.
  return ToInt64(ac) == 0 ? "AC -0 counts as < 0: no jump" : "AC < 0: no jump";
}

// Why the half (code, x) failed, m being the word at x when x is in memory.
std::string FailureEffect(ErrorCode error, std::uint8_t code, std::uint16_t x, const TWord& ac,
                          const TWord& m) {
  // m is read for DivisionByZero alone, so callers may pass a zero word when x lies beyond memory.
  switch (error) {
    case AccessViolation:
      return "address " + AddressText(x) + " is beyond memory (" + AddressText(0) + " to " +
             AddressText(MemorySize - 1) + ")";
    case UnknownCommand:
      return "opcode $" + ByteToHex(code) + " is no instruction";
    case DivisionByZero:
      return "AC " + DecimalText(ac) + " ÷ " + Operand(m) + ": division by zero";
    default:
      return std::string(ErrorName(error));
  }
}

}  // namespace

std::string DecimalText(const TWord& word) {
  const std::int64_t value = ToInt64(word);
  return value == 0 && IsNegative(word) ? "-0" : std::to_string(value);
}

std::string NamedForm(std::uint8_t opcode, std::uint16_t address, TWordNames names) {
  std::string text = WrittenForm(opcode, address);
  const TInstruction* entry = FindByOpcode(opcode);
  // The size test must come before the indexing, as names may be shorter than memory. An
  // instruction whose role is None makes no use of its address, so a name there would mislead.
  if (entry != nullptr && entry->Role != TAddressRole::None && address < names.size() &&
      !names[address].empty())
    ((text += " (") += names[address]) += ')';
  return text;
}

std::string InstructionsText(const TWord& word, TWordNames names) {
  std::uint8_t code = 0;
  std::uint16_t x = 0;
  DecodeHalf(word, false, code, x);
  std::string text = NamedForm(code, x, names) + " | ";
  // Reuses code and x, so the left half's text has to be finished before this call.
  DecodeHalf(word, true, code, x);
  return text + NamedForm(code, x, names);
}

std::string FractionText(const TWord& word) {
  constexpr int Shown = 12;
  std::uint64_t rest = static_cast<std::uint64_t>(std::llabs(ToInt64(word)));
  // Digit by digit: rest stays below 2^39, so ten times it fits.
  std::string digits;
  // Lets a thirteenth digit in, which serves for rounding and shows that twelve were not enough.
  while (rest != 0 && digits.size() <= Shown) {
    rest *= 10;
    // The part above bit 39 is the next digit, and the mask below keeps the remainder. For 0.375,
    // rest is 3 × 2^36; ten times that is 3.75 × 2^39, giving 3, then 7, then 5 with rest 0.
    digits += static_cast<char>('0' + (rest >> 39));
    rest &= static_cast<std::uint64_t>(MaxMagnitude);
  }
  std::string text = IsNegative(word) ? "-0" : "0";
  // Twelve digits or fewer mean that rest ran out, so the text is exact; a zero has no digits and
  // gets no point.
  if (digits.size() <= Shown) return digits.empty() ? text : text + "." + digits;
  // Rounded half up at the thirteenth digit. Twelve nines and a five would
  // take 1 - 5e-13 or more, which no magnitude below 1 - 2^-39 reaches, so
  // a carry stops before the point.
  const bool up = digits.back() >= '5';
  // Drops the rounding digit before the carry runs. Magnitude 1 gives 0000000000018: the 8 rounds
  // up, and the twelve digits left end in 2.
  digits.pop_back();
  for (std::size_t i = digits.size(); up && i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return "≈ " + text + (digits.empty() ? "" : "." + digits);
}

constexpr std::string_view BitsLine = "Bits (sign, left opcode and address, right opcode and address): ";

std::string BitsText(const TWord& word) {
  std::string bits;
  for (int i = 0; i < 40; ++i) {
    if (i == 1 || i == 8 || i == 28) bits += ' ';
    if (i == 20) bits += " | ";
    // Bit 0 is the top bit of Bytes[0]. Bit 20, the first of the right half, is in Bytes[2],
    // shifted down by 7 - 4 = 3.
    bits += (word.Bytes[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
  }
  return bits;
}

std::string WordReading(std::string_view name, const TWord& word, std::uint32_t leftLine,
                        std::uint32_t rightLine, TWordNames names, bool inFull) {
  const std::string lineBreak(LineBreak);
  std::string text = std::string(name) + lineBreak + "Hex: " + ToHexText(word) + lineBreak +
                     "Decimal: " + DecimalText(word) + lineBreak;
  if (inFull) text += "Fraction: " + FractionText(word) + lineBreak;
  text += "Instructions: " + InstructionsText(word, names);
  if (inFull) ((text += lineBreak) += BitsLine) += BitsText(word);
  const auto line = [](std::uint32_t n) { return "line " + std::to_string(n); };
  if (leftLine != 0 && leftLine == rightLine) {
    text += lineBreak + "Placed by " + line(leftLine);
  } else if (leftLine != 0 && rightLine != 0) {
    text += lineBreak + "Placed by " + line(leftLine) + " (left) and " + line(rightLine) + " (right)";
  } else if (leftLine != 0 || rightLine != 0) {
    text += lineBreak + "Placed by " + (leftLine != 0 ? line(leftLine) + " (left)" : line(rightLine) + " (right)");
  }
  return text;
}

std::string WordName(std::uint16_t address) { return "Word " + AddressText(address); }

TStepExplanation ExplainStep(const THistoryItem& before, const TIAS& after, TWordNames names) {
  // Memory as it was before the step: only the word the step overwrote
  // differs, and the record keeps it.
  const auto wordBefore = [&](std::uint16_t i) -> TWord {
    // Keeps an address beyond memory from indexing the array; the zero word returned is a mere
    // filler.
    if (i >= MemorySize) return {};
    return before.CellIndex == i ? before.Cell : after.Memory[i];
  };
  std::uint8_t code = 0;
  std::uint16_t x = 0;
  ExecutedHalf(after, before, code, x);
  TStepExplanation e{NamedForm(code, x, names), CellText(before.PC, before.RightHalf), {}};
  const TWord m = wordBefore(x);
  const TWord& ac = before.AC;
  const TWord& acAfter = after.AC;

  ErrorCode failure = InstructionError(code, x);
  // InstructionError sees just the code and the address, so the divisor is tested here. ToInt64
  // makes the negative zero a zero divisor as well.
  if (failure == NoError && static_cast<Opcode>(code) == Opcode::Divide && ToInt64(m) == 0)
    failure = DivisionByZero;
  // Must return before the switch: its cases describe results a failed step never produced, and
  // the store cases index Memory with x.
  if (failure != NoError) {
    e.Effect = FailureEffect(failure, code, x, ac, m);
    return e;
  }

  // Both values are below 2^39 in magnitude, so the sums, differences and doubling below are exact
  // in 64 bits.
  const std::int64_t a = ToInt64(ac), v = ToInt64(m);
  switch (static_cast<Opcode>(code)) {
    case Opcode::None:
      e.Effect = "empty half: nothing done";
      break;
    case Opcode::Load:
      e.Effect = "AC := " + DecimalText(acAfter);
      break;
    case Opcode::LoadNegative:
      e.Effect = "AC := -(" + DecimalText(m) + ") = " + DecimalText(acAfter);
      break;
    case Opcode::LoadAbsolute:
      e.Effect = "AC := |" + DecimalText(m) + "| = " + DecimalText(acAfter);
      break;
    case Opcode::LoadNegativeAbsolute:
      e.Effect = "AC := -|" + DecimalText(m) + "| = " + DecimalText(acAfter);
      break;
    case Opcode::Add:
      e.Effect = Arithmetic(ac, "+", Operand(m), a + v, acAfter);
      break;
    case Opcode::Subtract:
      e.Effect = Arithmetic(ac, "-", Operand(m), a - v, acAfter);
      break;
    case Opcode::AddAbsolute:
      // The bars stand in for Operand's parentheses: 5 and -7 read "AC 5 + |-7| = 12".
      e.Effect = Arithmetic(ac, "+", Enclosed("|", DecimalText(m), "|"), a + std::llabs(v), acAfter);
      break;
    case Opcode::SubtractAbsolute:
      e.Effect = Arithmetic(ac, "-", Enclosed("|", DecimalText(m), "|"), a - std::llabs(v), acAfter);
      break;
    case Opcode::LoadMQFromMemory:
      e.Effect = "MQ := " + DecimalText(after.MQ);
      break;
    case Opcode::LoadMQ:
      e.Effect = "AC := MQ = " + DecimalText(acAfter);
      break;
    case Opcode::Multiply: {
      // Uses the MQ from before the step, as the multiplication overwrites it. When the product is
      // empty, the equation is left out and the two registers alone tell the result.
      const std::string product = ProductText(before.MQ, m);
      e.Effect = "MQ " + DecimalText(before.MQ) + " × " + Operand(m) +
                 (product.empty() ? "" : " = " + product) + ": AC " + DecimalText(acAfter) +
                 ", MQ " + DecimalText(after.MQ);
      break;
    }
    case Opcode::Divide:
      // The dividend comes from the old AC, because AC now holds the remainder: 100 ÷ 7 shows
      // quotient MQ 14 and remainder AC 2.
      e.Effect = "AC " + DecimalText(ac) + " ÷ " + Operand(m) + ": quotient MQ " +
                 DecimalText(after.MQ) + ", remainder AC " + DecimalText(acAfter);
      break;
    case Opcode::JumpLeft:
      e.Effect = JumpText(x, false);
      break;
    case Opcode::JumpRight:
      e.Effect = JumpText(x, true);
      break;
    case Opcode::JumpPlusLeft:
      e.Effect = ConditionalJumpText(ac, x, false);
      break;
    case Opcode::JumpPlusRight:
      e.Effect = ConditionalJumpText(ac, x, true);
      break;
    case Opcode::StoreLeftAddress:
    case Opcode::StoreRightAddress: {
      const bool right = static_cast<Opcode>(code) == Opcode::StoreRightAddress;
      std::uint8_t storedCode = 0;
      std::uint16_t stored = 0;
      // Reads the address back from the stored word, so the text shows what memory really holds;
      // storedCode is needed just to make the call.
      DecodeHalf(after.Memory[x], right, storedCode, stored);
      e.Effect = std::string(right ? "right" : "left") + " address of M(" + AddressText(x) +
                 ") := " + AddressText(stored);
      break;
    }
    case Opcode::ShiftLeft:
      e.Effect = Arithmetic(ac, "×", "2", 2 * a, acAfter);
      break;
    case Opcode::ShiftRight:
      // Division truncates toward zero, so -7 gives -3; halving cannot exceed the word, and no
      // wrap note appears.
      e.Effect = Arithmetic(ac, "÷", "2", a / 2, acAfter);
      break;
    case Opcode::Store:
      e.Effect = "M(" + AddressText(x) + ") := " + DecimalText(after.Memory[x]);
      break;
    case Opcode::Halt:
      e.Effect = "the program ends";
      break;
  }
  return e;
}

TStepExplanation ExplainFailure(const TIAS& machine, ErrorCode error, TWordNames names) {
  // A jump may have left PC beyond memory, where indexing would be invalid; a zero word is decoded
  // instead.
  const TWord word = machine.PC < MemorySize ? machine.Memory[machine.PC] : TWord{};
  std::uint8_t code = 0;
  std::uint16_t x = 0;
  DecodeHalf(word, machine.RightHalf, code, x);
  TStepExplanation e{NamedForm(code, x, names), CellText(machine.PC, machine.RightHalf), {}};
  const TWord m = x < MemorySize ? machine.Memory[x] : TWord{};
  // The caller supplies the error, whereas ExplainStep has to work it out from the instruction and
  // the divisor.
  e.Effect = FailureEffect(error, code, x, machine.AC, m);
  return e;
}

std::string ExplanationText(const TStepExplanation& explanation) {
  constexpr std::string_view At = " at ";
  std::string text;
  // Reserves the exact final length, so the appends below need no further allocation; a part added
  // there belongs in this sum too.
  text.reserve(explanation.Instruction.size() + At.size() + explanation.Cell.size() + LineBreak.size() +
               explanation.Effect.size());
  ((((text += explanation.Instruction) += At) += explanation.Cell) += LineBreak) += explanation.Effect;
  return text;
}

}  // namespace kestrin
