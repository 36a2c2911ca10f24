#include "machine/loop_finder.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "machine/cell_text.h"
#include "machine/execute_bits.h"
#include "machine/instructions.h"

namespace kestrin {
namespace {

// One step of a state without history; storedIndex is MemorySize unless the
// step overwrote a word, and storedOld is written only when it did.
[[gnu::always_inline]] inline ErrorCode StepState(TRunState& state, std::uint16_t& storedIndex,
                                                  std::uint64_t& storedOld) {
  storedIndex = MemorySize;
  TBitsMemory memory{state.Memory.data()};
  return ExecuteBits(memory, state.Registers, storedIndex, storedOld);
}

bool SamePosition(const TBitsRegisters& a, const TBitsRegisters& b) {
  return a.PC == b.PC && a.RightHalf == b.RightHalf;
}

// Two states and the number of memory words in which they differ, kept exact
// as either side stores: after a store into word i of one side, whose old
// value the step gives, only word i can have changed the count.
class TComparison {
 public:
  TComparison(const TRunState& a, const TRunState& b) : A_(&a), B_(&b) {
    for (std::size_t i = 0; i < MemorySize; ++i) Differing_ += a.Memory[i] != b.Memory[i];
  }

  // After a step of the first side (or, with first false, of the second).
  void Stored(bool first, std::uint16_t index, std::uint64_t old) {
    if (index >= MemorySize) return;
    const TRunState& self = first ? *A_ : *B_;
    const std::uint64_t other = (first ? *B_ : *A_).Memory[index];
    Differing_ += static_cast<int>(self.Memory[index] != other) - static_cast<int>(old != other);
  }

  bool Equal() const {
    const TBitsRegisters& a = A_->Registers;
    const TBitsRegisters& b = B_->Registers;
    // The position first: it differs on almost every step.
    return SamePosition(a, b) && Differing_ == 0 && a.AC == b.AC && a.MQ == b.MQ;
  }

 private:
  const TRunState* A_;
  const TRunState* B_;
  int Differing_ = 0;
};

// Brent's checkpoint: S(0) at first, then the state after 1, 3, 7, ... steps.
// The same comparison as TComparison's, written out against the registers
// of the run's own loop.
class TWatch {
 public:
  explicit TWatch(const TRunState& state) : Saved_(state) {}

  // After a step that did not fail: true when the state equals the
  // checkpoint's.
  bool Stepped(const std::uint64_t* memory, const TBitsRegisters& r, std::uint16_t storedIndex,
               std::uint64_t storedOld) {
    if (storedIndex < MemorySize) {
      const std::uint64_t saved = Saved_.Memory[storedIndex];
      Differing_ += static_cast<int>(memory[storedIndex] != saved) -
                    static_cast<int>(storedOld != saved);
    }
    const TBitsRegisters& s = Saved_.Registers;
    return r.PC == s.PC && Differing_ == 0 && r.RightHalf == s.RightHalf && r.AC == s.AC &&
           r.MQ == s.MQ;
  }

  // The step after which the checkpoint moves on, and the move itself.
  std::uint64_t Next() const { return Next_; }
  void Move(const std::uint64_t* memory, const TBitsRegisters& r) {
    std::copy(memory, memory + MemorySize, Saved_.Memory.begin());
    Saved_.Registers = r;
    Differing_ = 0;
    SavedAt_ = Next_;
    Next_ = 2 * Next_ + 1;
  }
  std::uint64_t SavedAt() const { return SavedAt_; }

 private:
  TRunState Saved_;
  int Differing_ = 0;
  std::uint64_t SavedAt_ = 0;
  std::uint64_t Next_ = 1;
};

std::uint16_t HalfIndex(const TBitsRegisters& r) {
  return static_cast<std::uint16_t>(r.PC * 2 + (r.RightHalf ? 1 : 0));
}

// With the period p known: finds m by replaying from start, one state p
// steps ahead, and then the cells of one round. Leaves end at S(m + p).
TRepeat Replay(const TRunState& start, std::uint64_t p, TRunState& end) {
  TRunState trail = start;
  TRunState lead = start;
  // The run being replayed took these steps without failing.
  std::uint16_t index = MemorySize;
  std::uint64_t old = 0;
  for (std::uint64_t i = 0; i < p; ++i) StepState(lead, index, old);
  TComparison comparison(trail, lead);
  std::uint64_t m = 0;
  while (!comparison.Equal()) {
    StepState(trail, index, old);
    comparison.Stored(true, index, old);
    StepState(lead, index, old);
    comparison.Stored(false, index, old);
    ++m;
  }
  std::uint16_t lowest = HalfIndex(trail.Registers);
  std::uint16_t highest = lowest;
  for (std::uint64_t i = 0; i < p; ++i) {
    const std::uint16_t half = HalfIndex(trail.Registers);
    lowest = std::min(lowest, half);
    highest = std::max(highest, half);
    StepState(trail, index, old);
  }
  end = trail;
  return {m + 1, p, static_cast<std::uint16_t>(lowest / 2), lowest % 2 == 1,
          static_cast<std::uint16_t>(highest / 2), highest % 2 == 1};
}

TRepeat SelfJumpRepeat(std::uint16_t pc, bool right, std::uint64_t n) {
  return {n, 1, pc, right, pc, right};
}

// A run up to the window's limit also keeps a fingerprint of the state
// before each of its steps: 32 bits of a mix of the registers, the position
// and a sum over the memory's words, each mixed with its address, which a
// store updates by the word it changed. Two equal states have equal
// fingerprints; two states with equal fingerprints are compared exactly
// before anything is concluded, so a collision costs time, never a verdict.
constexpr std::uint64_t MixWord(std::size_t address, std::uint64_t word) {
  std::uint64_t x = (word | (static_cast<std::uint64_t>(address) << 40)) * 0x9E3779B97F4A7C15U;
  x ^= x >> 29;
  return x * 0xBF58476D1CE4E5B9U;
}
std::uint64_t MemorySum(const TRunState& state) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < MemorySize; ++i) sum += MixWord(i, state.Memory[i]);
  return sum;
}
inline std::uint32_t Fingerprint(const TBitsRegisters& r, std::uint64_t memorySum) {
  const std::uint64_t position = static_cast<std::uint64_t>(HalfIndex(r)) << 40;
  const std::uint64_t mixed =
      ((r.AC | position) * 0xD6E8FEB86659FD93U) ^ (r.MQ * 0xA0761D6478BD642FU) ^ memorySum;
  return static_cast<std::uint32_t>(mixed >> 32);
}

// The fingerprints of a run's states: a block kept for the next run on the
// same thread, so that its pages are not faulted in afresh each time, or a
// block of its own for a run that an observer starts inside another.
class TFingerprints {
 public:
  TFingerprints() : Shared_(!InUse()) {
    if (Shared_) InUse() = true;
    std::vector<std::uint32_t>& block = Shared_ ? Kept() : Own_;
    if (block.size() < ProvenLimit) block.resize(ProvenLimit);
    Data_ = block.data();
  }
  ~TFingerprints() {
    if (Shared_) InUse() = false;
  }
  TFingerprints(const TFingerprints&) = delete;
  TFingerprints& operator=(const TFingerprints&) = delete;
  std::uint32_t* Data() const { return Data_; }

 private:
  static std::vector<std::uint32_t>& Kept() {
    static thread_local std::vector<std::uint32_t> block;
    return block;
  }
  static bool& InUse() {
    static thread_local bool inUse = false;
    return inUse;
  }
  bool Shared_;
  std::vector<std::uint32_t> Own_;
  std::uint32_t* Data_ = nullptr;
};

// Whether the state comes back to itself after exactly q steps.
enum class TReturn { Yes, No, Never };
TReturn ReturnsAfter(const TRunState& state, std::uint64_t q) {
  TRunState copy = state;
  TComparison comparison(copy, state);
  std::uint16_t index = MemorySize;
  std::uint64_t old = 0;
  for (std::uint64_t i = 0; i < q; ++i) {
    const TBitsRegisters before = copy.Registers;
    // A run from the state that ends or fails never repeats it; nor does one
    // that reaches a jump to itself elsewhere.
    if (StepState(copy, index, old) != NoError || copy.Registers.PC >= MemorySize)
      return TReturn::Never;
    if (SamePosition(copy.Registers, before)) return TReturn::Never;
    comparison.Stored(true, index, old);
  }
  return comparison.Equal() ? TReturn::Yes : TReturn::No;
}

// The run reached its limit n unnoticed, at the state S(n) with the memory
// sum given. If S(m + p) lies within the limit, S(n) lies in the cycle and
// S(n - p) equals it: the states before it whose fingerprints match are
// tried from the latest back, each by stepping a copy of S(n) on that far.
// The latest that S(n) comes back to is S(n - p).
std::optional<TRepeat> RepeatBeforeLimit(const TRunState& start, TRunState& state, std::uint64_t n,
                                         const std::uint32_t* fingerprints,
                                         std::uint64_t memorySum) {
  const std::uint32_t last = Fingerprint(state.Registers, memorySum);
  for (std::uint64_t j = n; j-- > 0;) {
    if (fingerprints[j] != last) continue;
    switch (ReturnsAfter(state, n - j)) {
      case TReturn::Never:
        return std::nullopt;
      case TReturn::No:
        continue;
      case TReturn::Yes: {
        TRunState end;
        const TRepeat repeat = Replay(start, n - j, end);
        if (repeat.FirstStep - 1 + repeat.Period > n) return std::nullopt;
        state = end;
        return repeat;
      }
    }
  }
  return std::nullopt;
}

// The machine's words written where the run's state has them, for an
// observer: the registers and the one word the step overwrote.
void Mirror(TIAS& machine, const TRunState& state, std::uint16_t storedIndex) {
  machine.AC = WordOfBits(state.Registers.AC);
  machine.MQ = WordOfBits(state.Registers.MQ);
  machine.PC = state.Registers.PC;
  machine.RightHalf = state.Registers.RightHalf;
  if (storedIndex < MemorySize) machine.Memory[storedIndex] = WordOfBits(state.Memory[storedIndex]);
}

// The record a step without history is described by (see TStepObserver).
THistoryItem RecordOf(std::uint16_t pc, bool right, std::uint16_t storedIndex,
                      std::uint64_t lastStored) {
  THistoryItem record{};
  record.PC = pc;
  record.RightHalf = right;
  record.CellIndex = storedIndex;
  record.Cell = WordOfBits(lastStored);
  return record;
}

// The loop of RunWithoutHistory on the state in 64-bit words, made for each
// case so that a run without an observer does not test for one on every
// step, nor one beyond the window's limit for its fingerprints. Flattened,
// so that the step is compiled into the loop; the page's core, built for
// size, keeps what the loop calls out of it (the step itself is inlined
// there too).
#ifdef __EMSCRIPTEN__
#define KESTRIN_FLATTEN
#else
#define KESTRIN_FLATTEN [[gnu::flatten]]
#endif
template <bool Observed, bool Fingerprinted>
KESTRIN_FLATTEN TRunEnd Run(TIAS& machine, std::uint64_t limit, bool watch,
                             TStepObserver* observer) {
  // The state in its own block; the registers, the count and the step's
  // store in locals, so that they stay in registers.
  const auto owned = std::make_unique<TRunState>();
  TRunState& state = *owned;
  LoadRunState(state, machine);
  std::uint64_t* const memory = state.Memory.data();
  TBitsRegisters r = state.Registers;
  std::uint64_t n = 0;
  ErrorCode error = NoError;
  // The position of the last step and what it stored; storedOld keeps the
  // value of the last store of the run, as a reused record would.
  std::uint16_t pc = 0;
  bool right = false;
  std::uint16_t storedIndex = MemorySize;
  std::uint64_t storedOld = 0;

  const auto step = [&]() __attribute__((always_inline)) {
    pc = r.PC;
    right = r.RightHalf;
    storedIndex = MemorySize;
    TBitsMemory words{memory};
    if (const ErrorCode failure = ExecuteBits(words, r, storedIndex, storedOld); failure != NoError)
      [[unlikely]] error = failure;
    ++n;
    if constexpr (Observed) {
      state.Registers = r;
      Mirror(machine, state, storedIndex);
      observer->Stepped(machine, RecordOf(pc, right, storedIndex, storedOld), error);
    }
  };
  // state.Registers are the run's when it ends.
  const auto ended = [&](std::optional<TRepeat> repeat = std::nullopt) {
    StoreRunState(state, machine);
    TRunEnd end{n, error, n > 0 ? RecordOf(pc, right, storedIndex, storedOld) : THistoryItem{},
                repeat};
    if (repeat) end.Steps = repeat->FirstStep - 1 + repeat->Period;
    return end;
  };

  if (!watch) {
    while (n < limit && r.PC < MemorySize) {
      step();
      if (error != NoError) break;
    }
    state.Registers = r;
    return ended();
  }

  const TRunState start = state;
  TWatch checkpoint(state);
  std::optional<TFingerprints> block;
  if constexpr (Fingerprinted) block.emplace();
  std::uint32_t* const fingerprints = Fingerprinted ? block->Data() : nullptr;
  std::uint64_t memorySum = Fingerprinted ? MemorySum(state) : 0;
  while (r.PC < MemorySize) {
    // Steps up to the checkpoint's next move or the limit, whichever comes
    // first, so that the steps between test for neither.
    const std::uint64_t stop = std::min(limit, checkpoint.Next());
    while (n < stop && r.PC < MemorySize) {
      if constexpr (Fingerprinted) fingerprints[n] = Fingerprint(r, memorySum);
      step();
      if constexpr (Fingerprinted) {
        if (storedIndex < MemorySize)
          memorySum += MixWord(storedIndex, memory[storedIndex]) - MixWord(storedIndex, storedOld);
      }
      // One test on every step for two rare ends: a failed step leaves the
      // position where it was, and so does a jump to its own half.
      if (r.PC == pc && r.RightHalf == right) [[unlikely]] {
        state.Registers = r;
        if (error != NoError) return ended();
        // No earlier repeat went unnoticed: its round would be this one
        // step, a jump to itself that would have been taken before.
        return ended(SelfJumpRepeat(pc, right, n));
      }
      if (checkpoint.Stepped(memory, r, storedIndex, storedOld)) [[unlikely]] {
        state.Registers = r;
        return ended(Replay(start, n - checkpoint.SavedAt(), state));
      }
    }
    if (n == limit) break;
    if (n == checkpoint.Next()) checkpoint.Move(memory, r);
  }
  state.Registers = r;
  if constexpr (Fingerprinted) {
    if (r.PC < MemorySize)
      return ended(RepeatBeforeLimit(start, state, n, fingerprints, memorySum));
  }
  return ended();
}

}  // namespace

TRunEnd RunWithoutHistory(TIAS& machine, std::uint64_t limit, bool watch, TStepObserver* observer) {
  // Up to the window's limit, the fingerprints for the check that follows
  // it; beyond, the watch alone: the check could cost as much again as the
  // run.
  if (watch && limit <= ProvenLimit)
    return observer != nullptr ? Run<true, true>(machine, limit, watch, observer)
                               : Run<false, true>(machine, limit, watch, nullptr);
  return observer != nullptr ? Run<true, false>(machine, limit, watch, observer)
                             : Run<false, false>(machine, limit, watch, nullptr);
}

std::optional<TRepeat> FindRepeat(const TIAS& start, std::uint64_t steps) {
  // The state alone: a copy without the history, which may be large.
  TIAS machine;
  machine.Memory = start.Memory;
  machine.AC = start.AC;
  machine.MQ = start.MQ;
  machine.PC = start.PC;
  machine.RightHalf = start.RightHalf;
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
