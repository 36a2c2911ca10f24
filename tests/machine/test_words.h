// Helpers shared by the machine tests: words written as their hexadecimal
// text, a reproducible source of random words, and words that sit on the
// edges of the number format.
#pragma once

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "machine/word.h"

namespace kestrin {
// Failing expectations show a word as the view does.
inline void PrintTo(const TWord& word, std::ostream* os) { *os << ToHexText(word); }
}  // namespace kestrin

namespace kestrin::test {

// "01 00 A0 51 23" or "0100A05123" -> the word with those five bytes.
inline TWord W(const std::string& hex) {
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  TWord word;
  for (std::size_t k = 0; k < 5; ++k)
    word.Bytes[k] = static_cast<std::uint8_t>(std::stoul(digits.substr(2 * k, 2), nullptr, 16));
  return word;
}

// The 40 bits as one unsigned number, byte 1 the most significant.
inline std::uint64_t Bits(const TWord& word) {
  std::uint64_t bits = 0;
  for (std::uint8_t b : word.Bytes) bits = bits << 8 | b;
  return bits;
}

inline TWord FromBits(std::uint64_t bits) {
  TWord word;
  for (std::size_t k = 5; k-- > 0;) {
    word.Bytes[k] = static_cast<std::uint8_t>(bits & 0xFF);
    bits >>= 8;
  }
  return word;
}

inline constexpr std::uint64_t MagnitudeMask = (std::uint64_t{1} << 39) - 1;
inline constexpr std::uint64_t SignMask = std::uint64_t{1} << 39;

// Word of a sign and a magnitude (taken modulo 2^39).
inline TWord SignMagnitude(bool negative, std::uint64_t magnitude) {
  return FromBits((negative ? SignMask : 0) | (magnitude & MagnitudeMask));
}

// The arithmetic's storing rule, built independently of FromInt64: the sign
// of the exact result, its magnitude modulo 2^39; an exact 0 is positive zero.
inline TWord Wrapped(std::int64_t exact) {
  const bool negative = exact < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(exact) : static_cast<std::uint64_t>(exact);
  return SignMagnitude(negative, magnitude);
}

inline std::int64_t Value(const TWord& word) {
  const auto magnitude = static_cast<std::int64_t>(Bits(word) & MagnitudeMask);
  return (Bits(word) & SignMask) ? -magnitude : magnitude;
}

// Magnitudes on the edges: zero, one, single bits at the byte borders and
// the top, all ones.
inline std::vector<std::uint64_t> EdgeMagnitudes() {
  std::vector<std::uint64_t> m{0, 1, 2, 3, 0xFF, 0x100, 0xFFFF, 0x10000, 0xFFFFFFFF,
                               std::uint64_t{1} << 32, MagnitudeMask - 1, MagnitudeMask};
  for (int bit : {7, 8, 19, 20, 31, 37, 38}) m.push_back(std::uint64_t{1} << bit);
  return m;
}

// Every edge magnitude with both signs, negative zero included.
inline std::vector<TWord> EdgeWords() {
  std::vector<TWord> words;
  for (std::uint64_t m : EdgeMagnitudes()) {
    words.push_back(SignMagnitude(false, m));
    words.push_back(SignMagnitude(true, m));
  }
  return words;
}

class RandomWords {
 public:
  explicit RandomWords(std::uint32_t seed = 20240611) : Engine(seed) {}
  // Any 40 bits; every few draws a narrow magnitude, so that small values
  // and carries between bytes come up as often as huge ones.
  TWord Next() {
    const std::uint64_t bits = Engine() & ((std::uint64_t{1} << 40) - 1);
    const int width = static_cast<int>(Engine() % 40) + 1;
    return (Engine() % 3 == 0) ? FromBits((bits & SignMask) |
                                           (bits & ((std::uint64_t{1} << width) - 1) & MagnitudeMask))
                                : FromBits(bits);
  }
  std::uint64_t Below(std::uint64_t n) { return Engine() % n; }

 private:
  std::mt19937_64 Engine;
};

// Edge words, then random words: count operands in all.
inline std::vector<TWord> Operands(std::size_t count, std::uint32_t seed = 20240611) {
  std::vector<TWord> words = EdgeWords();
  RandomWords random(seed);
  while (words.size() < count) words.push_back(random.Next());
  return words;
}

}  // namespace kestrin::test
