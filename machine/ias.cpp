#include "machine/ias.h"

#include <array>

#include "machine/execute_bits.h"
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

ErrorCode InstructionError(std::uint8_t opcode, std::uint16_t x) {
  const detail::THalfErrors& errors = detail::HalfErrors[opcode];
  return x < MemorySize ? errors.InMemory : errors.Beyond;
}

namespace {

// The machine's five-byte words, as ExecuteBits reads and writes them.
struct TWordMemory {
  TWord* Words;
  std::uint64_t Get(std::uint16_t i) const { return WordBits(Words[i]); }
  void Set(std::uint16_t i, std::uint64_t bits) const { Words[i] = WordOfBits(bits); }
};

}  // namespace

void Execute(TIAS& machine, ErrorCode& error, THistoryItem* record) {
  if (machine.PC >= MemorySize) return;
  TWordMemory memory{machine.Memory.data()};
  const std::uint64_t ac = WordBits(machine.AC);
  const std::uint64_t mq = WordBits(machine.MQ);
  TBitsRegisters registers{ac, mq, machine.PC, machine.RightHalf};
  std::uint16_t storedIndex = MemorySize;
  std::uint64_t storedOld = 0;
  if (const ErrorCode failure = ExecuteBits(memory, registers, storedIndex, storedOld);
      failure != NoError) {
    error = failure;
    return;
  }
  // Most steps change one register or none: only a changed one is written.
  if (registers.AC != ac) machine.AC = WordOfBits(registers.AC);
  if (registers.MQ != mq) machine.MQ = WordOfBits(registers.MQ);
  machine.PC = registers.PC;
  machine.RightHalf = registers.RightHalf;
  if (record != nullptr && storedIndex < MemorySize) {
    record->CellIndex = storedIndex;
    record->Cell = WordOfBits(storedOld);
  }
}

void Step(TIAS& machine, ErrorCode& error) {
  if (!CanStep(machine)) return;
  Push(machine.History, machine.AC, machine.MQ, machine.AC, MemorySize, machine.PC,
       machine.RightHalf);
  Execute(machine, error, &machine.History.Items.back());
}

// Step after step, on the state held in 64-bit words as a run without
// history holds it, each record written as Step writes it.
void Run(TIAS& machine, ErrorCode& error) {
  if (error != NoError || !CanStep(machine)) return;
  TRunState state;
  LoadRunState(state, machine);
  TBitsRegisters& r = state.Registers;
  THistory& history = machine.History;
  TBitsMemory memory{state.Memory.data()};
  while (error == NoError && r.PC < MemorySize && history.Count < MaxHistory) {
    const TWord ac = WordOfBits(r.AC);
    Push(history, ac, WordOfBits(r.MQ), ac, MemorySize, r.PC, r.RightHalf);
    std::uint16_t storedIndex = MemorySize;
    std::uint64_t storedOld = 0;
    if (const ErrorCode failure = ExecuteBits(memory, r, storedIndex, storedOld); failure != NoError)
      error = failure;
    if (storedIndex < MemorySize) {
      THistoryItem& record = history.Items.back();
      record.CellIndex = storedIndex;
      record.Cell = WordOfBits(storedOld);
    }
  }
  StoreRunState(state, machine);
}

void ExecutedHalf(const TIAS& machine, const THistoryItem& record, std::uint8_t& opcode,
                  std::uint16_t& address) {
  const TWord& word =
      record.CellIndex == record.PC ? record.Cell : machine.Memory[record.PC % MemorySize];
  DecodeHalf(word, record.RightHalf, opcode, address);
}

}  // namespace kestrin
