// The machine the benchmarks run: a loop that never ends and never fails,
// with the usual mix of a typical program: loads, arithmetic, a
// multiplication, stores (whose records carry a memory word) and a jump
// back; 8 steps a round.
#pragma once

#include <cstdint>

#include "machine/ias.h"
#include "machine/instructions.h"

namespace kestrin::bench {

inline TWord Instructions(std::uint8_t leftOpcode, std::uint16_t leftAddress, std::uint8_t rightOpcode,
                          std::uint16_t rightAddress) {
  TWord word;
  WriteHalf(word, false, leftOpcode, leftAddress);
  WriteHalf(word, true, rightOpcode, rightAddress);
  return word;
}

inline TIAS LoopingMachine() {
  TIAS machine;
  machine.Memory[0] = Instructions(1, 0x100, 5, 0x101);   // LOAD M($100), ADD M($101)
  machine.Memory[1] = Instructions(33, 0x100, 9, 0x102);  // STOR M($100), LOAD MQ,M($102)
  machine.Memory[2] = Instructions(11, 0x101, 19, 0x003); // MUL M($101), STOR M($003,28:39)
  machine.Memory[3] = Instructions(20, 0, 13, 0x000);     // LSH, JUMP M($000,0:19)
  WriteHalf(machine.Memory[0x100], true, 0, 1);
  WriteHalf(machine.Memory[0x101], true, 0, 3);
  WriteHalf(machine.Memory[0x102], true, 0, 7);
  return machine;
}

}  // namespace kestrin::bench
