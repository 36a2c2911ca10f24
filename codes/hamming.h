// The Hamming (12,8) code of the console program codes.
//
// Code positions are numbered 1 to 12; a code word keeps position p in the bit
// of value 2^(p-1), so bits of value 2^12 and above stay 0. The parity bits sit
// at the positions that are powers of two, the data bits in the other eight:
//
//   position: 12 11 10  9  8  7  6  5  4  3  2  1
//   holds:    d8 d7 d6 d5 p4 d4 d3 d2 p3 d1 p2 p1
//
// Parity bit k, at position 2^(k-1), covers the data bits whose position has
// that bit set, and makes the group even. Comparing the parity bits of two
// code words then gives the position of the one data bit in which they differ.
//
// The tables are indexed from 1, as the bits are numbered; slot 0 is unused.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace codes {

inline constexpr std::array<std::uint8_t, 9> DataBitPosition{
    0, 3, 5, 6, 7, 9, 10, 11, 12};

inline constexpr std::array<std::uint8_t, 5> ParityBitPosition{0, 1, 2, 4, 8};

inline constexpr std::array<std::uint16_t, 13> PositionValue{
    0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};

// Coverage[k][j] is 1 when parity bit k covers data bit j.
inline constexpr std::array<std::array<std::uint8_t, 9>, 5> Coverage{{
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 1, 0, 1, 1, 0, 1, 0},
    {0, 1, 0, 1, 1, 0, 1, 1, 0},
    {0, 0, 1, 1, 1, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, 1, 1, 1, 1},
}};

// Reads eight characters, whatever they are, as data bits 8 down to 1 ("1" is
// a one, anything else or the end of input a zero), then skips the rest of the
// line. Gives the data bits in their code positions, parity bits 0.
std::uint16_t ReadData(std::istream& in);

// Sets the four parity bits from the data positions of code.
void AddParity(std::uint16_t& code);

// Twelve characters "0"/"1", position 12 leftmost and position 1 rightmost.
std::string CodeToText(std::uint16_t code);

// Bit k-1 of the result is the parity bit k of code (0 to 15).
std::uint8_t ParityPattern(std::uint16_t code);

enum class DialogueEnd { Done, ReadFailed, WriteFailed };

// The whole console dialogue: two prompts, two code lines and the result
// line. End of input is no failure (the missing bits are zeros); a failed read
// (in.bad()) or write stops the dialogue at once. Every prompt is flushed and
// checked before reading, so a dead output never leaves the program waiting
// for input that nobody can answer.
DialogueEnd RunDialogue(std::istream& in, std::ostream& out);

}  // namespace codes
