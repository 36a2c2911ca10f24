/*
 * Turns what the program text modules find in the editor's lines, and the instruction table, into
 * plain structures for a front-end. Each function works from its arguments or the table alone and
 * keeps nothing between calls.
 */
#include "session/text_aids.h"

#include <utility>

#include "machine/instructions.h"
#include "program_text/address_warnings.h"
#include "program_text/checker.h"
#include "program_text/line_tokens.h"
#include "program_text/value_entry.h"

namespace kestrin {

std::vector<std::vector<TTextToken>> TextTokens(std::span<const std::string> lines) {
  // Sized in advance, so tokens[i] belongs to lines[i] even when a line has no tokens.
  std::vector<std::vector<TTextToken>> tokens(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const TToken& token : LineTokens(lines[i]))
      tokens[i].push_back({token.From, token.Length, TokenKindName(token.Kind)});
  return tokens;
}

std::vector<TTextFault> TextFaults(std::span<const std::string> lines) {
  std::vector<TTextFault> faults;
  // Faults is a data member, so the loop keeps the whole temporary result alive, and the reasons
  // can be moved out of it.
  for (TFaultyLine& fault : CheckText(lines).Faults) faults.push_back({fault.Number, std::move(fault.Reason)});
  return faults;
}

std::vector<TTextWarning> TextWarnings(std::span<const std::string> lines) {
  std::vector<TTextWarning> warnings;
  for (TAddressWarning& warning : FindAddressWarnings(lines))
    warnings.push_back({warning.Line, std::move(warning.Reason)});
  return warnings;
}

std::vector<TInstructionRow> InstructionRows() {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::vector<TInstructionRow> rows;
  for (const TInstruction& instruction : InstructionTable) {
    // The code is split into two hexadecimal digits: 11 gives 11 / 16 = 0 and 11 % 16 = 11,
    // written "$0B".
    const std::uint8_t code = Code(instruction.Op);
    rows.push_back({std::string{'$', Digits[code / 16], Digits[code % 16]}, instruction.Written,
                    instruction.Does, instruction.Transfer, instruction.Example});
  }
  return rows;
}

TValueEntry ValueEntry(std::string_view typed) {
  TValueLines lines = ValueLines(typed);
  return {std::move(lines.Comment), std::move(lines.Data), std::move(lines.Error)};
}

}  // namespace kestrin
