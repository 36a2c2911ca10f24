#include "runner/written_form.h"

#include <cstdio>

#include "machine/instructions.h"
#include "machine/word.h"

namespace kestrin {

std::string AddressText(std::uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "$%03X", static_cast<unsigned>(address & 0xFFF));
  return text;
}

std::string WrittenForm(std::uint8_t opcode, std::uint16_t address) {
  const TInstruction* entry = FindByOpcode(opcode);
  if (entry == nullptr) {
    return "opcode $" + ByteToHex(opcode) + " address " + AddressText(address);
  }
  std::string text(entry->Form);

  // The matched form has the address cut out of "()"; put it back. In the
  // forms with a bit range the ")" right after the field stands for the
  // comma that the checker turned into ")".
  if (const auto field = text.find("()"); field != std::string::npos) {
    const std::string written = AddressText(address);
    text.insert(field + 1, written);
    if (text.find(':') != std::string::npos) text[field + 1 + written.size()] = ',';
  }

  // Every mnemonic (ADD, SUB, MUL, DIV, LSH, RSH, LOAD, STOR, JUMP, JUMP+,
  // HALT) has at least three characters and holds no "M", "-" or "|" after
  // its third, while every operand (M(, -M(, |M(, -|M(, MQ) begins with one
  // of them: so the blank goes before the first of these from the fourth
  // character on, and the forms without an operand get none.
  if (const auto operand = text.find_first_of("M-|", 3); operand != std::string::npos) {
    text.insert(operand, 1, ' ');
  }
  return text;
}

}  // namespace kestrin
