#include "machine/instructions.h"

#include <algorithm>
#include <cstdio>

namespace kestrin {
namespace {

// Opcode -> index in InstructionTable, or -1; built once from the table.
constexpr std::array<std::int8_t, 256> MakeOpcodeIndex() {
  std::array<std::int8_t, 256> index{};
  index.fill(-1);
  for (std::size_t i = 0; i < InstructionTable.size(); ++i)
    index[Code(InstructionTable[i].Op)] = static_cast<std::int8_t>(i);
  return index;
}
constexpr auto OpcodeIndex = MakeOpcodeIndex();

}  // namespace

const TInstruction* FindByForm(std::string_view form) {
  const auto it = std::find_if(InstructionTable.begin(), InstructionTable.end(),
                               [form](const TInstruction& i) { return i.Form == form; });
  return it == InstructionTable.end() ? nullptr : &*it;
}

const TInstruction* FindByOpcode(std::uint8_t opcode) {
  const int i = OpcodeIndex[opcode];
  return i < 0 ? nullptr : &InstructionTable[static_cast<std::size_t>(i)];
}

bool IsJump(std::uint8_t opcode) {
  const TInstruction* entry = FindByOpcode(opcode);
  return entry != nullptr && entry->Role == TAddressRole::JumpTarget;
}

std::string AddressText(std::uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "$%03X", static_cast<unsigned>(address & 0xFFF));
  return text;
}

std::string WrittenForm(std::uint8_t opcode, std::uint16_t address) {
  const TInstruction* entry = FindByOpcode(opcode);
  if (entry == nullptr) return "opcode $" + ByteToHex(opcode) + " address " + AddressText(address);
  std::string text(entry->Written);
  if (const auto x = text.find('X'); x != std::string::npos)
    text.replace(x, 1, AddressText(address));
  return text;
}

void DecodeHalf(const TWord& word, bool right, std::uint8_t& opcode,
                std::uint16_t& address) {
  const auto& b = word.Bytes;
  if (!right) {
    opcode = b[0];
    address = static_cast<std::uint16_t>(b[1] * 16 + b[2] / 16);
  } else {
    opcode = static_cast<std::uint8_t>((b[2] % 16) * 16 + b[3] / 16);
    address = static_cast<std::uint16_t>((b[3] % 16) * 256 + b[4]);
  }
}

void WriteHalf(TWord& word, bool right, std::uint8_t opcode, std::uint16_t address) {
  auto& b = word.Bytes;
  address &= 0x0FFF;
  if (!right) {
    b[0] = opcode;
    b[1] = static_cast<std::uint8_t>(address / 16);
    b[2] = static_cast<std::uint8_t>((address % 16) * 16 + b[2] % 16);
  } else {
    b[2] = static_cast<std::uint8_t>((b[2] / 16) * 16 + opcode / 16);
    b[3] = static_cast<std::uint8_t>((opcode % 16) * 16 + address / 256);
    b[4] = static_cast<std::uint8_t>(address % 256);
  }
}

}  // namespace kestrin
