// Where every value came from: what each instruction reads and writes, and an
// index beside the history that tells, for any word or register, which steps
// wrote it and which values each of those steps read.
//
// The index is derived from the history records as they stand: a record
// holds AC, MQ and the overwritten word as they were before its step, so the
// value after a step is the value before the next step that writes the same
// place, or the machine's own when none does. Per step the index keeps the
// executed half and, for AC, MQ and the step's word M(X), the step that last
// wrote them before it; for M(X) also the next step that writes it again:
//
//   step:    10           11           12
//   half:    LOAD M($002) ADD M($003)  STOR M($004)
//   PrevAC:  0            10           11        <- who made the AC it read
//   PrevWord: 0 (loaded)  0 (loaded)   0         <- who wrote M(X) before it
//
// so that the last write of a place, a link of its chain and the value read
// are each found in constant time, and undoing a step unlinks it in
// constant time too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/instructions.h"

namespace kestrin {

// A place that steps write and read: a memory word (its address below
// MemorySize), AC or MQ.
using TPlace = std::uint16_t;
inline constexpr TPlace PlaceAC = MemorySize;
inline constexpr TPlace PlaceMQ = MemorySize + 1;
inline constexpr std::size_t PlaceCount = MemorySize + 2;

// "AC", "MQ", or the word as instructions name it: "M($00A)".
std::string PlaceName(TPlace target);

// What an instruction reads and writes beside its own half: AC, MQ and the
// word M(X) at its address. The address-field stores read the old word, as
// they keep all but twelve of its bits; a conditional jump reads AC.
struct TEffects {
  bool ReadsAC = false, ReadsMQ = false, ReadsWord = false;
  bool WritesAC = false, WritesMQ = false, WritesWord = false;
  friend bool operator==(const TEffects&, const TEffects&) = default;
};

constexpr TEffects EffectsOf(Opcode opcode) {
  switch (opcode) {
    case Opcode::None:
    case Opcode::JumpLeft:
    case Opcode::JumpRight:
    case Opcode::Halt:
      return {};
    case Opcode::Load:
    case Opcode::LoadNegative:
    case Opcode::LoadAbsolute:
    case Opcode::LoadNegativeAbsolute:
      return {.ReadsWord = true, .WritesAC = true};
    case Opcode::Add:
    case Opcode::Subtract:
    case Opcode::AddAbsolute:
    case Opcode::SubtractAbsolute:
      return {.ReadsAC = true, .ReadsWord = true, .WritesAC = true};
    case Opcode::LoadMQFromMemory:
      return {.ReadsWord = true, .WritesMQ = true};
    case Opcode::LoadMQ:
      return {.ReadsMQ = true, .WritesAC = true};
    case Opcode::Multiply:
      return {.ReadsMQ = true, .ReadsWord = true, .WritesAC = true, .WritesMQ = true};
    case Opcode::Divide:
      return {.ReadsAC = true, .ReadsWord = true, .WritesAC = true, .WritesMQ = true};
    case Opcode::JumpPlusLeft:
    case Opcode::JumpPlusRight:
      return {.ReadsAC = true};
    case Opcode::StoreLeftAddress:
    case Opcode::StoreRightAddress:
      return {.ReadsAC = true, .ReadsWord = true, .WritesWord = true};
    case Opcode::ShiftLeft:
    case Opcode::ShiftRight:
      return {.ReadsAC = true, .WritesAC = true};
    case Opcode::Store:
      return {.ReadsAC = true, .WritesWord = true};
  }
  return {};
}

// The effects of any opcode byte: none for one outside the table.
TEffects EffectsOfCode(std::uint8_t opcode);

// A place a step wrote, and its value before and after the step.
struct TValueChange {
  TPlace Target = 0;
  TWord Before, After;
};

// A place a step read, the value it read, and the step that wrote that
// value: 0 when it was not written since the load.
struct TValueRead {
  TPlace Target = 0;
  TWord Value;
  std::uint32_t Writer = 0;
};

// One step of the history in full.
struct TStepDetail {
  std::uint32_t Step = 0;  // from 1, the first step after the load
  std::uint16_t PC = 0;
  bool RightHalf = false;
  std::uint8_t Opcode = 0;
  std::uint16_t Address = 0;
  // A failed step (the last of its run) changed nothing and read nothing.
  bool Failed = false;
  std::vector<TValueChange> Wrote;  // AC before MQ before M(X)
  std::vector<TValueRead> Read;     // likewise
};

class THistoryIndex {
 public:
  // Forgets every step. Needed after each reset of the machine (a load),
  // since a new run may reach the same number of steps.
  void Clear();
  // Catches up with the machine's history: drops the steps undone since the
  // last call and indexes those taken since. Steps undone and taken again
  // are the same steps, as execution is determined by the state.
  void Update(const TIAS& machine);

  std::uint32_t Steps() const { return static_cast<std::uint32_t>(Entries.size()); }
  // The last step that wrote target, 0 for none since the load.
  std::uint32_t LastWriter(TPlace target) const { return Last[target]; }
  // How many steps wrote target.
  std::uint32_t Writes(TPlace target) const { return Count[target]; }
  // The value of word address just after step writer (0: after the load).
  TWord WordAfter(std::uint32_t writer, std::uint16_t address, const TIAS& machine) const;
  // Step (1 to Steps()) in full; the index must be up to date with machine.
  TStepDetail Detail(std::uint32_t step, const TIAS& machine) const;
  // The steps that wrote the values step read (none for one never written).
  void Sources(std::uint32_t step, std::vector<std::uint16_t>& out) const;
  // Grows by one whenever the indexed steps change, so that a cached answer
  // can tell whether it still holds.
  std::uint64_t Generation() const { return Generation_; }
  // The bytes the index takes, its unused room included.
  std::size_t MemoryBytes() const;

 private:
  struct TEntry {
    std::uint16_t PrevAC, PrevMQ, PrevWord, NextWord;
    std::uint16_t Address;
    std::uint8_t Opcode;
    bool Failed;
  };
  TEffects EffectsOfEntry(const TEntry& entry) const;
  void DropLast();

  std::vector<TEntry> Entries;
  std::array<std::uint16_t, PlaceCount> Last{};
  std::array<std::uint16_t, MemorySize> First{};  // the first step writing each word
  std::array<std::uint32_t, PlaceCount> Count{};
  std::uint64_t Generation_ = 0;
};

// The steps that made a value, newest first, each once: the last writer of
// a place, then the writers of what it read, and so on back to the load. It
// goes as far as it is asked, so that a long chain is read a page at a time.
class TChainWalk {
 public:
  void Start(const THistoryIndex& index, TPlace target);
  // The next step of the chain, 0 when it has reached the load.
  std::uint32_t Next(const THistoryIndex& index);
  // How many steps Next has given since Start.
  std::size_t Given() const { return Given_; }
  // True when Next has no step left to give.
  bool AtEnd() const { return Pending.empty(); }

 private:
  std::vector<std::uint16_t> Pending;  // a heap, the newest step on top
  std::vector<std::uint16_t> Sources;
  std::size_t Given_ = 0;
};

}  // namespace kestrin
