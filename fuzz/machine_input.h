// The machine a fuzz input describes, shared by the fuzz target and the
// replay that compares builds.
//
// Input layout (missing bytes read as 0):
//   bytes 0-4   AC          bytes 5-9  MQ
//   bytes 10-11 PC, big-endian; taken modulo 1024 unless flag bit 1 is set
//   byte 12     flags: bit 0 RightHalf, bit 1 PC as it stands
//   byte 13...  memory, five bytes a word from word 0; the rest stays zero
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "machine/ias.h"

namespace kestrin::fuzz {

inline std::unique_ptr<TIAS> MachineFromInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  const auto byte = [&] { return at < size ? data[at++] : std::uint8_t{0}; };
  const auto word = [&] {
    TWord w;
    for (std::uint8_t& b : w.Bytes) b = byte();
    return w;
  };
  auto machine = std::make_unique<TIAS>();
  machine->AC = word();
  machine->MQ = word();
  const std::uint8_t pcHigh = byte();
  const std::uint8_t pcLow = byte();
  const auto pc = static_cast<std::uint16_t>(pcHigh << 8 | pcLow);
  const std::uint8_t flags = byte();
  machine->RightHalf = (flags & 1) != 0;
  machine->PC = (flags & 2) != 0 ? pc : pc % MemorySize;
  for (TWord& w : machine->Memory) {
    if (at >= size) break;
    w = word();
  }
  return machine;
}

}  // namespace kestrin::fuzz
