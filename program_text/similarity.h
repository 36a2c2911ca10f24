// Copies among a class's submissions: texts whose loaded instructions are
// the same, and pairs that differ in at most a few. Only the instructions as
// the Load places them count (opcode and address, in the order of memory):
// data words, comments, blank lines and how an instruction is spelt play no
// part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "program_text/cases.h"

namespace kestrin {

// The loaded instruction halves, each as its 20 bits, in the order of
// memory.
std::vector<std::uint32_t> LoadedInstructions(const TLoadedText& text, std::span<const std::string> lines);

// The fewest instructions to change, insert or delete to make one sequence
// the other, or most + 1 when that is more than most.
std::size_t InstructionDistance(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b,
                                std::size_t most);

struct TSimilarPair {
  std::size_t First = 0, Second = 0;  // First < Second
  std::size_t Distance = 0;           // 1 to most
};

struct TSimilarity {
  // Groups of two or more with the same instructions, each in the order
  // given, the groups by their first member.
  std::vector<std::vector<std::size_t>> Same;
  // Pairs that differ in 1 to most instructions, one member of each group
  // standing for it (its first).
  std::vector<TSimilarPair> Near;
};

// Over the programs that loaded (an empty sequence of one that did not is
// passed over: give loaded false for it).
TSimilarity FindSimilar(std::span<const std::vector<std::uint32_t>> programs, const std::vector<bool>& loaded,
                        std::size_t most = 2);

}  // namespace kestrin
