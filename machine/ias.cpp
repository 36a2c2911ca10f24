#include "machine/ias.h"

#include <array>

#include "machine/instructions.h"

namespace kestrin {

void Reset(TIAS& machine) {
  for (TWord& word : machine.Memory) Clear(word);
  Clear(machine.AC);
  Clear(machine.MQ);
  machine.PC = 0;
  machine.RightHalf = false;
  Clear(machine.History);
}

void Clear(THistory& history) {
  history.Items.clear();
  history.Count = 0;
}

void Push(THistory& history, const TWord& ac, const TWord& mq, const TWord& cell,
          std::uint16_t cellIndex, std::uint16_t pc, bool rightHalf) {
  if (history.Count == MaxHistory) return;
  // Where the vector would grow, it takes room for the whole history at
  // once: no record is ever copied to a larger block, and the pages of that
  // room are touched only as far as the steps reach.
  if (history.Items.size() == history.Items.capacity()) history.Items.reserve(MaxHistory);
  // Filled in place: a record built aside and copied in costs a stall on
  // every step, since its five-byte words are written piecemeal.
  THistoryItem& record = history.Items.emplace_back();
  record.AC = ac;
  record.MQ = mq;
  record.Cell = cell;
  record.CellIndex = cellIndex;
  record.PC = pc;
  record.RightHalf = rightHalf;
  ++history.Count;
}

void Undo(TIAS& machine) {
  THistory& history = machine.History;
  if (history.Count == 0) return;
  const THistoryItem& record = history.Items.back();
  machine.PC = record.PC;
  machine.RightHalf = record.RightHalf;
  Assign(machine.AC, record.AC);
  Assign(machine.MQ, record.MQ);
  if (record.CellIndex < MemorySize) Assign(machine.Memory[record.CellIndex], record.Cell);
  history.Items.pop_back();
  --history.Count;
}

bool CanStep(const TIAS& machine) {
  return machine.PC < MemorySize && machine.History.Count < MaxHistory;
}

namespace {

// For each opcode, the error of its half with an address in memory and with
// one beyond it, worked out once from the table: a step looks them up.
struct THalfErrors {
  ErrorCode InMemory = NoError;
  ErrorCode Beyond = NoError;
};
constexpr std::array<THalfErrors, 256> MakeHalfErrors() {
  std::array<THalfErrors, 256> errors{};
  for (unsigned opcode = 0; opcode < errors.size(); ++opcode) {
    // Every opcode but the jumps needs a word address, even those that make
    // no use of it; the test comes before an unknown opcode is reported.
    // The index, not FindByOpcode's pointer: a sanitizer build cannot
    // compare that pointer with null at compile time.
    const int index = detail::OpcodeIndex[opcode];
    const ErrorCode unknown = opcode != 0 && index < 0 ? UnknownCommand : NoError;
    const bool jump =
        index >= 0 && InstructionTable[static_cast<std::size_t>(index)].Role == TAddressRole::JumpTarget;
    errors[opcode] = {unknown, jump ? unknown : AccessViolation};
  }
  return errors;
}
constexpr std::array<THalfErrors, 256> HalfErrors = MakeHalfErrors();

}  // namespace

ErrorCode InstructionError(std::uint8_t opcode, std::uint16_t x) {
  const THalfErrors& errors = HalfErrors[opcode];
  return x < MemorySize ? errors.InMemory : errors.Beyond;
}

void Execute(TIAS& machine, ErrorCode& error, THistoryItem* record) {
  if (machine.PC >= MemorySize) return;
  std::uint8_t code = 0;
  std::uint16_t x = 0;
  DecodeHalf(machine.Memory[machine.PC], machine.RightHalf, code, x);

  if (const ErrorCode failure = InstructionError(code, x); failure != NoError) {
    error = failure;
    return;
  }

  TWord& ac = machine.AC;
  TWord& mq = machine.MQ;
  // Only jumps read x >= 1024, and they never touch memory.
  TWord& m = machine.Memory[x < MemorySize ? x : 0];
  const auto remember = [&] {
    if (record != nullptr) {
      record->CellIndex = x;
      Assign(record->Cell, m);
    }
  };
  const auto jump = [&](bool right) {
    machine.PC = x;
    machine.RightHalf = right;
  };
  const bool acNonNegative = (ac.Bytes[0] & SignBit) == 0;
  bool advance = true;

  switch (static_cast<Opcode>(code)) {
    case Opcode::None:  // nothing
      break;
    case Opcode::Load:  // AC := M(X)
      Assign(ac, m);
      break;
    case Opcode::LoadNegative:  // AC := -M(X)
      Assign(ac, m);
      Negate(ac);
      break;
    case Opcode::LoadAbsolute:  // AC := |M(X)|
      Assign(ac, m);
      Absolute(ac);
      break;
    case Opcode::LoadNegativeAbsolute:  // AC := -|M(X)|
      Assign(ac, m);
      NegativeAbsolute(ac);
      break;
    case Opcode::Add:  // AC := AC + M(X)
      Add(ac, m);
      break;
    case Opcode::Subtract:  // AC := AC - M(X)
      Subtract(ac, m);
      break;
    case Opcode::AddAbsolute: {  // AC := AC + |M(X)|
      TWord copy = m;
      Absolute(copy);
      Add(ac, copy);
      break;
    }
    case Opcode::SubtractAbsolute: {  // AC := AC - |M(X)|
      TWord copy = m;
      Absolute(copy);
      Subtract(ac, copy);
      break;
    }
    case Opcode::LoadMQFromMemory:  // MQ := M(X)
      Assign(mq, m);
      break;
    case Opcode::LoadMQ:  // AC := MQ
      Assign(ac, mq);
      break;
    case Opcode::Multiply: {  // AC:MQ := MQ * M(X)
      const TWord copy = m;
      Multiply(mq, copy, ac);
      break;
    }
    case Opcode::Divide: {  // MQ := AC / M(X), AC := AC mod M(X)
      // A code of its own: whether this division failed must not depend on
      // what the caller's error held before the step.
      ErrorCode divideError = NoError;
      Divide(ac, m, mq, divideError);
      if (divideError != NoError) {
        error = divideError;
        return;
      }
      break;
    }
    case Opcode::JumpLeft:  // next: left half of X
      jump(false);
      advance = false;
      break;
    case Opcode::JumpRight:  // next: right half of X
      jump(true);
      advance = false;
      break;
    case Opcode::JumpPlusLeft:  // if AC >= 0, next: left half of X
      if (acNonNegative) {
        jump(false);
        advance = false;
      }
      break;
    case Opcode::JumpPlusRight:  // if AC >= 0, next: right half of X
      if (acNonNegative) {
        jump(true);
        advance = false;
      }
      break;
    case Opcode::StoreLeftAddress:  // M(X, 8:19) := AC(28:39)
      remember();
      m.Bytes[1] = static_cast<std::uint8_t>((ac.Bytes[3] % 16) * 16 + ac.Bytes[4] / 16);
      m.Bytes[2] = static_cast<std::uint8_t>((ac.Bytes[4] % 16) * 16 + m.Bytes[2] % 16);
      break;
    case Opcode::StoreRightAddress:  // M(X, 28:39) := AC(28:39)
      remember();
      m.Bytes[3] = static_cast<std::uint8_t>((m.Bytes[3] / 16) * 16 + ac.Bytes[3] % 16);
      m.Bytes[4] = ac.Bytes[4];
      break;
    case Opcode::ShiftLeft:  // AC := 2 * AC
      kestrin::ShiftLeft(ac);
      break;
    case Opcode::ShiftRight:  // AC := AC / 2
      kestrin::ShiftRight(ac);
      break;
    case Opcode::Store:  // M(X) := AC
      remember();
      Assign(m, ac);
      break;
    case Opcode::Halt:  // the program ends
      machine.PC = MemorySize;
      machine.RightHalf = false;
      advance = false;
      break;
  }

  if (advance) {
    if (machine.RightHalf) ++machine.PC;
    machine.RightHalf = !machine.RightHalf;
  }
}

void Step(TIAS& machine, ErrorCode& error) {
  if (!CanStep(machine)) return;
  Push(machine.History, machine.AC, machine.MQ, machine.AC, MemorySize, machine.PC,
       machine.RightHalf);
  Execute(machine, error, &machine.History.Items.back());
}

void Run(TIAS& machine, ErrorCode& error) {
  while (error == NoError && CanStep(machine)) Step(machine, error);
}

void ExecutedHalf(const TIAS& machine, const THistoryItem& record, std::uint8_t& opcode,
                  std::uint16_t& address) {
  const TWord& word =
      record.CellIndex == record.PC ? record.Cell : machine.Memory[record.PC % MemorySize];
  DecodeHalf(word, record.RightHalf, opcode, address);
}

}  // namespace kestrin
