// The record of what changed: which words and registers the last command
// changed, the generations of the session's memory that pictures carry, and
// the Last step box's line that tells the changes in words. The session owns
// one record beside its machine; a command that changes the machine takes it
// through the record (Changing) and then notes what changed.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/ias.h"

namespace kestrin {

// The addresses of the words in which two memories differ, in order. A
// step changes a word or none, so the memories are compared a block at a
// time, and word by word only where a block differs.
using TMemory = std::array<TWord, MemorySize>;
std::vector<std::uint16_t> DifferingWords(const TMemory& a, const TMemory& b);

// What the last Step, Undo or Run changed.
struct TChanges {
  bool AC = false;
  bool MQ = false;
  std::bitset<MemorySize> Words;
  friend bool operator==(const TChanges&, const TChanges&) = default;
};

// The addresses of the words in changes, in order, at most limit of them.
std::vector<std::uint16_t> ChangedWords(const TChanges& changes, std::size_t limit = MemorySize);

// The words that the last command changed, as the Last step box tells
// them: named, "M($005), M($006), AC", past three words how many more;
// counted, "2 words and AC"; or whole, every word named up to
// ChangesWholeWords, eight a line. "nothing" for none.
enum class TChangesForm { Named, Counted, Whole };
inline constexpr std::size_t ChangesWholeWords = 64;
std::string ChangesText(const TChanges& changes, TChangesForm form = TChangesForm::Named);

class TChangeRecord {
 public:
  // The values a command may change, to tell afterwards which it changed:
  // the registers, the step count and the memory's generation, and the
  // memory itself for a command that may change more than one word.
  struct TRegisters {
    TWord AC, MQ;
    std::uint32_t Steps = 0;
    std::uint64_t Generation = 0;
  };
  struct TValues {
    TRegisters Registers;
    TMemory Memory{};
  };
  TRegisters Registers(const TIAS& machine) const {
    return {machine.AC, machine.MQ, machine.History.Count, Generation_};
  }
  TValues Values(const TIAS& machine) const { return {Registers(machine), machine.Memory}; }

  // The machine, for a change: its memory takes the next generation, and
  // what changed is to be noted anew.
  TIAS& Changing(TIAS& machine) {
    ++Generation_;
    ChangedFrom_ = 0;
    return machine;
  }
  // What changed in machine since before; run: a Run, whose line tells its
  // steps.
  void Note(const TIAS& machine, const TValues& before, bool run);
  // After a single step or undo, which writes at most the word its history
  // record names: that word (MemorySize for none) as it was. No copy of the
  // memory is taken for them.
  void Note(const TIAS& machine, const TRegisters& before, std::uint16_t word, const TWord& was);
  // A run in parts: the values when it began, and what it changed since.
  void NoteRunStart(const TIAS& machine) { RunStart = Values(machine); }
  void NoteRun(const TIAS& machine) { Note(machine, RunStart, true); }
  // What the last command changed is past.
  void Forget();

  const TChanges& Changed() const { return Changes; }
  // What the last command changed, in words (TView::Changes and its other
  // forms); empty once it is past and in editing mode (executing false).
  std::string Line(bool executing, TChangesForm form = TChangesForm::Named) const;

  // Counts the changes of the memory (Changing); a picture of the machine
  // carries it, and the one the changes were measured from
  // (TMachinePicture::Generation and ChangedFrom; 0 when nothing is noted).
  std::uint64_t Generation() const { return Generation_; }
  std::uint64_t ChangedFrom() const { return ChangedFrom_; }

 private:
  TChanges Changes;
  // The values when the last run began, for what its parts changed.
  TValues RunStart{};
  // Whether Changes tells of the last command, whether that was a Run, and
  // the steps in the history before and after it: fewer after it, it went
  // back (Undo, and the history's commands that are Undo after Undo).
  bool Noted = false;
  bool NotedRun = false;
  std::uint32_t StepsBefore = 0, StepsAfter = 0;
  std::uint64_t Generation_ = 1;
  std::uint64_t ChangedFrom_ = 0;
};

}  // namespace kestrin
