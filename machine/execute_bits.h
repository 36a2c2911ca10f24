// The fetch, decode and execute of one step on words held as 64-bit
// integers: the one place where the instructions take effect, for Execute
// on the machine's five-byte words and for the runs without history, which
// hold the whole memory so (TRunState) and convert it only at their ends.
//
// A word's bits are its five bytes in order, byte 1 the most significant:
// bit 39 of the integer is the sign, bits 0 to 38 the magnitude (WordBits).
// So a half is 20 bits, the left one above the right, and within it the
// opcode is the upper 8 bits and the address the lower 12.
#pragma once

#include <array>
#include <cstdint>

#include "machine/errors.h"
#include "machine/ias.h"
#include "machine/instructions.h"
#include "machine/word.h"

namespace kestrin {

inline constexpr std::uint64_t BitsSign = std::uint64_t{1} << 39;
inline constexpr std::uint64_t BitsMagnitude = BitsSign - 1;

inline std::uint64_t WordBits(const TWord& word) {
  const auto& b = word.Bytes;
  return (std::uint64_t{b[0]} << 32) | (std::uint64_t{b[1]} << 24) | (std::uint64_t{b[2]} << 16) |
         (std::uint64_t{b[3]} << 8) | std::uint64_t{b[4]};
}
inline TWord WordOfBits(std::uint64_t bits) {
  TWord word;
  for (int k = 4; k >= 0; --k) {
    word.Bytes[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
  return word;
}

// As ToInt64 and FromInt64 of the five-byte word.
inline std::int64_t BitsValue(std::uint64_t bits) {
  const auto magnitude = static_cast<std::int64_t>(bits & BitsMagnitude);
  return (bits & BitsSign) != 0 ? -magnitude : magnitude;
}
inline std::uint64_t ValueBits(std::int64_t v) {
  const std::uint64_t negative = v < 0 ? BitsSign : 0;
  const std::uint64_t a = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  return (a & BitsMagnitude) | negative;
}

namespace detail {

// The product of two magnitudes takes 78 bits; GCC and Clang multiply 64 by
// 64 bits into 128 in one instruction.
__extension__ typedef unsigned __int128 TUint128;

// For each opcode, the error of its half with an address in memory and with
// one beyond it, worked out once from the table: a step looks them up.
struct THalfErrors {
  ErrorCode InMemory = NoError;
  ErrorCode Beyond = NoError;
};
constexpr std::array<THalfErrors, 256> MakeHalfErrors() {
  std::array<THalfErrors, 256> errors{};
  for (unsigned opcode = 0; opcode < errors.size(); ++opcode) {
    // Every opcode but the jumps needs a word address, even those that make
    // no use of it; the test comes before an unknown opcode is reported.
    // The index, not FindByOpcode's pointer: a sanitizer build cannot
    // compare that pointer with null at compile time.
    const int index = OpcodeIndex[opcode];
    const ErrorCode unknown = opcode != 0 && index < 0 ? UnknownCommand : NoError;
    const bool jump =
        index >= 0 && InstructionTable[static_cast<std::size_t>(index)].Role == TAddressRole::JumpTarget;
    errors[opcode] = {unknown, jump ? unknown : AccessViolation};
  }
  return errors;
}
inline constexpr std::array<THalfErrors, 256> HalfErrors = MakeHalfErrors();

}  // namespace detail

// The registers of a step: AC, MQ and the position of the next half.
struct TBitsRegisters {
  std::uint64_t AC = 0;
  std::uint64_t MQ = 0;
  std::uint16_t PC = 0;
  bool RightHalf = false;
};

// The state of a run without history: the memory and the registers.
struct TRunState {
  std::array<std::uint64_t, MemorySize> Memory{};
  TBitsRegisters Registers;
};

inline void LoadRunState(TRunState& state, const TIAS& machine) {
  for (std::size_t i = 0; i < MemorySize; ++i) state.Memory[i] = WordBits(machine.Memory[i]);
  state.Registers = {WordBits(machine.AC), WordBits(machine.MQ), machine.PC, machine.RightHalf};
}
// Into the machine's words; its history stays as it is.
inline void StoreRunState(const TRunState& state, TIAS& machine) {
  for (std::size_t i = 0; i < MemorySize; ++i) machine.Memory[i] = WordOfBits(state.Memory[i]);
  machine.AC = WordOfBits(state.Registers.AC);
  machine.MQ = WordOfBits(state.Registers.MQ);
  machine.PC = state.Registers.PC;
  machine.RightHalf = state.Registers.RightHalf;
}

// The step at r.PC, which lies in memory, on a memory read through Get(i)
// and written through Set(i, bits). Gives the step's error (NoError, or 3, 4
// or 5 with nothing changed); a store sets storedIndex to the word it
// overwrote and storedOld to that word before, and no other step touches
// them.
template <typename TMemory>
[[gnu::always_inline]] inline ErrorCode ExecuteBits(TMemory& memory, TBitsRegisters& r,
                                                    std::uint16_t& storedIndex,
                                                    std::uint64_t& storedOld) {
  const std::uint64_t instruction = memory.Get(r.PC);
  const auto half = static_cast<std::uint32_t>(instruction >> (r.RightHalf ? 0 : 20)) & 0xFFFFF;
  const auto code = static_cast<std::uint8_t>(half >> 12);
  const auto x = static_cast<std::uint16_t>(half & 0xFFF);
  if (const detail::THalfErrors& errors = detail::HalfErrors[code];
      (x < MemorySize ? errors.InMemory : errors.Beyond) != NoError) [[unlikely]]
    return x < MemorySize ? errors.InMemory : errors.Beyond;

  const auto advance = [&] {
    r.PC = static_cast<std::uint16_t>(r.PC + (r.RightHalf ? 1 : 0));
    r.RightHalf = !r.RightHalf;
  };
  const auto jump = [&](bool right) {
    r.PC = x;
    r.RightHalf = right;
  };
  const auto store = [&](std::uint64_t bits) {
    storedIndex = x;
    storedOld = memory.Get(x);
    memory.Set(x, bits);
  };

  // No other opcode gets past the test above.
  switch (static_cast<Opcode>(code)) {
    case Opcode::None:  // nothing
      break;
    case Opcode::Load:  // AC := M(X)
      r.AC = memory.Get(x);
      break;
    case Opcode::LoadNegative:  // AC := -M(X)
      r.AC = memory.Get(x) ^ BitsSign;
      break;
    case Opcode::LoadAbsolute:  // AC := |M(X)|
      r.AC = memory.Get(x) & BitsMagnitude;
      break;
    case Opcode::LoadNegativeAbsolute:  // AC := -|M(X)|
      r.AC = memory.Get(x) | BitsSign;
      break;
    case Opcode::Add:  // AC := AC + M(X)
      r.AC = ValueBits(BitsValue(r.AC) + BitsValue(memory.Get(x)));
      break;
    case Opcode::Subtract:  // AC := AC - M(X)
      r.AC = ValueBits(BitsValue(r.AC) - BitsValue(memory.Get(x)));
      break;
    case Opcode::AddAbsolute:  // AC := AC + |M(X)|
      r.AC = ValueBits(BitsValue(r.AC) + static_cast<std::int64_t>(memory.Get(x) & BitsMagnitude));
      break;
    case Opcode::SubtractAbsolute:  // AC := AC - |M(X)|
      r.AC = ValueBits(BitsValue(r.AC) - static_cast<std::int64_t>(memory.Get(x) & BitsMagnitude));
      break;
    case Opcode::LoadMQFromMemory:  // MQ := M(X)
      r.MQ = memory.Get(x);
      break;
    case Opcode::LoadMQ:  // AC := MQ
      r.AC = r.MQ;
      break;
    case Opcode::Multiply: {  // AC:MQ := MQ * M(X)
      // The 78-bit product of the magnitudes: its upper part and the sign
      // of the product into AC, its lower 40 bits as they stand into MQ.
      const std::uint64_t m = memory.Get(x);
      const detail::TUint128 product =
          static_cast<detail::TUint128>(r.MQ & BitsMagnitude) * (m & BitsMagnitude);
      const std::uint64_t sign = (r.MQ ^ m) & BitsSign;
      r.AC = static_cast<std::uint64_t>(product >> 40) | sign;
      r.MQ = static_cast<std::uint64_t>(product) & (BitsSign | BitsMagnitude);
      break;
    }
    case Opcode::Divide: {  // MQ := AC / M(X), AC := AC mod M(X)
      const std::int64_t d = BitsValue(memory.Get(x));
      if (d == 0) [[unlikely]]
        return DivisionByZero;
      const std::int64_t a = BitsValue(r.AC);
      const std::int64_t q = a / d;  // C++ truncates toward zero
      r.MQ = ValueBits(q);
      r.AC = ValueBits(a - q * d);
      break;
    }
    case Opcode::JumpLeft:  // next: left half of X
      jump(false);
      return NoError;
    case Opcode::JumpRight:  // next: right half of X
      jump(true);
      return NoError;
    case Opcode::JumpPlusLeft:  // if AC >= 0, next: left half of X
      if ((r.AC & BitsSign) == 0) {
        jump(false);
        return NoError;
      }
      break;
    case Opcode::JumpPlusRight:  // if AC >= 0, next: right half of X
      if ((r.AC & BitsSign) == 0) {
        jump(true);
        return NoError;
      }
      break;
    case Opcode::StoreLeftAddress:  // M(X, 8:19) := AC(28:39)
      store((memory.Get(x) & ~(std::uint64_t{0xFFF} << 20)) | ((r.AC & 0xFFF) << 20));
      break;
    case Opcode::StoreRightAddress:  // M(X, 28:39) := AC(28:39)
      store((memory.Get(x) & ~std::uint64_t{0xFFF}) | (r.AC & 0xFFF));
      break;
    case Opcode::ShiftLeft:  // AC := 2 * AC
      r.AC = ValueBits(2 * BitsValue(r.AC));
      break;
    case Opcode::ShiftRight:  // AC := AC / 2
      r.AC = ValueBits(BitsValue(r.AC) / 2);
      break;
    case Opcode::Store:  // M(X) := AC
      store(r.AC);
      break;
    case Opcode::Halt:  // the program ends
      r.PC = MemorySize;
      r.RightHalf = false;
      return NoError;
  }
  advance();
  return NoError;
}

// A memory of 64-bit words, as ExecuteBits reads and writes it.
struct TBitsMemory {
  std::uint64_t* Words;
  std::uint64_t Get(std::uint16_t i) const { return Words[i]; }
  void Set(std::uint16_t i, std::uint64_t bits) const { Words[i] = bits; }
};

}  // namespace kestrin
