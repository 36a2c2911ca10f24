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

void Clear(TWord& word);
void Assign(TWord& destination, const TWord& source);

std::int64_t ToInt64(const TWord& word);
// Sign of v, magnitude |v| mod 2^39; so -2^39 gives negative zero.
TWord FromInt64(std::int64_t v);

char HexDigit(std::uint8_t value);
// "0".."9" give 0..9; every other character gives its code minus 55, mod 256.
std::uint8_t HexDigitValue(char c);
// Reads the first two characters; a shorter text reads the missing ones as "0".
std::uint8_t HexPairToByte(std::string_view pair);
std::string ByteToHex(std::uint8_t b);
// "XX XX XX XX XX", always 14 characters.
std::string ToHexText(const TWord& word);
// Bytes 1 to 5 from characters 2 to 11 (character 1, the "$", is never read).
// Characters missing from a shorter text read as "0".
TWord FromHexText(std::string_view text);

void Add(TWord& destination, const TWord& addend);
void Subtract(TWord& destination, const TWord& subtrahend);
// The 78-bit product of the magnitudes: the upper part and the sign of the
// product into ac, the lower 40 bits as they stand into mq.
void Multiply(TWord& mq, const TWord& operand, TWord& ac);
// Quotient (truncated toward zero) into mq, remainder into ac; a zero divisor
// sets error to DivisionByZero and changes nothing.
void Divide(TWord& ac, const TWord& divisor, TWord& mq, ErrorCode& error);
void ShiftLeft(TWord& word);
void ShiftRight(TWord& word);
void Negate(TWord& word);
void Absolute(TWord& word);
void NegativeAbsolute(TWord& word);

}  // namespace kestrin
