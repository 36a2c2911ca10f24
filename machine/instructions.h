// The instruction set: one table of the 22 instructions, each with its
// opcode, its matched and written forms, the role of its address and what it
// does (in words, in register-transfer notation and by an example), read by
// the checker, the loader, the execution and every front-end alike.
//
// A word holds two 20-bit instructions, each an 8-bit opcode and a 12-bit
// address X:
//
//   bit:  0      7 8         19 20     27 28        39
//         [opcode ][ address X ][ opcode ][ address X ]
//         |<------ left half --->|<----- right half --->|
//   hex:   d1 d2    d3 d4 d5      d6 d7    d8 d9 d10
//
// The left opcode is byte 1; the left address is byte 2 and the upper nibble
// of byte 3. The right opcode is the lower nibble of byte 3 and the upper
// nibble of byte 4; the right address is the lower nibble of byte 4 and byte 5.
//
// A matched form is the normalised written form (no blanks, upper case) with
// the address cut out of its parentheses and, where a bit range follows, the
// comma before the range turned into ")": JUMP M($010,0:19) matches
// "JUMPM()0:19)".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/word.h"

namespace kestrin {

enum class Opcode : std::uint8_t {
  None = 0,  // an empty half: does nothing
  Load = 1,
  LoadNegative = 2,
  LoadAbsolute = 3,
  LoadNegativeAbsolute = 4,
  Add = 5,
  Subtract = 6,
  AddAbsolute = 7,
  SubtractAbsolute = 8,
  LoadMQFromMemory = 9,
  LoadMQ = 10,
  Multiply = 11,
  Divide = 12,
  JumpLeft = 13,
  JumpRight = 14,
  JumpPlusLeft = 15,
  JumpPlusRight = 16,
  StoreLeftAddress = 18,
  StoreRightAddress = 19,
  ShiftLeft = 20,
  ShiftRight = 21,
  Store = 33,
  Halt = 255,
};

// The opcode's number; each number is written once, in the enumeration.
constexpr std::uint8_t Code(Opcode opcode) { return static_cast<std::uint8_t>(opcode); }

// What the address X of an instruction stands for.
enum class TAddressRole : std::uint8_t {
  None,        // no address: encoded as 0, and yet below 1024 to execute
  Operand,     // the word read
  Changed,     // the word written
  JumpTarget,  // the word whose half comes next; may lie beyond memory
};

struct TInstruction {
  Opcode Op;
  // What a normalised line must equal, the address cut out (see above).
  std::string_view Form;
  // As a programmer writes it, X standing for "$" and three digits.
  std::string_view Written;
  TAddressRole Role;
  // What it does, in words and in register-transfer notation (M(X) the
  // word at address X), and a line that uses it.
  std::string_view Does;
  std::string_view Transfer;
  std::string_view Example;
};

inline constexpr std::array<TInstruction, 22> InstructionTable{{
    {Opcode::Load, "LOADM()", "LOAD M(X)", TAddressRole::Operand,
     "Loads the word at X into AC",
     "AC ← M(X)", "LOAD M($00A)"},
    {Opcode::LoadNegative, "LOAD-M()", "LOAD -M(X)", TAddressRole::Operand,
     "Loads the word at X into AC with its sign changed",
     "AC ← −M(X)", "LOAD -M($00A)"},
    {Opcode::LoadAbsolute, "LOAD|M()|", "LOAD |M(X)|", TAddressRole::Operand,
     "Loads the magnitude of the word at X into AC",
     "AC ← |M(X)|", "LOAD |M($00A)|"},
    {Opcode::LoadNegativeAbsolute, "LOAD-|M()|", "LOAD -|M(X)|", TAddressRole::Operand,
     "Loads the magnitude of the word at X into AC, made negative",
     "AC ← −|M(X)|", "LOAD -|M($00A)|"},
    {Opcode::Add, "ADDM()", "ADD M(X)", TAddressRole::Operand,
     "Adds the word at X to AC",
     "AC ← AC + M(X)", "ADD M($00B)"},
    {Opcode::Subtract, "SUBM()", "SUB M(X)", TAddressRole::Operand,
     "Subtracts the word at X from AC",
     "AC ← AC − M(X)", "SUB M($00B)"},
    {Opcode::AddAbsolute, "ADD|M()|", "ADD |M(X)|", TAddressRole::Operand,
     "Adds the magnitude of the word at X to AC",
     "AC ← AC + |M(X)|", "ADD |M($00B)|"},
    {Opcode::SubtractAbsolute, "SUB|M()|", "SUB |M(X)|", TAddressRole::Operand,
     "Subtracts the magnitude of the word at X from AC",
     "AC ← AC − |M(X)|", "SUB |M($00B)|"},
    {Opcode::LoadMQFromMemory, "LOADMQ,M()", "LOAD MQ,M(X)", TAddressRole::Operand,
     "Loads the word at X into MQ",
     "MQ ← M(X)", "LOAD MQ,M($00C)"},
    {Opcode::LoadMQ, "LOADMQ", "LOAD MQ", TAddressRole::None,
     "Copies MQ into AC",
     "AC ← MQ", "LOAD MQ"},
    {Opcode::Multiply, "MULM()", "MUL M(X)", TAddressRole::Operand,
     "Multiplies MQ by the word at X: the more significant part of the product into AC, the less significant into MQ",
     "AC:MQ ← MQ × M(X)", "MUL M($00C)"},
    {Opcode::Divide, "DIVM()", "DIV M(X)", TAddressRole::Operand,
     "Divides AC by the word at X: the quotient into MQ, the remainder into AC; a zero divisor is an error",
     "MQ ← AC ÷ M(X), AC ← AC mod M(X)", "DIV M($00C)"},
    {Opcode::JumpLeft, "JUMPM()0:19)", "JUMP M(X,0:19)", TAddressRole::JumpTarget,
     "Goes on with the left instruction of the word at X",
     "PC ← X, left half", "JUMP M($000,0:19)"},
    {Opcode::JumpRight, "JUMPM()20:39)", "JUMP M(X,20:39)", TAddressRole::JumpTarget,
     "Goes on with the right instruction of the word at X",
     "PC ← X, right half", "JUMP M($000,20:39)"},
    {Opcode::JumpPlusLeft, "JUMP+M()0:19)", "JUMP+ M(X,0:19)", TAddressRole::JumpTarget,
     "If AC is not negative, goes on with the left instruction of the word at X",
     "if AC ≥ 0: PC ← X, left half", "JUMP+ M($004,0:19)"},
    {Opcode::JumpPlusRight, "JUMP+M()20:39)", "JUMP+ M(X,20:39)", TAddressRole::JumpTarget,
     "If AC is not negative, goes on with the right instruction of the word at X",
     "if AC ≥ 0: PC ← X, right half", "JUMP+ M($004,20:39)"},
    {Opcode::StoreLeftAddress, "STORM()8:19)", "STOR M(X,8:19)", TAddressRole::Changed,
     "Writes the 12 rightmost bits of AC into the address of the left instruction of the word at X",
     "M(X)[8:19] ← AC[28:39]", "STOR M($002,8:19)"},
    {Opcode::StoreRightAddress, "STORM()28:39)", "STOR M(X,28:39)", TAddressRole::Changed,
     "Writes the 12 rightmost bits of AC into the address of the right instruction of the word at X",
     "M(X)[28:39] ← AC[28:39]", "STOR M($002,28:39)"},
    {Opcode::ShiftLeft, "LSH", "LSH", TAddressRole::None,
     "Shifts AC one place to the left, doubling it",
     "AC ← AC × 2", "LSH"},
    {Opcode::ShiftRight, "RSH", "RSH", TAddressRole::None,
     "Shifts AC one place to the right, halving it",
     "AC ← AC ÷ 2", "RSH"},
    {Opcode::Store, "STORM()", "STOR M(X)", TAddressRole::Changed,
     "Stores AC in the word at X",
     "M(X) ← AC", "STOR M($00D)"},
    {Opcode::Halt, "HALT", "HALT", TAddressRole::None,
     "Ends the program (this machine's own: the IAS computer has none)",
     "PC ← $400", "HALT"},
}};

namespace detail {
// Opcode -> index in InstructionTable, or -1; built once from the table.
constexpr std::array<std::int8_t, 256> MakeOpcodeIndex() {
  std::array<std::int8_t, 256> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < InstructionTable.size(); ++i)
    index[Code(InstructionTable[i].Op)] = static_cast<std::int8_t>(i);
  return index;
}
inline constexpr auto OpcodeIndex = MakeOpcodeIndex();
}  // namespace detail

// The table entry whose matched form equals form exactly, if any.
const TInstruction* FindByForm(std::string_view form);
// The table entry of an opcode, if it is an instruction (opcode 0 is none).
// Inline, as DecodeHalf and IsJump: every step of a run calls them.
constexpr const TInstruction* FindByOpcode(std::uint8_t opcode) {
  const int i = detail::OpcodeIndex[opcode];
  return i < 0 ? nullptr : &InstructionTable[static_cast<std::size_t>(i)];
}

// True for the jumps: the only instructions that may name an address beyond
// memory, since they read no word there.
constexpr bool IsJump(std::uint8_t opcode) {
  const TInstruction* entry = FindByOpcode(opcode);
  return entry != nullptr && entry->Role == TAddressRole::JumpTarget;
}

// "$" and the address in three upper-case hexadecimal digits ("$00A").
std::string AddressText(std::uint16_t address);

// A half as a programmer writes it: the written form with X replaced by the
// address ("ADD |M($00A)|", "JUMP+ M($010,0:19)", "LOAD MQ", "HALT"). A half
// that is no instruction (opcode 0 included) reads "opcode $11 address $005".
std::string WrittenForm(std::uint8_t opcode, std::uint16_t address);

inline void DecodeHalf(const TWord& word, bool right, std::uint8_t& opcode,
                       std::uint16_t& address) {
  const auto& b = word.Bytes;
  if (!right) {
    opcode = b[0];
    address = static_cast<std::uint16_t>(b[1] * 16 + b[2] / 16);
  } else {
    opcode = static_cast<std::uint8_t>((b[2] % 16) * 16 + b[3] / 16);
    address = static_cast<std::uint16_t>((b[3] % 16) * 256 + b[4]);
  }
}
// Sets one half to opcode and the lower 12 bits of address; the other half's
// 20 bits stay as they were.
void WriteHalf(TWord& word, bool right, std::uint8_t opcode, std::uint16_t address);

}  // namespace kestrin
