/*
 * Turns instruction halves into text and back into bits: the lookups and written forms read the
 * one InstructionTable, while WriteHalf packs an opcode and address as DecodeHalf unpacks them.
 */
#include "machine/instructions.h"

#include <algorithm>

namespace kestrin {
const TInstruction* FindByForm(std::string_view form) {
  const auto it = std::find_if(InstructionTable.begin(), InstructionTable.end(),
                               [form](const TInstruction& i) { return i.Form == form; });
  // The result points into the constant table, so it stays valid and is never freed.
  return it == InstructionTable.end() ? nullptr : &*it;
}

std::string AddressText(std::uint16_t address) {
  return "$" + HexText(address & 0xFFF, 3);
}

std::string WrittenForm(std::uint8_t opcode, std::uint16_t address) {
  const TInstruction* entry = FindByOpcode(opcode);
  if (entry == nullptr) return "opcode $" + ByteToHex(opcode) + " address " + AddressText(address);
  const std::string_view written = entry->Written;
  // The first X must be the placeholder, so no mnemonic in the table may contain that letter.
  const std::size_t x = written.find('X');
  if (x == std::string_view::npos) return std::string(written);
  const std::string a = AddressText(address);
  std::string text;
  text.reserve(written.size() - 1 + a.size());
  ((text += written.substr(0, x)) += a) += written.substr(x + 1);
  return text;
}

void WriteHalf(TWord& word, bool right, std::uint8_t opcode, std::uint16_t address) {
  auto& b = word.Bytes;
  // Without the mask, $1234 in a right half would carry its 1 into the opcode's low nibble in
  // b[3].
  address &= 0x0FFF;
  if (!right) {
    b[0] = opcode;
    b[1] = static_cast<std::uint8_t>(address / 16);
    b[2] = static_cast<std::uint8_t>((address % 16) * 16 + b[2] % 16);
  } else {
    // Byte b[2] is shared, so its upper nibble, the end of the left address, is kept. Opcode $21
    // with address $00A puts 2 in the lower nibble, then $10 and $0A in the next bytes.
    b[2] = static_cast<std::uint8_t>((b[2] / 16) * 16 + opcode / 16);
    b[3] = static_cast<std::uint8_t>((opcode % 16) * 16 + address / 256);
    b[4] = static_cast<std::uint8_t>(address % 256);
  }
}

}  // namespace kestrin
