// The instruction set: one table of the 22 matched forms and their opcodes,
// read by the checker, the loader and the execution alike.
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

struct TInstruction {
  std::string_view Form;
  std::uint8_t Opcode;
};

inline constexpr std::array<TInstruction, 22> InstructionTable{{
    {"LOADM()", Code(Opcode::Load)},
    {"LOAD-M()", Code(Opcode::LoadNegative)},
    {"LOAD|M()|", Code(Opcode::LoadAbsolute)},
    {"LOAD-|M()|", Code(Opcode::LoadNegativeAbsolute)},
    {"ADDM()", Code(Opcode::Add)},
    {"SUBM()", Code(Opcode::Subtract)},
    {"ADD|M()|", Code(Opcode::AddAbsolute)},
    {"SUB|M()|", Code(Opcode::SubtractAbsolute)},
    {"LOADMQ,M()", Code(Opcode::LoadMQFromMemory)},
    {"LOADMQ", Code(Opcode::LoadMQ)},
    {"MULM()", Code(Opcode::Multiply)},
    {"DIVM()", Code(Opcode::Divide)},
    {"JUMPM()0:19)", Code(Opcode::JumpLeft)},
    {"JUMPM()20:39)", Code(Opcode::JumpRight)},
    {"JUMP+M()0:19)", Code(Opcode::JumpPlusLeft)},
    {"JUMP+M()20:39)", Code(Opcode::JumpPlusRight)},
    {"STORM()8:19)", Code(Opcode::StoreLeftAddress)},
    {"STORM()28:39)", Code(Opcode::StoreRightAddress)},
    {"LSH", Code(Opcode::ShiftLeft)},
    {"RSH", Code(Opcode::ShiftRight)},
    {"STORM()", Code(Opcode::Store)},
    {"HALT", Code(Opcode::Halt)},
}};

// The table entry whose matched form equals form exactly, if any.
const TInstruction* FindByForm(std::string_view form);
// The table entry of an opcode, if it is an instruction (opcode 0 is none).
const TInstruction* FindByOpcode(std::uint8_t opcode);

void DecodeHalf(const TWord& word, bool right, std::uint8_t& opcode,
                std::uint16_t& address);
// Sets one half to opcode and the lower 12 bits of address; the other half's
// 20 bits stay as they were.
void WriteHalf(TWord& word, bool right, std::uint8_t opcode, std::uint16_t address);

}  // namespace kestrin
