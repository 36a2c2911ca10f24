/*
 * Converts words and numbers to and from hexadecimal text, and carries out multiplication and
 * division, which work on AC and MQ together. The text readers do not validate: a wrong character
 * still yields some byte, so a caller that cares must check the text first. Both arithmetic
 * routines finish reading their operands before they write a register.
 */
#include "machine/word.h"

#include <algorithm>

namespace kestrin {

char HexDigit(std::uint8_t value) {
  // 55 is the code of 'A' less 10, so 10 gives 'A' and 15 gives 'F'; value must be below 16.
  return static_cast<char>(value < 10 ? 48 + value : 55 + value);
}

std::uint8_t HexDigitValue(char c) {
  const auto code = static_cast<std::uint8_t>(c);
  return (c >= '0' && c <= '9') ? static_cast<std::uint8_t>(code - 48)
                                : static_cast<std::uint8_t>(code - 55);
}

std::uint8_t HexPairToByte(std::string_view pair) {
  const char high = pair.size() > 0 ? pair[0] : '0';
  const char low = pair.size() > 1 ? pair[1] : '0';
  return static_cast<std::uint8_t>(16 * HexDigitValue(high) + HexDigitValue(low));
}

std::string ByteToHex(std::uint8_t b) {
  return {HexDigit(static_cast<std::uint8_t>(b / 16)),
          HexDigit(static_cast<std::uint8_t>(b % 16))};
}

std::string HexText(std::uint32_t value, int digits) {
  int needed = 1;
  // One digit for each further nonzero group of four bits: 0x123 needs 3, even when digits is 2.
  for (std::uint32_t rest = value >> 4; rest != 0; rest >>= 4) ++needed;
  std::string text(static_cast<std::size_t>(std::max(needed, digits)), '0');
  for (std::size_t at = text.size(); value != 0; value >>= 4)
    text[--at] = HexDigit(static_cast<std::uint8_t>(value & 0xF));
  return text;
}

std::string ToHexText(const TWord& word) {
  std::string text(3 * word.Bytes.size() - 1, ' ');
  for (std::size_t i = 0; i < word.Bytes.size(); ++i) {
    text[3 * i] = HexDigit(static_cast<std::uint8_t>(word.Bytes[i] / 16));
    text[3 * i + 1] = HexDigit(static_cast<std::uint8_t>(word.Bytes[i] % 16));
  }
  return text;
}

TWord FromHexText(std::string_view text) {
  TWord word;
  for (std::size_t k = 0; k < word.Bytes.size(); ++k) {
    // Past the end substr would throw, so an empty view is passed and reads as "00"; "$1" gives 10
    // 00 00 00 00.
    const std::size_t first = 1 + 2 * k;  // characters 2k and 2k+1, from 1
    word.Bytes[k] = HexPairToByte(first < text.size() ? text.substr(first)
                                                      : std::string_view{});
  }
  return word;
}

void Multiply(TWord& mq, const TWord& operand, TWord& ac) {
  // Schoolbook product of the two magnitudes, base 256, into P1..P10
  // (product[0] is P1, the most significant).
  std::array<std::uint8_t, 10> product{};
  const auto digit = [](const TWord& w, std::size_t i) {
    return static_cast<unsigned>(i == 0 ? (w.Bytes[0] & 0x7F) : w.Bytes[i]);
  };
  for (std::size_t i = 5; i-- > 0;) {
    unsigned carry = 0;
    for (std::size_t j = 5; j-- > 0;) {
      // At most 255 * 255 + 255 + 255 = 65535, so the carry always fits in a byte.
      const unsigned t = digit(operand, i) * digit(mq, j) + product[i + j + 1] + carry;
      product[i + j + 1] = static_cast<std::uint8_t>(t & 0xFF);
      carry = t >> 8;
    }
    // Earlier rounds wrote only to higher indexes, so this place is still 0 and can be assigned.
    product[i] = static_cast<std::uint8_t>(carry);
  }
  if ((mq.Bytes[0] ^ operand.Bytes[0]) & SignBit) product[0] |= SignBit;
  // P6 begins mq, so its top bit is a digit of the product, though ToInt64 reads it as a sign: a
  // product of 2^39 leaves mq as 80 00 00 00 00.
  for (std::size_t k = 0; k < 5; ++k) {
    ac.Bytes[k] = product[k];
    mq.Bytes[k] = product[k + 5];
  }
}

void Divide(TWord& ac, const TWord& divisor, TWord& mq, ErrorCode& error) {
  const std::int64_t d = ToInt64(divisor);
  if (d == 0) {
    error = DivisionByZero;
    return;
  }
  const std::int64_t a = ToInt64(ac);
  const std::int64_t q = a / d;  // C++ truncates toward zero
  // A zero quotient or remainder becomes the positive zero: -1 ÷ 2 gives 0 and -1.
  Assign(mq, FromInt64(q));
  Assign(ac, FromInt64(a - q * d));
}

}  // namespace kestrin
