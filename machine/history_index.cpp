/*
 * Links the steps of a run to the earlier steps whose values they use, so that a value's origin is
 * found without running the program again. Update drops undone steps from the end, then goes over
 * the new ones twice: backwards to decode each half, forwards to link it to its writers through
 * Last. WordAfter and Detail follow those links into the history records for the values
 * themselves, so the index must match the machine passed in. TChainWalk repeats Sources from one
 * writer to older ones.
 */
#include "machine/history_index.h"

#include <algorithm>

namespace kestrin {
namespace {

// Starts with no effects for every byte, so an opcode that InstructionTable lacks reads and writes
// nothing.
constexpr std::array<TEffects, 256> MakeEffectsTable() {
  std::array<TEffects, 256> table{};
  for (const TInstruction& instruction : InstructionTable)
    table[Code(instruction.Op)] = EffectsOf(instruction.Op);
  return table;
}
constexpr auto EffectsTable = MakeEffectsTable();

}  // namespace

std::string PlaceName(TPlace target) {
  if (target == PlaceAC) return "AC";
  if (target == PlaceMQ) return "MQ";
  return "M(" + AddressText(target) + ")";
}

TEffects EffectsOfCode(std::uint8_t opcode) { return EffectsTable[opcode]; }

void THistoryIndex::Clear() {
  Entries.clear();
  Last.fill(0);
  First.fill(0);
  Count.fill(0);
  // Counts on rather than restarting at 0, so an answer cached before a load cannot pass for a
  // current one.
  ++Generation_;
}

// A failed entry keeps its opcode and links, but counts as touching nothing; callers go through
// here so that it never becomes a writer.
TEffects THistoryIndex::EffectsOfEntry(const TEntry& entry) const {
  return entry.Failed ? TEffects{} : EffectsTable[entry.Opcode];
}

// Works only on the newest entry: no later step links to it, so putting its Prev links back into
// Last restores the state before it.
void THistoryIndex::DropLast() {
  const TEntry& entry = Entries.back();
  const TEffects effects = EffectsOfEntry(entry);
  if (effects.WritesAC) {
    Last[PlaceAC] = entry.PrevAC;
    --Count[PlaceAC];
  }
  if (effects.WritesMQ) {
    Last[PlaceMQ] = entry.PrevMQ;
    --Count[PlaceMQ];
  }
  if (effects.WritesWord) {
    Last[entry.Address] = entry.PrevWord;
    --Count[entry.Address];
    // The writer before becomes the last in the word's chain again; with none, the word has no
    // first writer either.
    if (entry.PrevWord != 0) {
      Entries[entry.PrevWord - 1u].NextWord = 0;
    } else {
      First[entry.Address] = 0;
    }
  }
  Entries.pop_back();
}

void THistoryIndex::Update(const TIAS& machine) {
  const std::vector<THistoryItem>& items = machine.History.Items;
  const std::size_t steps = items.size();
  const std::size_t known = std::min(Entries.size(), steps);
  if (Entries.size() == steps) return;
  ++Generation_;
  while (Entries.size() > steps) DropLast();
  if (known == steps) return;

  // Backwards from the machine as it is, each record gives back the word its
  // step overwrote, so that memory is as it was before that step: its
  // executed half, and the divisor of a DIV, are read from there.
  // A failed step changes nothing, so the step after it fails too: the
  // failed steps are the last ones, and the test stops at the first step
  // from the end that succeeded.
  std::array<TWord, MemorySize> memory = machine.Memory;
  Entries.resize(steps);
  bool failing = true;
  // With 3 steps known and 5 in the history, t takes 4, then 3.
  for (std::size_t t = steps; t-- > known;) {
    const THistoryItem& record = items[t];
    // The word goes back before the half is decoded, as a step may have overwritten the very word
    // it stands in.
    if (record.CellIndex < MemorySize) memory[record.CellIndex] = record.Cell;
    TEntry& entry = Entries[t];
    std::uint8_t code = 0;
    std::uint16_t x = 0;
    DecodeHalf(memory[record.PC % MemorySize], record.RightHalf, code, x);
    entry.Opcode = code;
    entry.Address = x;
    if (failing)
      failing = record.PC >= MemorySize || InstructionError(code, x) != NoError ||
                (static_cast<Opcode>(code) == Opcode::Divide && ToInt64(memory[x]) == 0);
    entry.Failed = failing;
  }

  // Forwards, linking each step to the writers before it.
  for (std::size_t t = known; t < steps; ++t) {
    TEntry& entry = Entries[t];
    const auto step = static_cast<std::uint16_t>(t + 1);
    // Without this test, an address equal to MemorySize would pick up the last writer of AC, which
    // shares the array.
    const bool inMemory = entry.Address < MemorySize;
    // The links are taken before the step enters itself in Last: an ADD at step 11 must find step
    // 10 as the maker of its AC, not itself.
    entry.PrevAC = Last[PlaceAC];
    entry.PrevMQ = Last[PlaceMQ];
    entry.PrevWord = inMemory ? Last[entry.Address] : 0;
    entry.NextWord = 0;
    const TEffects effects = EffectsOfEntry(entry);
    if (effects.WritesAC) {
      Last[PlaceAC] = step;
      ++Count[PlaceAC];
    }
    if (effects.WritesMQ) {
      Last[PlaceMQ] = step;
      ++Count[PlaceMQ];
    }
    if (effects.WritesWord) {
      if (entry.PrevWord != 0) {
        Entries[entry.PrevWord - 1u].NextWord = step;
      } else {
        First[entry.Address] = step;
      }
      Last[entry.Address] = step;
      ++Count[entry.Address];
    }
  }
}

// If steps 3 and 8 wrote the word, its value after step 3 is the Cell that step 8 overwrote, after
// step 8 the machine's memory, and for writer 0 the Cell of step 3. A writer other than 0 must
// have written this address, since NextWord follows that step's own word.
TWord THistoryIndex::WordAfter(std::uint32_t writer, std::uint16_t address,
                               const TIAS& machine) const {
  const std::uint32_t next = writer != 0 ? Entries[writer - 1].NextWord : First[address];
  return next != 0 ? machine.History.Items[next - 1].Cell : machine.Memory[address];
}

TStepDetail THistoryIndex::Detail(std::uint32_t step, const TIAS& machine) const {
  const TEntry& entry = Entries[step - 1];
  const THistoryItem& record = machine.History.Items[step - 1];
  const bool last = step == Entries.size();
  // Steps count from 1 and records from 0, so Items[step] is the record after this step; its AC
  // and MQ are what this step left.
  const THistoryItem* after = last ? nullptr : &machine.History.Items[step];
  TStepDetail detail{step, record.PC, record.RightHalf, entry.Opcode, entry.Address,
                     entry.Failed, {}, {}};
  const TEffects effects = EffectsOfEntry(entry);
  if (effects.ReadsAC) detail.Read.push_back({PlaceAC, record.AC, entry.PrevAC});
  if (effects.ReadsMQ) detail.Read.push_back({PlaceMQ, record.MQ, entry.PrevMQ});
  if (effects.ReadsWord)
    detail.Read.push_back(
        {entry.Address, WordAfter(entry.PrevWord, entry.Address, machine), entry.PrevWord});
  if (effects.WritesAC)
    detail.Wrote.push_back({PlaceAC, record.AC, after != nullptr ? after->AC : machine.AC});
  if (effects.WritesMQ)
    detail.Wrote.push_back({PlaceMQ, record.MQ, after != nullptr ? after->MQ : machine.MQ});
  if (effects.WritesWord)
    detail.Wrote.push_back({entry.Address, record.Cell, WordAfter(step, entry.Address, machine)});
  return detail;
}

void THistoryIndex::Sources(std::uint32_t step, std::vector<std::uint16_t>& out) const {
  const TEntry& entry = Entries[step - 1];
  const TEffects effects = EffectsOfEntry(entry);
  if (effects.ReadsAC && entry.PrevAC != 0) out.push_back(entry.PrevAC);
  if (effects.ReadsMQ && entry.PrevMQ != 0) out.push_back(entry.PrevMQ);
  if (effects.ReadsWord && entry.PrevWord != 0) out.push_back(entry.PrevWord);
}

std::size_t THistoryIndex::MemoryBytes() const {
  return sizeof(*this) + Entries.capacity() * sizeof(TEntry);
}

void TChainWalk::Start(const THistoryIndex& index, TPlace target) {
  Pending.clear();
  Given_ = 0;
  if (const std::uint32_t writer = index.LastWriter(target); writer != 0)
    Pending.push_back(static_cast<std::uint16_t>(writer));
}

// Pending holds step numbers, so the index must still have those steps as they were when Start was
// called.
std::uint32_t TChainWalk::Next(const THistoryIndex& index) {
  if (Pending.empty()) return 0;
  // A writer comes before the steps that read from it, so once the newest
  // pending step is taken, with the copies of it that other paths reached,
  // nothing can bring it back.
  const std::uint32_t step = Pending.front();
  // If step 12 reads from 11 and 5, and 11 also reads from 5, two copies of 5 are pending after
  // 11; both go here, so 5 is given once.
  while (!Pending.empty() && Pending.front() == step) {
    std::pop_heap(Pending.begin(), Pending.end());
    Pending.pop_back();
  }
  Sources.clear();
  index.Sources(step, Sources);
  for (const std::uint16_t source : Sources) {
    Pending.push_back(source);
    std::push_heap(Pending.begin(), Pending.end());
  }
  ++Given_;
  return step;
}

}  // namespace kestrin
