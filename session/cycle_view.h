// The cycle of a step as a front-end draws it (the registers PC, IR, IBR,
// MAR, MBR, AC and MQ through the fetch, execute and end of the step), every
// text ready: the front-end lights each transfer in turn and shows the
// registers after it, and adds nothing of its own.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "machine/cycle.h"
#include "machine/ias.h"

namespace kestrin {

struct TCycleTransferView {
  std::string Phase;              // "Fetch", "Execute" or "End"
  std::string Text;               // "MAR ← PC"
  std::string Written;            // "MAR", "M(MAR)"; "" when it writes nothing
  std::vector<std::string> Read;  // the registers it reads: {"PC"}
  std::string Value;              // the value written: "$005"; "" for none
  std::string Line;               // "MAR ← PC: $005", for a list read aloud
  // PC, IR, IBR, MAR, MBR, AC and MQ after it, in that order (the order of
  // CycleRegisterNames); "" for one that holds no value of this step yet.
  std::array<std::string, RegisterCount> Registers;
};

struct TCycleView {
  std::string Instruction;  // the half executed, written: "ADD M($010)"
  std::string Cell;         // where it stood: "005:L"
  std::string Error;        // the failure's name, "DIVISION_BY_ZERO"; "" for none
  std::vector<std::string> Notes;  // where this machine is not the IAS
  std::array<std::string, RegisterCount> Before;  // the registers before the step
  std::vector<TCycleTransferView> Transfers;
};

// "PC", "IR", "IBR", "MAR", "MBR", "AC", "MQ": the names of the registers
// in the order of Before and Registers.
std::array<std::string, RegisterCount> CycleRegisterNames();

TCycleView CycleView(const TCycle& cycle);

// The cycle of the machine's last step not undone; none in editing mode.
std::optional<TCycleView> LastCycle(const TIAS& machine);
// The cycle of step number step (from 0, the first since the load) of the
// steps not undone; none beyond them.
std::optional<TCycleView> StepCycleView(const TIAS& machine, std::size_t step);

}  // namespace kestrin
