// The instruction set: one table of the 22 instructions, each with its
// opcode, its matched and written forms and the role of its address, read by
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
};

inline constexpr std::array<TInstruction, 22> InstructionTable{{
    {Opcode::Load, "LOADM()", "LOAD M(X)", TAddressRole::Operand},
    {Opcode::LoadNegative, "LOAD-M()", "LOAD -M(X)", TAddressRole::Operand},
    {Opcode::LoadAbsolute, "LOAD|M()|", "LOAD |M(X)|", TAddressRole::Operand},
    {Opcode::LoadNegativeAbsolute, "LOAD-|M()|", "LOAD -|M(X)|", TAddressRole::Operand},
    {Opcode::Add, "ADDM()", "ADD M(X)", TAddressRole::Operand},
    {Opcode::Subtract, "SUBM()", "SUB M(X)", TAddressRole::Operand},
    {Opcode::AddAbsolute, "ADD|M()|", "ADD |M(X)|", TAddressRole::Operand},
    {Opcode::SubtractAbsolute, "SUB|M()|", "SUB |M(X)|", TAddressRole::Operand},
    {Opcode::LoadMQFromMemory, "LOADMQ,M()", "LOAD MQ,M(X)", TAddressRole::Operand},
    {Opcode::LoadMQ, "LOADMQ", "LOAD MQ", TAddressRole::None},
    {Opcode::Multiply, "MULM()", "MUL M(X)", TAddressRole::Operand},
    {Opcode::Divide, "DIVM()", "DIV M(X)", TAddressRole::Operand},
    {Opcode::JumpLeft, "JUMPM()0:19)", "JUMP M(X,0:19)", TAddressRole::JumpTarget},
    {Opcode::JumpRight, "JUMPM()20:39)", "JUMP M(X,20:39)", TAddressRole::JumpTarget},
    {Opcode::JumpPlusLeft, "JUMP+M()0:19)", "JUMP+ M(X,0:19)", TAddressRole::JumpTarget},
    {Opcode::JumpPlusRight, "JUMP+M()20:39)", "JUMP+ M(X,20:39)", TAddressRole::JumpTarget},
    {Opcode::StoreLeftAddress, "STORM()8:19)", "STOR M(X,8:19)", TAddressRole::Changed},
    {Opcode::StoreRightAddress, "STORM()28:39)", "STOR M(X,28:39)", TAddressRole::Changed},
    {Opcode::ShiftLeft, "LSH", "LSH", TAddressRole::None},
    {Opcode::ShiftRight, "RSH", "RSH", TAddressRole::None},
    {Opcode::Store, "STORM()", "STOR M(X)", TAddressRole::Changed},
    {Opcode::Halt, "HALT", "HALT", TAddressRole::None},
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
