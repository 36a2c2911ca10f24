// What both fuzz targets check of the machine, and how a broken invariant
// ends the run: a message naming it, then abort, which libFuzzer reports as
// a crash and saves the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "machine/ias.h"

namespace kestrin::fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Everything a step may change, compared word for word; the history is
// compared by the callers, who know what it should hold.
inline bool SameState(const TIAS& a, const TIAS& b) {
  return a.Memory == b.Memory && a.AC == b.AC && a.MQ == b.MQ && a.PC == b.PC &&
         a.RightHalf == b.RightHalf;
}

inline void RequireHistoryConsistent(const TIAS& machine) {
  Require(machine.History.Items.size() <= MaxHistory, "history beyond 65535 records");
  Require(machine.History.Count == machine.History.Items.size(),
          "History.Count differs from the number of records");
}

// Undoes every recorded step, checking the history on the way, and requires
// the machine to be back at start.
inline void UndoAllAndCompare(TIAS& machine, const TIAS& start) {
  while (machine.History.Count > 0) {
    const std::uint16_t before = machine.History.Count;
    Undo(machine);
    Require(machine.History.Count == before - 1, "Undo did not remove one record");
    RequireHistoryConsistent(machine);
  }
  Undo(machine);  // on an empty history: must change nothing
  Require(SameState(machine, start), "Undo of every step did not restore the start");
}

}  // namespace kestrin::fuzz
