#include "machine/loop_finder.h"

#include <algorithm>

#include "machine/cell_text.h"
#include "machine/instructions.h"

namespace kestrin {
namespace {

// The state alone: a copy without the history, which may be large.
TIAS StateOf(const TIAS& machine) {
  TIAS state;
  state.Memory = machine.Memory;
  state.AC = machine.AC;
  state.MQ = machine.MQ;
  state.PC = machine.PC;
  state.RightHalf = machine.RightHalf;
  return state;
}

void CopyState(TIAS& to, const TIAS& from) {
  to.Memory = from.Memory;
  to.AC = from.AC;
  to.MQ = from.MQ;
  to.PC = from.PC;
  to.RightHalf = from.RightHalf;
}

// One step through the machine's own Execute, its record prepared so that
// it tells what the step executed and which word it overwrote.
void StepUnrecorded(TIAS& machine, ErrorCode& error, THistoryItem& record) {
  record.CellIndex = MemorySize;
  record.PC = machine.PC;
  record.RightHalf = machine.RightHalf;
  Execute(machine, error, &record);
}

// Two states and the number of memory words in which they differ, kept exact
// as either side stores: after a store into word i of one side, whose old
// value the record holds, only word i can have changed the count.
class TComparison {
 public:
  TComparison(const TIAS& a, const TIAS& b) : A_(&a), B_(&b) {
    for (std::size_t i = 0; i < MemorySize; ++i) Differing_ += a.Memory[i] != b.Memory[i];
  }

  // After a step of the first side (or, with first false, of the second).
  void Stored(bool first, const THistoryItem& record) {
    if (record.CellIndex >= MemorySize) return;
    const TIAS& self = first ? *A_ : *B_;
    const TWord& other = (first ? *B_ : *A_).Memory[record.CellIndex];
    Differing_ += static_cast<int>(self.Memory[record.CellIndex] != other) -
                  static_cast<int>(record.Cell != other);
  }

  bool Equal() const {
    // The position first: it differs on almost every step.
    return A_->PC == B_->PC && A_->RightHalf == B_->RightHalf && Differing_ == 0 &&
           A_->AC == B_->AC && A_->MQ == B_->MQ;
  }

 private:
  const TIAS* A_;
  const TIAS* B_;
  int Differing_ = 0;
};

bool SelfJump(const TIAS& machine, const THistoryItem& record) {
  return machine.PC == record.PC && machine.RightHalf == record.RightHalf;
}

// Brent's checkpoint: S(0) at first, then the state after 1, 3, 7, ... steps.
// The same comparison as TComparison's, written out against the one machine
// watched: this runs on every step, and the pointers cost a tenth.
class TWatch {
 public:
  explicit TWatch(const TIAS& machine) : Saved_(StateOf(machine)) {}

  // After a step that did not fail: true when the state equals the
  // checkpoint's.
  bool Stepped(const TIAS& machine, const THistoryItem& record) {
    if (record.CellIndex < MemorySize) {
      const TWord& saved = Saved_.Memory[record.CellIndex];
      Differing_ += static_cast<int>(machine.Memory[record.CellIndex] != saved) -
                    static_cast<int>(record.Cell != saved);
    }
    return machine.PC == Saved_.PC && Differing_ == 0 && machine.RightHalf == Saved_.RightHalf &&
           machine.AC == Saved_.AC && machine.MQ == Saved_.MQ;
  }

  // The step after which the checkpoint moves on, and the move itself.
  std::uint64_t Next() const { return Next_; }
  void Move(const TIAS& machine) {
    CopyState(Saved_, machine);
    Differing_ = 0;
    SavedAt_ = Next_;
    Next_ = 2 * Next_ + 1;
  }
  std::uint64_t SavedAt() const { return SavedAt_; }

 private:
  TIAS Saved_;
  int Differing_ = 0;
  std::uint64_t SavedAt_ = 0;
  std::uint64_t Next_ = 1;
};

std::uint16_t HalfIndex(std::uint16_t pc, bool right) {
  return static_cast<std::uint16_t>(pc * 2 + (right ? 1 : 0));
}

// With the period p known: finds m by replaying from start, one machine p
// steps ahead, and then the cells of one round. Leaves end at S(m + p).
TRepeat Replay(const TIAS& start, std::uint64_t p, TIAS& end) {
  TIAS trail = StateOf(start);
  TIAS lead = StateOf(start);
  ErrorCode error = NoError;  // the run being replayed took these steps without failing
  THistoryItem record{};
  for (std::uint64_t i = 0; i < p; ++i) StepUnrecorded(lead, error, record);
  TComparison comparison(trail, lead);
  std::uint64_t m = 0;
  while (!comparison.Equal()) {
    StepUnrecorded(trail, error, record);
    comparison.Stored(true, record);
    StepUnrecorded(lead, error, record);
    comparison.Stored(false, record);
    ++m;
  }
  std::uint16_t lowest = HalfIndex(trail.PC, trail.RightHalf);
  std::uint16_t highest = lowest;
  for (std::uint64_t i = 0; i < p; ++i) {
    const std::uint16_t half = HalfIndex(trail.PC, trail.RightHalf);
    lowest = std::min(lowest, half);
    highest = std::max(highest, half);
    StepUnrecorded(trail, error, record);
  }
  CopyState(end, trail);
  return {m + 1, p, static_cast<std::uint16_t>(lowest / 2), lowest % 2 == 1,
          static_cast<std::uint16_t>(highest / 2), highest % 2 == 1};
}

TRepeat SelfJumpRepeat(const THistoryItem& record, std::uint64_t n) {
  return {n, 1, record.PC, record.RightHalf, record.PC, record.RightHalf};
}

// The run reached its limit n unnoticed. If S(m + p) lies within it, S(n)
// lies in the cycle and comes back within p <= n steps: a copy of the
// machine is stepped that far, compared with S(n) itself.
std::optional<TRepeat> RepeatBeforeLimit(const TIAS& start, TIAS& machine, std::uint64_t n) {
  TIAS copy = StateOf(machine);
  const TIAS& at = machine;
  TComparison comparison(copy, at);
  ErrorCode error = NoError;
  THistoryItem record{};
  for (std::uint64_t q = 1; q <= n; ++q) {
    StepUnrecorded(copy, error, record);
    // An end, or a jump to itself first reached after the limit: no repeat
    // within it.
    if (error != NoError || copy.PC >= MemorySize || SelfJump(copy, record)) return std::nullopt;
    comparison.Stored(true, record);
    if (comparison.Equal()) {
      TIAS end;
      const TRepeat repeat = Replay(start, q, end);
      if (repeat.FirstStep - 1 + repeat.Period > n) return std::nullopt;
      CopyState(machine, end);
      return repeat;
    }
  }
  return std::nullopt;
}

// The loop of RunWithoutHistory, made twice so that a run without an
// observer does not test for one on every step.
// Flattened: with link-time optimisation the step's Execute, from another
// file, is compiled into the loop instead of being called on every step.
template <bool Observed>
[[gnu::flatten]] TRunEnd Run(TIAS& machine, std::uint64_t limit, bool watch,
                             TStepObserver* observer) {
  // The count, the error and the record in locals of their own, so that
  // Execute, which is handed the record, cannot be thought to change the
  // count: it stays in a register.
  std::uint64_t n = 0;
  ErrorCode error = NoError;
  THistoryItem record{};
  const auto ended = [&](std::optional<TRepeat> repeat = std::nullopt) {
    TRunEnd end{n, error, record, repeat};
    if (repeat) end.Steps = repeat->FirstStep - 1 + repeat->Period;
    return end;
  };
  if (!watch) {
    while (n < limit && machine.PC < MemorySize) {
      StepUnrecorded(machine, error, record);
      ++n;
      if constexpr (Observed) observer->Stepped(machine, record, error);
      if (error != NoError) break;
    }
    return ended();
  }

  const TIAS start = StateOf(machine);
  TWatch checkpoint(machine);
  while (machine.PC < MemorySize) {
    // Steps up to the checkpoint's next move or the limit, whichever comes
    // first, so that the steps between test for neither.
    const std::uint64_t stop = std::min(limit, checkpoint.Next());
    while (n < stop && machine.PC < MemorySize) {
      // The position also in locals: Execute might write the record, as far
      // as the compiler knows, so its copy would be read back.
      const std::uint16_t pc = machine.PC;
      const bool right = machine.RightHalf;
      StepUnrecorded(machine, error, record);
      ++n;
      if constexpr (Observed) observer->Stepped(machine, record, error);
      // One test on every step for two rare ends: a failed step leaves the
      // position where it was, and so does a jump to its own half.
      if (machine.PC == pc && machine.RightHalf == right) [[unlikely]] {
        if (error != NoError) return ended();
        // No earlier repeat went unnoticed: its round would be this one
        // step, a jump to itself that would have been taken before.
        return ended(SelfJumpRepeat(record, n));
      }
      if (checkpoint.Stepped(machine, record)) [[unlikely]] {
        return ended(Replay(start, n - checkpoint.SavedAt(), machine));
      }
    }
    if (n == limit) break;
    if (n == checkpoint.Next()) checkpoint.Move(machine);
  }
  // Up to the window's limit, the check that follows it; beyond, the watch
  // alone: the check could cost as much again as the run.
  if (machine.PC < MemorySize && limit <= ProvenLimit)
    return ended(RepeatBeforeLimit(start, machine, n));
  return ended();
}

}  // namespace

TRunEnd RunWithoutHistory(TIAS& machine, std::uint64_t limit, bool watch, TStepObserver* observer) {
  return observer != nullptr ? Run<true>(machine, limit, watch, observer)
                             : Run<false>(machine, limit, watch, nullptr);
}

std::optional<TRepeat> FindRepeat(const TIAS& start, std::uint64_t steps) {
  TIAS machine = StateOf(start);
  return RunWithoutHistory(machine, steps, true).Repeat;
}

std::string RepeatText(const TRepeat& repeat, std::uint64_t stepOffset) {
  std::string text = "from step " + std::to_string(repeat.FirstStep + stepOffset) +
                     " the program repeats every ";
  if (repeat.Period == 1) {
    text += "step, cell ";
    text += CellText(repeat.LowestPC, repeat.LowestRight);
    return text;
  }
  text += std::to_string(repeat.Period) + " steps, cells ";
  text += CellText(repeat.LowestPC, repeat.LowestRight);
  text += "\u2013";  // an en dash, as between the ends of a range
  text += CellText(repeat.HighestPC, repeat.HighestRight);
  return text;
}

}  // namespace kestrin
