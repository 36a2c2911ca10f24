// What a front-end shows of the program text as it is typed, and of the
// instruction set beside it: the tokens each line is coloured by, the faulty
// lines as Check marks them, the addresses that are almost surely slips, the
// instruction table's rows as a list to choose from, and a data word entered
// by its value. Free functions over the program text; no session holds them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

// A token of a line as the editor colours it: bytes From to From + Length
// of the line, and its kind's name ("name", "address", "half", "sign",
// "data", "comment" or "expectation"; program_text/line_tokens.h).
struct TTextToken {
  std::size_t From = 0;
  std::size_t Length = 0;
  std::string_view Kind;
};
// The tokens of each line, in order; none on a faulty line.
std::vector<std::vector<TTextToken>> TextTokens(std::span<const std::string> lines);

// A faulty line as Check marks it: its number from 1 and why it is faulty.
struct TTextFault {
  std::size_t Line = 0;
  std::string Reason;
};
std::vector<TTextFault> TextFaults(std::span<const std::string> lines);

// An address that is almost surely a slip (program_text/
// address_warnings.h): its line from 1 and why, in plain words. Beside
// Check, never part of its report; cheap enough for every edit of a text
// that fills memory.
struct TTextWarning {
  std::size_t Line = 0;
  std::string Reason;
};
std::vector<TTextWarning> TextWarnings(std::span<const std::string> lines);

// One row of the instruction table as a list shows it: the opcode in
// hexadecimal ("$0B"), the written form (X for the address), what it does
// in words and in register-transfer notation, and an example line.
struct TInstructionRow {
  std::string Opcode;
  std::string_view Written, Does, Transfer, Example;
};
std::vector<TInstructionRow> InstructionRows();

// A data word entered by its value, a signed decimal, a fraction or
// instructions (program_text/value_entry.h): the comment line with the
// value ("; -12") and the data line ("$800000000C"), or why the text is no
// value (Error, a sentence; empty when it is one).
struct TValueEntry {
  std::string Comment, Data, Error;
};
TValueEntry ValueEntry(std::string_view typed);

}  // namespace kestrin
