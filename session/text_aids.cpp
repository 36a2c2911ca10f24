#include "session/text_aids.h"

#include "machine/instructions.h"

namespace kestrin {

std::vector<std::vector<TToken>> TextTokens(std::span<const std::string> lines) {
  std::vector<std::vector<TToken>> tokens;
  tokens.reserve(lines.size());
  for (const std::string& line : lines) tokens.push_back(LineTokens(line));
  return tokens;
}

std::vector<TFaultyLine> TextFaults(std::span<const std::string> lines) { return CheckText(lines).Faults; }

std::vector<TInstructionRow> InstructionRows() {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::vector<TInstructionRow> rows;
  for (const TInstruction& instruction : InstructionTable) {
    const std::uint8_t code = Code(instruction.Op);
    rows.push_back({std::string{'$', Digits[code / 16], Digits[code % 16]}, instruction.Written,
                    instruction.Does, instruction.Transfer, instruction.Example});
  }
  return rows;
}

}  // namespace kestrin
