#include "machine/cycle.h"

#include <array>

#include "machine/cell_text.h"
#include "machine/instructions.h"

namespace kestrin {
namespace {

constexpr std::string_view RewroteOwnRightHalf =
    "This instruction rewrote the right half of its own word: the IAS would go on with the old "
    "right instruction, already in IBR, but this machine reads the new one from memory.";
constexpr std::string_view ReadAfterRewrite =
    "The left instruction rewrote this half after IBR took it: the IAS would execute the old "
    "instruction from IBR, but this machine read the new one from memory.";
constexpr std::string_view IntegerProduct =
    "This machine multiplies integers, so a product below 2^40 stands in MQ with its sign in AC, "
    "where the IAS multiplied fractions and kept the leading part of the product in AC.";
constexpr std::string_view OwnHalt =
    "HALT is this machine's own instruction: the IAS had none that ends the program. Here PC is "
    "set to $400, past the last word, and the program ends.";
constexpr std::string_view NextWordAtEnd =
    "This machine moves PC to the next word once the right instruction is done, where the IAS "
    "added 1 to PC as it fetched the right instruction, before executing it.";
constexpr std::string_view IntegerQuotient =
    "This machine divides integers, so MQ gets the quotient truncated toward zero and AC the "
    "remainder, where the IAS divided fractions.";

constexpr TRegisterSet Bit(TRegister r) { return RegisterBit(r); }

// Bits 20 to 39 of a word: its right instruction, as IBR holds it.
std::uint32_t RightBits(const TWord& word) {
  return static_cast<std::uint32_t>(word.Bytes[2] % 16) << 16 |
         static_cast<std::uint32_t>(word.Bytes[3]) << 8 | word.Bytes[4];
}

// Memory word Address as it was before steps from, from + 1 and from + 2 of
// the history: the oldest record from that step on that overwrote it holds
// it, else it is as it stands (before step Count, the machine's memory). An
// address beyond memory stands for no word.
struct TWordBack {
  std::uint16_t Address;
  std::array<const TWord*, 3> Before{};
};

// Fills in two words in one pass over the records from step from on: a full
// history is long, and most words are never overwritten. Each record that
// overwrote a word answers for every step up to it not yet answered for.
void ReadBack(const TIAS& machine, std::size_t from, TWordBack& first, TWordBack& second) {
  constexpr std::uint16_t Done = 0xFFFF;  // matches no record
  const std::vector<THistoryItem>& items = machine.History.Items;
  const std::size_t count = items.size();
  std::array<TWordBack*, 2> words{&first, &second};
  std::array<std::uint16_t, 2> sought{first.Address, second.Address};
  std::array<std::size_t, 2> answered{0, 0};
  for (std::size_t k = 0; k < 2; ++k)
    if (sought[k] >= MemorySize) sought[k] = Done;
  for (std::size_t j = from; sought[0] != Done || sought[1] != Done; ++j) {
    while (j < count && items[j].CellIndex != sought[0] && items[j].CellIndex != sought[1]) ++j;
    if (j == count) break;
    for (std::size_t k = 0; k < 2; ++k) {
      if (items[j].CellIndex != sought[k]) continue;
      std::size_t& t = answered[k];
      for (; t < 3 && from + t <= j; ++t) words[k]->Before[t] = &items[j].Cell;
      if (t == 3) sought[k] = Done;
    }
  }
  for (std::size_t k = 0; k < 2; ++k)
    if (words[k]->Address < MemorySize)
      for (std::size_t t = answered[k]; t < 3; ++t)
        words[k]->Before[t] = &machine.Memory[words[k]->Address];
}

// What one step of the history found and left, read from its record, the
// records after it and the machine.
struct TStepFacts {
  THistoryItem Record;
  TWord Word;                   // the word of the instruction, before the step
  std::uint8_t Code = 0;
  std::uint16_t X = 0;
  TWord Operand, OperandAfter;  // M(X) before and after; zero beyond memory
  TWord ACAfter, MQAfter;
  std::uint16_t PCAfter = 0;
  bool RightAfter = false;
  ErrorCode Error = NoError;
};

// The record of the step and the registers after it, memory aside.
TStepFacts Registers(const TIAS& machine, std::size_t step) {
  const std::vector<THistoryItem>& items = machine.History.Items;
  TStepFacts f;
  f.Record = items[step];
  if (step + 1 < items.size()) {
    const THistoryItem& next = items[step + 1];
    f.ACAfter = next.AC;
    f.MQAfter = next.MQ;
    f.PCAfter = next.PC;
    f.RightAfter = next.RightHalf;
  } else {
    f.ACAfter = machine.AC;
    f.MQAfter = machine.MQ;
    f.PCAfter = machine.PC;
    f.RightAfter = machine.RightHalf;
  }
  return f;
}

// The memory words of step number step: the instruction's word before it
// and the operand before and after it; own is 1 when the words are read
// back from the step before it, for its word too, else 0. A step that
// failed left the position as it was; every other step moves on, but for a
// jump onto itself, and a jump cannot fail.
void ReadMemory(const TIAS& machine, std::size_t step, std::size_t own, TWordBack& instruction,
                TStepFacts& f) {
  const std::size_t from = step - own;
  // The operand is read back with the instruction's word, at the address
  // the instruction holds now; only a later step that rewrote it makes
  // that address wrong, and the operand is then read back once more.
  std::uint8_t code = 0;
  std::uint16_t x = 0;
  DecodeHalf(machine.Memory[instruction.Address], f.Record.RightHalf, code, x);
  TWordBack operand{x};
  ReadBack(machine, from, instruction, operand);
  f.Word = *instruction.Before[own];
  DecodeHalf(f.Word, f.Record.RightHalf, f.Code, f.X);
  if (f.X < MemorySize) {
    if (f.X != x) {
      operand = {f.X};
      TWordBack none{MemorySize};
      ReadBack(machine, from, operand, none);
    }
    f.Operand = *operand.Before[own];
    f.OperandAfter = *operand.Before[own + 1];
  }
  if (!IsJump(f.Code) && f.PCAfter == f.Record.PC && f.RightAfter == f.Record.RightHalf) {
    const ErrorCode before = InstructionError(f.Code, f.X);
    f.Error = before != NoError ? before : DivisionByZero;
  }
}

// The cycle as it grows: the registers as they stand, and each transfer
// with a copy of them.
struct TBuilder {
  TCycle& Cycle;
  TRegisters R;
  TCyclePhase Phase = TCyclePhase::Fetch;
  bool PCWritten = false;

  void Add(std::string_view text, TRegister written, TRegisterSet read, const TWord& stored = {}) {
    if (written == TRegister::PC) PCWritten = true;
    if (written == TRegister::IR || written == TRegister::IBR || written == TRegister::MAR ||
        written == TRegister::MBR)
      R.Known |= Bit(written);
    Cycle.Transfers.push_back({Phase, text, written, read, R, stored});
  }
};

void Execute(TBuilder& b, const TStepFacts& f) {
  b.Phase = TCyclePhase::Execute;
  const auto operand = [&] {
    b.R.MBR = f.Operand;
    b.Add("MBR ← M(MAR)", TRegister::MBR, Bit(TRegister::Memory) | Bit(TRegister::MAR));
  };
  const auto ac = [&](std::string_view text, TRegisterSet read) {
    b.R.AC = f.ACAfter;
    b.Add(text, TRegister::AC, read);
  };
  const auto mq = [&](std::string_view text, TRegisterSet read) {
    b.R.MQ = f.MQAfter;
    b.Add(text, TRegister::MQ, read);
  };
  const auto pc = [&](std::string_view text, TRegisterSet read) {
    b.R.PC = f.PCAfter;
    b.R.RightHalf = f.RightAfter;
    b.Add(text, TRegister::PC, read);
  };
  const auto store = [&](std::string_view text, TRegisterSet read) {
    b.Add(text, TRegister::Memory, read | Bit(TRegister::MAR), f.OperandAfter);
  };
  constexpr TRegisterSet AC = Bit(TRegister::AC), MQ = Bit(TRegister::MQ),
                         MBR = Bit(TRegister::MBR), MAR = Bit(TRegister::MAR);
  // The sign bit decides, so -0 counts as below 0.
  const bool acNonNegative = (f.Record.AC.Bytes[0] & SignBit) == 0;
  const auto jumpIfNonNegative = [&](std::string_view text) {
    if (acNonNegative) {
      pc(text, AC | MAR);
    } else {
      b.Add("AC < 0: no jump", TRegister::None, AC);
    }
  };
  const auto storeAddress = [&](std::string_view text) {
    operand();
    b.R.MBR = f.OperandAfter;
    b.Add(text, TRegister::MBR, AC | MBR);
    store("M(MAR) ← MBR", MBR);
  };

  switch (static_cast<Opcode>(f.Code)) {
    case Opcode::None:
      break;
    case Opcode::Load:
      operand();
      ac("AC ← MBR", MBR);
      break;
    case Opcode::LoadNegative:
      operand();
      ac("AC ← -MBR", MBR);
      break;
    case Opcode::LoadAbsolute:
      operand();
      ac("AC ← |MBR|", MBR);
      break;
    case Opcode::LoadNegativeAbsolute:
      operand();
      ac("AC ← -|MBR|", MBR);
      break;
    case Opcode::Add:
      operand();
      ac("AC ← AC + MBR", AC | MBR);
      break;
    case Opcode::Subtract:
      operand();
      ac("AC ← AC - MBR", AC | MBR);
      break;
    case Opcode::AddAbsolute:
      operand();
      ac("AC ← AC + |MBR|", AC | MBR);
      break;
    case Opcode::SubtractAbsolute:
      operand();
      ac("AC ← AC - |MBR|", AC | MBR);
      break;
    case Opcode::LoadMQFromMemory:
      operand();
      mq("MQ ← MBR", MBR);
      break;
    case Opcode::LoadMQ:
      ac("AC ← MQ", MQ);
      break;
    case Opcode::Multiply:
      operand();
      // One after the other, as each reads only what the other leaves.
      ac("AC ← MQ × MBR (upper part)", MQ | MBR);
      mq("MQ ← MQ × MBR (lower part)", MQ | MBR);
      b.Cycle.Notes.push_back(IntegerProduct);
      break;
    case Opcode::Divide:
      operand();
      if (f.Error != NoError) break;
      mq("MQ ← AC ÷ MBR", AC | MBR);
      ac("AC ← remainder of AC ÷ MBR", AC | MBR);
      b.Cycle.Notes.push_back(IntegerQuotient);
      break;
    case Opcode::JumpLeft:
      pc("PC ← MAR (left half)", MAR);
      break;
    case Opcode::JumpRight:
      pc("PC ← MAR (right half)", MAR);
      break;
    case Opcode::JumpPlusLeft:
      jumpIfNonNegative("AC ≥ 0: PC ← MAR (left half)");
      break;
    case Opcode::JumpPlusRight:
      jumpIfNonNegative("AC ≥ 0: PC ← MAR (right half)");
      break;
    case Opcode::StoreLeftAddress:
      storeAddress("MBR(8:19) ← AC(28:39)");
      break;
    case Opcode::StoreRightAddress:
      storeAddress("MBR(28:39) ← AC(28:39)");
      break;
    case Opcode::ShiftLeft:
      ac("AC ← AC × 2", AC);
      break;
    case Opcode::ShiftRight:
      ac("AC ← AC ÷ 2", AC);
      break;
    case Opcode::Store:
      store("M(MAR) ← AC", AC);
      break;
    case Opcode::Halt:
      pc("PC ← $400 (the program ends)", 0);
      b.Cycle.Notes.push_back(OwnHalt);
      break;
  }
}

// Whether the left instruction of step number step, whose word was word,
// sent the program to the right half of its word by a jump, rather than
// moving on to it.
bool JumpedToItsRightHalf(const TIAS& machine, std::size_t step, const TWord& word) {
  TStepFacts f = Registers(machine, step);
  DecodeHalf(word, false, f.Code, f.X);
  if (!IsJump(f.Code)) return false;
  // A jump reads no memory word: its cycle needs none.
  TCycle scratch;
  TBuilder b{scratch, {}};
  Execute(b, f);
  return b.PCWritten;
}

}  // namespace

std::string_view RegisterName(TRegister r) {
  switch (r) {
    case TRegister::PC: return "PC";
    case TRegister::IR: return "IR";
    case TRegister::IBR: return "IBR";
    case TRegister::MAR: return "MAR";
    case TRegister::MBR: return "MBR";
    case TRegister::AC: return "AC";
    case TRegister::MQ: return "MQ";
    case TRegister::Memory: return "M(MAR)";
    case TRegister::None: return "";
  }
  return "";
}

std::string_view PhaseName(TCyclePhase phase) {
  switch (phase) {
    case TCyclePhase::Fetch: return "Fetch";
    case TCyclePhase::Execute: return "Execute";
    case TCyclePhase::End: return "End";
  }
  return "";
}

TCycle StepCycle(const TIAS& machine, std::size_t step) {
  TCycle cycle;
  if (step >= machine.History.Items.size()) return cycle;
  // The words are read back from the step before, for the instruction's
  // word as the fetch of a left half before it found it.
  const std::size_t from = step > 0 ? step - 1 : step;
  TWordBack instruction{static_cast<std::uint16_t>(machine.History.Items[step].PC % MemorySize)};
  const std::size_t own = step - from;
  TStepFacts f = Registers(machine, step);
  ReadMemory(machine, step, own, instruction, f);
  const THistoryItem& record = f.Record;
  cycle.PC = record.PC;
  cycle.RightHalf = record.RightHalf;
  cycle.Code = f.Code;
  cycle.Address = f.X;
  cycle.Error = f.Error;
  cycle.Transfers.reserve(12);

  TRegisters& before = cycle.Before;
  before.PC = record.PC;
  before.RightHalf = record.RightHalf;
  before.AC = record.AC;
  before.MQ = record.MQ;
  // A right half that follows its left one was put into IBR by the left
  // one's fetch, from the word as it was then.
  bool fromIBR = false;
  if (record.RightHalf && step > 0) {
    const THistoryItem& previous = machine.History.Items[step - 1];
    const TWord& previousWord = *instruction.Before[0];
    if (previous.PC == record.PC && !previous.RightHalf &&
        !JumpedToItsRightHalf(machine, step - 1, previousWord)) {
      before.IBR = RightBits(previousWord);
      before.Known |= Bit(TRegister::IBR);
      fromIBR = true;
      if (before.IBR != RightBits(f.Word)) {
        fromIBR = false;
        cycle.Notes.push_back(ReadAfterRewrite);
      }
    }
  }

  TBuilder b{cycle, before};
  constexpr TRegisterSet MBR = Bit(TRegister::MBR);
  const auto readWord = [&] {
    b.R.MAR = record.PC;
    b.Add("MAR ← PC", TRegister::MAR, Bit(TRegister::PC));
    b.R.MBR = f.Word;
    b.Add("MBR ← M(MAR)", TRegister::MBR, Bit(TRegister::Memory) | Bit(TRegister::MAR));
  };
  if (!record.RightHalf) {
    readWord();
    b.R.IR = f.Code;
    b.Add("IR ← MBR(0:7)", TRegister::IR, MBR);
    b.R.MAR = f.X;
    b.Add("MAR ← MBR(8:19)", TRegister::MAR, MBR);
    b.R.IBR = RightBits(f.Word);
    b.Add("IBR ← MBR(20:39)", TRegister::IBR, MBR);
  } else if (fromIBR) {
    b.R.IR = f.Code;
    b.Add("IR ← IBR(0:7)", TRegister::IR, Bit(TRegister::IBR));
    b.R.MAR = f.X;
    b.Add("MAR ← IBR(8:19)", TRegister::MAR, Bit(TRegister::IBR));
  } else {
    readWord();
    b.R.IR = f.Code;
    b.Add("IR ← MBR(20:27)", TRegister::IR, MBR);
    b.R.MAR = f.X;
    b.Add("MAR ← MBR(28:39)", TRegister::MAR, MBR);
  }

  if (f.Error == NoError || f.Error == DivisionByZero) Execute(b, f);

  b.Phase = TCyclePhase::End;
  switch (f.Error) {
    case NoError:
      if (!b.PCWritten) {
        b.R.PC = f.PCAfter;
        b.R.RightHalf = f.RightAfter;
        b.Add(record.RightHalf ? "PC ← PC + 1 (left half)" : "PC ← PC (right half)", TRegister::PC,
              Bit(TRegister::PC));
        if (record.RightHalf) cycle.Notes.push_back(NextWordAtEnd);
      }
      if (!record.RightHalf && RightBits(*instruction.Before[own + 1]) != RightBits(f.Word))
        cycle.Notes.push_back(RewroteOwnRightHalf);
      break;
    case AccessViolation:
      b.Add("MAR lies beyond memory: the step fails", TRegister::None, Bit(TRegister::MAR));
      break;
    case UnknownCommand:
      b.Add("IR holds no instruction: the step fails", TRegister::None, Bit(TRegister::IR));
      break;
    default:  // DivisionByZero, the only other way a step fails
      b.Add("MBR is zero: the step fails", TRegister::None, MBR);
      break;
  }
  return cycle;
}

std::string RegisterText(const TRegisters& registers, TRegister r) {
  const bool known = (registers.Known & Bit(r)) != 0;
  // "$" and the value in that many hexadecimal digits.
  const auto hex = [](unsigned value, int digits) { return "$" + HexText(value, digits); };
  switch (r) {
    case TRegister::PC:
      return CellText(registers.PC, registers.RightHalf);
    case TRegister::IR:
      return known ? hex(registers.IR, 2) : "";
    case TRegister::IBR:
      return known ? hex(registers.IBR & 0xFFFFF, 5) : "";
    case TRegister::MAR:
      return known ? AddressText(registers.MAR) : "";
    case TRegister::MBR:
      return known ? ToHexText(registers.MBR) : "";
    case TRegister::AC:
      return ToHexText(registers.AC);
    case TRegister::MQ:
      return ToHexText(registers.MQ);
    case TRegister::Memory:
    case TRegister::None:
      break;
  }
  return "";
}

std::string WrittenText(const TTransfer& transfer) {
  if (transfer.Written == TRegister::Memory) return ToHexText(transfer.Stored);
  return RegisterText(transfer.After, transfer.Written);
}

std::string TransferLine(const TTransfer& transfer) {
  std::string line(transfer.Text);
  if (const std::string value = WrittenText(transfer); !value.empty()) (line += ": ") += value;
  return line;
}

}  // namespace kestrin
