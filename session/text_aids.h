// What a front-end shows of the program text as it is typed, and of the
// instruction set beside it: the tokens each line is coloured by, the faulty
// lines as Check marks them, and the instruction table's rows as a list to
// choose from. Free functions over the program text; no session holds them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "program_text/checker.h"
#include "program_text/line_tokens.h"

namespace kestrin {

// The tokens of each line (LineTokens), in order.
std::vector<std::vector<TToken>> TextTokens(std::span<const std::string> lines);

// The faulty lines with their reasons, exactly as Check marks them.
std::vector<TFaultyLine> TextFaults(std::span<const std::string> lines);

// One row of the instruction table as a list shows it: the opcode in
// hexadecimal ("$0B"), the written form (X for the address), what it does
// in words and in register-transfer notation, and an example line.
struct TInstructionRow {
  std::string Opcode;
  std::string_view Written, Does, Transfer, Example;
};
std::vector<TInstructionRow> InstructionRows();

}  // namespace kestrin
