// A step told as the IAS computer's instruction cycle: the register
// transfers of its fetch, of its execute phase and of its end, in order,
// each with every register after it.
//
// This machine keeps only AC, MQ, memory and the position of the next
// instruction (PC, the word, and RightHalf, its half). The cycle adds the
// IAS's other registers, IR, IBR, MAR and MBR, as they take the values that
// this machine's step used: it is read from the step's history record (the
// values before it) and from the state after it (the machine, or the next
// record), never worked out by a model of its own.
//
//   left half                 MAR ← PC, MBR ← M(MAR), IR ← MBR(0:7),
//                             MAR ← MBR(8:19), IBR ← MBR(20:39)
//   right half after its left IR ← IBR(0:7), MAR ← IBR(8:19)
//   right half after a jump   MAR ← PC, MBR ← M(MAR), IR ← MBR(20:27),
//                             MAR ← MBR(28:39)
//   execute                   for example MBR ← M(MAR), AC ← AC + MBR
//   end                       PC ← PC (right half), PC ← PC + 1 (left half)
//
// Where this machine does what the IAS would not, the cycle says so in a
// note: it reads a right instruction from memory when it executes it, so a
// left instruction that rewrites the right half of its own word changes the
// instruction executed next, where the IAS would have gone on with the old
// one from IBR; it takes words as integers, not fractions, which changes
// what MUL and DIV leave in AC and MQ; it moves PC to the next word at the
// end of the right instruction, where the IAS did so in its fetch; and HALT
// is its own instruction, which the IAS did not have.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ias.h"

namespace kestrin {

// The registers the cycle shows, in the order it shows them, then the
// memory word M(MAR), and None for a transfer that writes nothing (a test,
// or the failure of the step).
enum class TRegister : std::uint8_t { PC, IR, IBR, MAR, MBR, AC, MQ, Memory, None };
inline constexpr std::size_t RegisterCount = 7;  // PC to MQ

// A set of registers, one bit each: RegisterBit(TRegister::AC) and so on.
using TRegisterSet = std::uint16_t;
constexpr TRegisterSet RegisterBit(TRegister r) {
  return static_cast<TRegisterSet>(1u << static_cast<unsigned>(r));
}

// "PC", "IR", "IBR", "MAR", "MBR", "AC", "MQ", "M(MAR)"; "" for None.
std::string_view RegisterName(TRegister r);

// Every register at one moment of the cycle. IR, IBR, MAR and MBR are not
// part of this machine: Known tells which of them hold a value of this step
// so far (IBR also when it holds the right instruction from the fetch of
// the left one).
struct TRegisters {
  std::uint16_t PC = 0;
  bool RightHalf = false;
  std::uint8_t IR = 0;      // an opcode, 8 bits
  std::uint32_t IBR = 0;    // a right instruction, 20 bits
  std::uint16_t MAR = 0;    // an address, 12 bits
  TWord MBR, AC, MQ;
  TRegisterSet Known = 0;   // of IR, IBR, MAR, MBR
};

enum class TCyclePhase : std::uint8_t { Fetch, Execute, End };
// "Fetch", "Execute", "End".
std::string_view PhaseName(TCyclePhase phase);

struct TTransfer {
  TCyclePhase Phase;
  std::string_view Text;     // "MAR ← PC", "AC ← AC + MBR"
  TRegister Written;
  TRegisterSet Read;         // where the value comes from
  TRegisters After;          // every register once it is done
  TWord Stored;              // the word written, when Written is Memory
};

struct TCycle {
  // The half executed, where it stood and as it was before the step.
  std::uint16_t PC = 0;
  bool RightHalf = false;
  std::uint8_t Code = 0;
  std::uint16_t Address = 0;
  TRegisters Before;
  std::vector<TTransfer> Transfers;
  // Where this machine is not the IAS and that changes this step, one plain
  // sentence each.
  std::vector<std::string_view> Notes;
  // The step failed with this code after the transfers shown; they changed
  // nothing of the machine.
  ErrorCode Error = NoError;
};

// The cycle of step number step (from 0, the oldest record) of the
// machine's history, the machine being in the state after all its steps.
// The last step is machine.History.Count - 1; an index beyond the history
// gives an empty cycle.
TCycle StepCycle(const TIAS& machine, std::size_t step);

// The value of a register as the cycle shows it: PC as the cell ("005:R"),
// IR "$05", MAR "$00A", IBR "$0500A", MBR, AC and MQ as words
// ("00 00 00 00 0C"); "" for a register that holds no value of this step.
std::string RegisterText(const TRegisters& registers, TRegister r);
// The value the transfer wrote, as RegisterText shows it (the word itself
// for M(MAR)); "" when it wrote nothing.
std::string WrittenText(const TTransfer& transfer);
// The transfer with its value: "MAR ← PC: $005"; the text alone when it
// wrote nothing.
std::string TransferLine(const TTransfer& transfer);

}  // namespace kestrin
