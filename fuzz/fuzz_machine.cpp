// Arbitrary machine states: the input gives AC, MQ, PC, the half and the
// memory; up to MaxSteps steps are taken and then undone one by one.
//
// The input is a machine (fuzz/machine_input.h).
//
// Invariants: each step adds exactly one record; a failed step changes no
// register; Step with nothing to execute changes nothing; Execute without a
// record, and a run without history, reach the same state as Step; each Undo restores the registers as
// they were before its step, and undoing every step restores the whole state.
// The last step's explanation names its cell, and a failed one's tells what
// ExplainFailure tells.
// Reads and writes outside memory are ASan's and _GLIBCXX_ASSERTIONS' to find.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/invariant.h"
#include "fuzz/machine_input.h"
#include "machine/cell_text.h"
#include "machine/ias.h"
#include "machine/loop_finder.h"
#include "machine/readings.h"

namespace {

using namespace kestrin;
using kestrin::fuzz::Require;

constexpr int MaxSteps = 2000;

struct Registers {
  TWord AC, MQ;
  std::uint16_t PC;
  bool RightHalf;
  friend bool operator==(const Registers&, const Registers&) = default;
};

Registers RegistersOf(const TIAS& m) { return {m.AC, m.MQ, m.PC, m.RightHalf}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto machine = fuzz::MachineFromInput(data, size);
  const auto start = std::make_unique<TIAS>(*machine);

  std::vector<Registers> before;
  before.reserve(MaxSteps);
  ErrorCode error = NoError;
  while (before.size() < MaxSteps && CanStep(*machine) && error == NoError) {
    const Registers registers = RegistersOf(*machine);
    Step(*machine, error);
    before.push_back(registers);
    Require(machine->History.Count == before.size(), "a step did not add exactly one record");
    (void)CellText(machine->PC, machine->RightHalf);
    if (error != NoError) {
      Require(error >= UnknownCommand && error <= DivisionByZero, "Step gave a checker's code");
      Require(RegistersOf(*machine) == registers, "a failed step changed a register");
      (void)RuntimeErrorMessage(error, machine->PC, machine->RightHalf);
    }
  }
  fuzz::RequireHistoryConsistent(*machine);

  if (!before.empty()) {
    const THistoryItem& record = machine->History.Items.back();
    const TStepExplanation last = ExplainStep(record, *machine);
    Require(last.Cell == CellText(record.PC, record.RightHalf) && !last.Effect.empty(),
            "the last step's explanation lacks its cell or its effect");
    if (error != NoError)
      Require(last.Effect == ExplainFailure(*machine, error).Effect,
              "a failed step is explained unlike ExplainFailure");
  }

  if (before.empty()) {
    Step(*machine, error);
    Require(machine->History.Count == 0 && fuzz::SameState(*machine, *start),
            "Step with nothing to execute changed the machine");
  }

  // Step is its record plus Execute: the same steps without records must
  // arrive at the same state.
  {
    const auto plain = std::make_unique<TIAS>(*start);
    ErrorCode plainError = NoError;
    for (std::size_t i = 0; i < before.size(); ++i) Execute(*plain, plainError, nullptr);
    Require(plainError == error && fuzz::SameState(*plain, *machine),
            "Execute without a record differs from Step");
    // And so must a run without history, which holds the words as 64-bit
    // integers and converts them back at its end.
    const auto run = std::make_unique<TIAS>(*start);
    const TRunEnd end = RunWithoutHistory(*run, before.size(), false);
    Require(end.Steps == before.size() && end.Error == error && fuzz::SameState(*run, *plain),
            "a run without history differs from Step");
  }

  while (!before.empty()) {
    Undo(*machine);
    Require(RegistersOf(*machine) == before.back(), "Undo did not restore the registers");
    before.pop_back();
  }
  fuzz::UndoAllAndCompare(*machine, *start);
  return 0;
}
