// Running without history records, and proving that a run never ends.
//
// The state of the machine is its memory, AC, MQ, PC and RightHalf; the
// history is no part of it. Let S(0) be the state a run starts from and S(n)
// the state after n steps. The machine is deterministic, so once S(m) equals
// S(m + p) the run repeats the same p steps for ever. With m and p the
// smallest such numbers, step m + 1 is the first step of the first round and
// p the period: a jump to its own half in the first step gives m = 0, p = 1.
//
// How a repeat is found (Brent's method): the state at a checkpoint is kept,
// and every state after it is compared with it; the checkpoint moves to the
// current state after 1, 2, 4, 8, ... steps (to S(1), S(3), S(7), ...), so a
// repeat is noticed by step 2 * max(m + 1, p) + p, at a cost of a few
// comparisons a step. The memory is compared through an exact count of the
// words in which it differs from the checkpoint's, kept up to date on every
// store from the step's record (Execute writes the index and the old value of
// the word it overwrites): no hash, so no collision can ever give a false
// verdict. A step that leaves PC and the half where they were is a jump to
// its own half, which changes nothing else: that repeat is known at once.
// Once noticed, m is found by replaying from S(0), one machine p steps ahead
// of another, until the two states are equal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "machine/ias.h"

namespace kestrin {

struct TRepeat {
  std::uint64_t FirstStep = 0;  // m + 1, counted from the start of the run
  std::uint64_t Period = 0;     // p
  // The lowest and the highest cell that a round executes (equal for p = 1).
  std::uint16_t LowestPC = 0;
  bool LowestRight = false;
  std::uint16_t HighestPC = 0;
  bool HighestRight = false;
};

// Told of every step a run without history takes, right after it.
class TStepObserver {
 public:
  // record holds the PC and half of the instruction executed and, when it
  // overwrote a memory word, that word's index (CellIndex < 1024) and value
  // before (Cell); its AC and MQ are not filled in. error is the step's.
  virtual void Stepped(const TIAS& machine, const THistoryItem& record, ErrorCode error) = 0;

 protected:
  ~TStepObserver() = default;
};

// The window's step limit, up to which a run's verdict is exact.
inline constexpr std::uint64_t ProvenLimit = MaxHistory;

struct TRunEnd {
  std::uint64_t Steps = 0;  // a failed step counts, as in the history
  ErrorCode Error = NoError;
  // The record of the last step taken (see TStepObserver), for a run that
  // finished or failed.
  THistoryItem Last{};
  // Set when the state repeated within the limit (watching only).
  std::optional<TRepeat> Repeat;
};

// Steps the machine through Execute without history records (the history is
// left as it is) until the program finishes (PC 1024 or more), a step fails,
// limit steps have been taken, or, when watch is true, its state repeats.
//
// On a repeat the machine is left at S(m + p), the first state that had been
// seen before, and Steps is m + p: the steps taken beyond it to notice the
// repeat are given back by the replay (an observer has seen them; it may
// drop those after Steps). Up to a limit of ProvenLimit steps the verdict is
// exact: a run that reaches the limit unnoticed is checked by stepping a copy
// of it up to limit steps further, so Repeat is set exactly when m + p <=
// limit, and the machine is then left at S(m + p) too. Beyond it, a run to
// its limit costs what a run of that length costs, and Repeat is set when
// the watch notices the repeat within the limit (by step 2 * max(m + 1, p) +
// p, see above): every repeat it names is proven, and a repeat noticed only
// after the limit leaves the run stopped there. Without a repeat the machine
// is where the run stopped.
TRunEnd RunWithoutHistory(TIAS& machine, std::uint64_t limit, bool watch,
                          TStepObserver* observer = nullptr);

// Whether a run from start repeats its state within its first steps steps
// (m + p <= steps), found by replaying from a copy of start, history ignored.
// For a run that went on to a step limit, as the window's Run does: give it
// the machine as it was when Run began and the steps Run took.
std::optional<TRepeat> FindRepeat(const TIAS& start, std::uint64_t steps);

// "from step 7 the program repeats every 2 steps, cells 003:L–003:R", or for
// a period of 1 "from step 1 the program repeats every step, cell 000:L". The
// cells are the lowest and the highest a round executes. stepOffset is added
// to the first step: the steps taken before the run began (for the window's
// Run, the history's Count then), so that the step is counted as the user
// counts it.
std::string RepeatText(const TRepeat& repeat, std::uint64_t stepOffset = 0);

}  // namespace kestrin
