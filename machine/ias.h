// The machine: 1024 words of memory, AC, MQ, the position of the next
// instruction, and the history through which every step can be undone.
//
// History invariants:
//  - Count == Items.size() <= MaxHistory, always.
//  - Each record is the state before one step that has not been undone: AC,
//    MQ, PC, RightHalf and, when the step overwrote a memory word, that word
//    as it was (CellIndex < 1024); CellIndex == 1024 means none was written.
//  - Every step adds exactly one record, a failed step included, so n Undos
//    after n steps give back exactly the state before them.
//
// PC below 1024 means the program can go on; 1024 or more that it has
// finished (HALT sets 1024, a jump may set any address up to 4095).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "machine/word.h"

namespace kestrin {

inline constexpr std::uint16_t MemorySize = 1024;
// The most records Count can express; a step that would add one more is
// refused (see Step).
inline constexpr std::uint16_t MaxHistory = 65535;

struct THistoryItem {
  TWord AC, MQ, Cell;
  std::uint16_t CellIndex;
  std::uint16_t PC;
  bool RightHalf;
};

struct THistory {
  std::vector<THistoryItem> Items;
  std::uint16_t Count = 0;
};

struct TIAS {
  std::array<TWord, MemorySize> Memory{};
  TWord AC, MQ;
  THistory History;
  std::uint16_t PC = 0;
  bool RightHalf = false;
};

void Reset(TIAS& machine);
void Clear(THistory& history);
// Appends a record; on a full history it adds nothing.
void Push(THistory& history, const TWord& ac, const TWord& mq, const TWord& cell,
          std::uint16_t cellIndex, std::uint16_t pc, bool rightHalf);
// Returns to the state before the last step not yet undone; nothing when the
// history is empty.
void Undo(TIAS& machine);

// True while a step can be taken: PC below 1024 and room in the history.
bool CanStep(const TIAS& machine);

// Why the half (opcode, x) cannot execute at all, before anything is done:
// AccessViolation when x lies beyond memory and the opcode is no jump (every
// other opcode needs a word address, even one that uses none), else
// UnknownCommand for an opcode outside the table other than 0; NoError
// otherwise. A division by zero shows only when the operand is read.
ErrorCode InstructionError(std::uint8_t opcode, std::uint16_t x);

// Executes the instruction at PC and RightHalf. Sets error to 3, 4 or 5 on
// failure (leaving everything but the new history record as it was) and
// leaves it untouched otherwise. When CanStep is false it changes nothing.
void Step(TIAS& machine, ErrorCode& error);
// The fetch, decode and execute of Step without its history record; a store
// writes the overwritten word into record when one is given. Step is Push
// followed by this.
void Execute(TIAS& machine, ErrorCode& error, THistoryItem* record);
// The opcode and address of the half that the step of record executed, as
// they were before it (a store into its own word does not change them).
void ExecutedHalf(const TIAS& machine, const THistoryItem& record, std::uint8_t& opcode,
                  std::uint16_t& address);

// Steps until PC reaches 1024 or more, a step fails, or the history is full.
// In the last case it returns with error 0 and PC still below 1024.
void Run(TIAS& machine, ErrorCode& error);

}  // namespace kestrin
