// Addresses that are almost surely slips, found in a program text alone: the
// words each instruction names, the halves the run reaches from the left
// half of word 0, and the words that Load places, that instructions write
// and that "; given" lines name. Each warning keeps silent where a correct
// program does what it seems to do on purpose: the address-modification
// idiom, machine code typed as data lines that runs on to the instructions,
// a word that a "; given" line names.
//
// The rules, each a warning on one line with its reason in plain words:
//   - an instruction reads a word that no line places, no instruction writes
//     and no "; given" line names (it holds 0 after a Load), or names a word
//     past memory (a jump may);
//   - the run jumps or goes on from an instruction into a data word that
//     does not run as instructions, without error, on to an instruction
//     line; the program's first word is such a data word;
//   - an arithmetic instruction or STOR M(X) names a word of instructions
//     that the program treats as data nowhere else: none loads it, and none
//     computes with it and stores it back; a load of a word of instructions
//     that no other instruction names, in a program that changes no
//     instruction;
//   - STOR M(X,8:19) or STOR M(X,28:39) aims at a half that holds no
//     instruction;
//   - no instruction names a data word, no run reaches it as code and no
//     address modification can reach it;
//   - an "; expect" line wants a word to end other than as loaded, and
//     nothing writes it.
// An instruction whose address the program rewrites (a target of the
// address stores, or of STOR M(X) into a word of instructions) is not judged
// by its address, and a jump so rewritten is not followed. While a line is
// faulty, the rules on what no instruction does keep silent.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

struct TAddressWarning {
  std::size_t Line = 0;  // from 1
  std::string Reason;
  friend bool operator==(const TAddressWarning&, const TAddressWarning&) = default;
};

// The warnings of a text, in the order of their lines; none for a text that
// does not fit in memory, and none about a faulty line.
std::vector<TAddressWarning> FindAddressWarnings(std::span<const std::string> lines);

}  // namespace kestrin
