/*
 * Turns a TCycle, the register-level account of one step, into the texts a front-end shows.
 * CycleView does the conversion; LastCycle and StepCycleView first check that the step is in the
 * machine's history, then have StepCycle build its cycle and pass it on. Nothing is kept between
 * calls.
 */
#include "session/cycle_view.h"

#include "machine/cell_text.h"
#include "machine/instructions.h"

namespace kestrin {
namespace {

std::array<std::string, RegisterCount> RegisterTexts(const TRegisters& registers) {
  std::array<std::string, RegisterCount> texts;
  for (std::size_t r = 0; r < RegisterCount; ++r)
    texts[r] = RegisterText(registers, static_cast<TRegister>(r));
  return texts;
}

}  // namespace

std::array<std::string, RegisterCount> CycleRegisterNames() {
  std::array<std::string, RegisterCount> names;
  for (std::size_t r = 0; r < RegisterCount; ++r)
    names[r] = RegisterName(static_cast<TRegister>(r));
  return names;
}

TCycleView CycleView(const TCycle& cycle) {
  TCycleView view;
  view.Instruction = WrittenForm(cycle.Code, cycle.Address);
  view.Cell = CellText(cycle.PC, cycle.RightHalf);
  view.Error = ErrorName(cycle.Error);
  view.Notes.assign(cycle.Notes.begin(), cycle.Notes.end());
  view.Before = RegisterTexts(cycle.Before);
  view.Transfers.reserve(cycle.Transfers.size());
  for (const TTransfer& t : cycle.Transfers) {
    TCycleTransferView& v = view.Transfers.emplace_back();
    v.Phase = PhaseName(t.Phase);
    v.Text = t.Text;
    v.Written = RegisterName(t.Written);
    // The bound is TRegister::Memory itself, inclusive, where the other loops stop at
    // RegisterCount, so that a read of memory is listed too. Names come out in the order of the
    // enumeration, whatever order the transfer reads them in.
    for (std::size_t r = 0; r <= static_cast<std::size_t>(TRegister::Memory); ++r)
      if (t.Read & RegisterBit(static_cast<TRegister>(r)))
        v.Read.emplace_back(RegisterName(static_cast<TRegister>(r)));
    v.Value = WrittenText(t);
    v.Line = TransferLine(t);
    v.Registers = RegisterTexts(t.After);
  }
  return view;
}

std::optional<TCycleView> LastCycle(const TIAS& machine) {
  const std::size_t count = machine.History.Items.size();
  // With no steps, count - 1 would wrap round to a huge index.
  if (count == 0) return std::nullopt;
  return CycleView(StepCycle(machine, count - 1));
}

std::optional<TCycleView> StepCycleView(const TIAS& machine, std::size_t step) {
  if (step >= machine.History.Items.size()) return std::nullopt;
  return CycleView(StepCycle(machine, step));
}

}  // namespace kestrin
