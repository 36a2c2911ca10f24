// The 40-bit machine word of the IAS computer and its arithmetic.
//
//   bit:   0 1 ........................................ 39
//          S |<------------- magnitude, 39 bits ------->|
//   byte:  [   1   ][   2   ][   3   ][   4   ][   5   ]
//
// Bytes[0] is data byte 1, the most significant. Bit 0 (the top bit of byte 1)
// is the sign; bits 1 to 39 are an unsigned magnitude. Zero has two forms,
// 00 00 00 00 00 and the negative zero 80 00 00 00 00; both read as 0.
//
// Arithmetic keeps the sign of the exact result and its magnitude modulo 2^39;
// overflow is never reported.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "machine/errors.h"

namespace kestrin {

struct TWord {
  std::array<std::uint8_t, 5> Bytes{};
  friend bool operator==(const TWord&, const TWord&) = default;
};

inline constexpr std::uint8_t SignBit = 0x80;
// 2^39 - 1, the largest magnitude a word holds.
inline constexpr std::int64_t MaxMagnitude = (std::int64_t{1} << 39) - 1;

// The helpers that every step of a run calls are defined here, inline, so
// that the execution compiles them into its loop instead of calling them.
inline void Clear(TWord& word) { word.Bytes.fill(0); }
inline void Assign(TWord& destination, const TWord& source) { destination.Bytes = source.Bytes; }

inline std::int64_t ToInt64(const TWord& word) {
  const auto& b = word.Bytes;
  const std::int64_t magnitude = (std::int64_t{b[0] & 0x7F} << 32) | (std::int64_t{b[1]} << 24) |
                                 (std::int64_t{b[2]} << 16) | (std::int64_t{b[3]} << 8) |
                                 std::int64_t{b[4]};
  return (b[0] & SignBit) ? -magnitude : magnitude;
}
// Sign of v, magnitude |v| mod 2^39; so -2^39 gives negative zero.
inline TWord FromInt64(std::int64_t v) {
  const bool negative = v < 0;
  // Through uint64 so that even INT64_MIN has a defined absolute value.
  std::uint64_t a = negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  TWord word;
  for (int k = 4; k >= 1; --k) {
    word.Bytes[k] = static_cast<std::uint8_t>(a & 0xFF);
    a >>= 8;
  }
  word.Bytes[0] = static_cast<std::uint8_t>((a & 0x7F) | (negative ? SignBit : 0));
  return word;
}

char HexDigit(std::uint8_t value);
// An upper-case hexadecimal digit, "0".."9" or "A".."F", as a program text
// writes words and addresses.
inline bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
// "0".."9" give 0..9; every other character gives its code minus 55, mod 256.
std::uint8_t HexDigitValue(char c);
// Reads the first two characters; a shorter text reads the missing ones as "0".
std::uint8_t HexPairToByte(std::string_view pair);
std::string ByteToHex(std::uint8_t b);
// The value in upper-case hexadecimal: at least one digit and at least that
// many (leading zeros), more where the value needs them.
std::string HexText(std::uint32_t value, int digits);
// "XX XX XX XX XX", always 14 characters.
std::string ToHexText(const TWord& word);
// Bytes 1 to 5 from characters 2 to 11 (character 1, the "$", is never read).
// Characters missing from a shorter text read as "0".
TWord FromHexText(std::string_view text);

inline void Add(TWord& destination, const TWord& addend) {
  Assign(destination, FromInt64(ToInt64(destination) + ToInt64(addend)));
}
inline void Subtract(TWord& destination, const TWord& subtrahend) {
  Assign(destination, FromInt64(ToInt64(destination) - ToInt64(subtrahend)));
}
// The 78-bit product of the magnitudes: the upper part and the sign of the
// product into ac, the lower 40 bits as they stand into mq.
void Multiply(TWord& mq, const TWord& operand, TWord& ac);
// Quotient (truncated toward zero) into mq, remainder into ac; a zero divisor
// sets error to DivisionByZero and changes nothing.
void Divide(TWord& ac, const TWord& divisor, TWord& mq, ErrorCode& error);
inline void ShiftLeft(TWord& word) { Assign(word, FromInt64(2 * ToInt64(word))); }
inline void ShiftRight(TWord& word) { Assign(word, FromInt64(ToInt64(word) / 2)); }
inline void Negate(TWord& word) { word.Bytes[0] ^= SignBit; }
inline void Absolute(TWord& word) { word.Bytes[0] &= static_cast<std::uint8_t>(~SignBit); }
inline void NegativeAbsolute(TWord& word) { word.Bytes[0] |= SignBit; }

}  // namespace kestrin
