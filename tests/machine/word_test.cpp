/*
 * Checks the conversions between the 40-bit sign-and-magnitude word and its two other forms, a
 * 64-bit integer and hexadecimal text. Small tables pin down results at the edges; loops over edge
 * and random words then compare the conversions with the separate bit model of test_words.h, or
 * take a word to text and back. The random words come from a fixed seed, so a failure repeats on
 * the next run.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "machine/word.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::W;

// The first magnitude that no longer fits: a word holds 39 magnitude bits, so its values run from
// -(P39 - 1) to P39 - 1.
constexpr std::int64_t P39 = std::int64_t{1} << 39;

struct IntCase {
  std::int64_t value;
  const char* hex;
};

class FromInt64Test : public ::testing::TestWithParam<IntCase> {};

// The results are compared as text because the integer value cannot tell the two zeros apart: 0
// must give 00 in the first byte, -P39 must give 80.
TEST_P(FromInt64Test, GivesSignAndMagnitudeModulo2To39) {
  EXPECT_EQ(ToHexText(FromInt64(GetParam().value)), GetParam().hex);
}

// The sign comes from the whole number and only the magnitude is reduced: -(2 * P39 + 7) has
// magnitude 2^40 + 7, which leaves 7 modulo 2^39, so the word is 80 00 00 00 07. INT64_MIN is the
// one value whose magnitude, 2^63, does not fit in std::int64_t; it is a multiple of 2^39, so only
// the sign remains.
INSTANTIATE_TEST_SUITE_P(
    Values, FromInt64Test,
    ::testing::Values(IntCase{0, "00 00 00 00 00"}, IntCase{-5, "80 00 00 00 05"},
                      IntCase{P39 - 1, "7F FF FF FF FF"}, IntCase{-(P39 - 1), "FF FF FF FF FF"},
                      IntCase{P39, "00 00 00 00 00"}, IntCase{-P39, "80 00 00 00 00"},
                      IntCase{P39 + 5, "00 00 00 00 05"}, IntCase{-(2 * P39 + 7), "80 00 00 00 07"},
                      IntCase{std::int64_t{1} << 32, "01 00 00 00 00"},
                      IntCase{256, "00 00 00 01 00"}, IntCase{P39 / 2, "40 00 00 00 00"},
                      IntCase{2 * P39 - 2, "7F FF FF FF FE"},
                      IntCase{-(2 * P39 - 2), "FF FF FF FF FE"},
                      IntCase{INT64_MIN, "80 00 00 00 00"}));

struct WordValueCase {
  const char* hex;
  std::int64_t value;
};

class ToInt64Test : public ::testing::TestWithParam<WordValueCase> {};

TEST_P(ToInt64Test, ReadsSignAndMagnitude) {
  EXPECT_EQ(ToInt64(W(GetParam().hex)), GetParam().value);
}

// Both zeros read as 0. In the last word 81 splits into the sign bit and a 1 of weight 2^32,
// giving -(2^32).
INSTANTIATE_TEST_SUITE_P(
    Values, ToInt64Test,
    ::testing::Values(WordValueCase{"00 00 00 00 00", 0}, WordValueCase{"80 00 00 00 00", 0},
                      WordValueCase{"80 00 00 00 05", -5}, WordValueCase{"7F FF FF FF FF", P39 - 1},
                      WordValueCase{"FF FF FF FF FF", -(P39 - 1)},
                      WordValueCase{"01 02 03 04 05", 0x0102030405},
                      WordValueCase{"81 00 00 00 00", -(std::int64_t{1} << 32)}));

TEST(WordConversion, AgreesWithTheBitModelForManyWords) {
  for (const TWord& word : test::Operands(20000)) {
    SCOPED_TRACE(ToHexText(word));
    const std::int64_t v = ToInt64(word);
    ASSERT_EQ(v, test::Value(word));
    // Every word but negative zero comes back unchanged.
    if (word != W("80 00 00 00 00")) {
      // Negative zero is left out because it reads as 0, and 0 is stored as positive zero.
      ASSERT_EQ(FromInt64(v), word);
    }
  }
  // The sums and doubled values that the arithmetic stores.
  test::RandomWords random;
  for (int i = 0; i < 20000; ++i) {
    // Below gives 0 to 4 * P39 - 4, so v runs from -(2 * P39 - 2) to 2 * P39 - 2, the extremes
    // reached by adding two words of magnitude P39 - 1 with the same sign.
    const auto v = static_cast<std::int64_t>(random.Below(4 * P39 - 3)) - (2 * P39 - 2);
    ASSERT_EQ(FromInt64(v), test::Wrapped(v)) << v;
  }
}

TEST(Word, ClearAndAssign) {
  TWord word = W("FF 12 34 56 78");
  const TWord source = W("80 00 00 00 01");
  Assign(word, source);
  EXPECT_EQ(word, source);
  Clear(word);
  EXPECT_EQ(word, TWord{});
  EXPECT_EQ(source, W("80 00 00 00 01"));
  EXPECT_EQ(ToHexText(TWord{}), "00 00 00 00 00");
}

TEST(HexDigits, DigitsAndTheirValues) {
  const std::string digits = "0123456789ABCDEF";
  for (std::uint8_t v = 0; v < 16; ++v) {
    EXPECT_EQ(HexDigit(v), digits[v]);
    EXPECT_EQ(HexDigitValue(digits[v]), v);
  }
  // Nothing is validated: any other character gives its code minus 55,
  // modulo 256.
  const std::pair<char, int> others[] = {{'G', 16},  {'Z', 35},    {'a', 42},    {'f', 47},
                                         {' ', 233}, {'$', 237},   {'\0', 201}, {'/', 248},
                                         {':', 3},   {'@', 9},     {'\xFF', 200}, {'\x80', 73}};
  for (const auto& [c, value] : others) EXPECT_EQ(HexDigitValue(c), value) << int(c);
  // The digit value 16 is carried into the byte: 0 * 16 + 16 = 16, while GG gives 272, which wraps
  // to 16 as well.
  EXPECT_EQ(HexPairToByte("0G"), 16);
  EXPECT_EQ(HexPairToByte("GG"), (16 * 16 + 16) % 256);
}

TEST(HexDigits, ByteToHexAndBackForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", static_cast<unsigned>(b));
    const std::string text = ByteToHex(static_cast<std::uint8_t>(b));
    ASSERT_EQ(text, expected);
    ASSERT_EQ(HexPairToByte(text), b);
  }
}

// What printf's "%0*X" writes: at least that many digits, more where the
// value needs them.
TEST(HexDigits, HexTextPadsToTheDigitsAndNeverCuts) {
  const struct {
    std::uint32_t value;
    int digits;
    const char* expected;
  } cases[] = {{0, 3, "000"}, {0xA, 3, "00A"}, {0x3FF, 3, "3FF"}, {0xFFF, 3, "FFF"},
               {0x1000, 3, "1000"}, {0, 0, "0"}, {0xAB, 0, "AB"}, {0xFF, 2, "FF"},
               {0x12345, 5, "12345"}, {0xC0FFEE, 6, "C0FFEE"}, {0xFFFFFFFF, 8, "FFFFFFFF"}};
  for (const auto& c : cases) EXPECT_EQ(HexText(c.value, c.digits), c.expected) << c.expected;
}

TEST(HexText, RoundTripsThroughTheDataLineForm) {
  for (const TWord& word : test::Operands(5000)) {
    const std::string text = ToHexText(word);
    ASSERT_EQ(text.size(), 14u);
    ASSERT_NE(text.back(), ' ');
    std::string line = "$";
    for (char c : text)
      if (c != ' ') line += c;
    ASSERT_EQ(FromHexText(line), word) << line;
  }
  // Each byte position on its own, every value.
  for (std::size_t k = 0; k < 5; ++k) {
    for (int b = 0; b < 256; ++b) {
      TWord word;
      word.Bytes[k] = static_cast<std::uint8_t>(b);
      std::string line = "$0000000000";
      const std::string pair = ByteToHex(static_cast<std::uint8_t>(b));
      // Byte k has its digits at 1 + 2 * k behind the dollar sign, but at 3 * k in the spaced
      // text: for k = 4 these are 9 and 12.
      line.replace(1 + 2 * k, 2, pair);
      ASSERT_EQ(FromHexText(line), word) << line;
      ASSERT_EQ(ToHexText(word).substr(3 * k, 2), pair);
    }
  }
}

struct HexTextCase {
  const char* name;
  std::string_view text;
  const char* expected;
};

class FromHexTextTest : public ::testing::TestWithParam<HexTextCase> {};

TEST_P(FromHexTextTest, ReadsCharactersTwoToEleven) {
  EXPECT_EQ(ToHexText(FromHexText(GetParam().text)), GetParam().expected);
}

// A short text sits at the front of a longer buffer so that reading past
// its end would pick up the F digits behind it.
constexpr std::string_view Buffer = "$12345FFFFFFFFFFFF";

// A missing digit counts as 0, also in the second half of a pair: $12345 gives 12, 34 and then 5
// with 0, which is 50. The names become part of the test names, so they must be distinct and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(
    Texts, FromHexTextTest,
    ::testing::Values(
        HexTextCase{"Negative", "$800000000A", "80 00 00 00 0A"},
        HexTextCase{"FirstCharacterIgnored", "#800000000A", "80 00 00 00 0A"},
        HexTextCase{"DigitGCountsSixteen", "$0000000G00", "00 00 00 10 00"},
        HexTextCase{"LaterCharactersIgnored", "$0102030405FFFF", "01 02 03 04 05"},
        HexTextCase{"Empty", "", "00 00 00 00 00"},
        HexTextCase{"DollarOnly", Buffer.substr(0, 1), "00 00 00 00 00"},
        HexTextCase{"OneDigit", Buffer.substr(0, 2), "10 00 00 00 00"},
        HexTextCase{"OnePair", Buffer.substr(0, 3), "12 00 00 00 00"},
        HexTextCase{"OddLength", Buffer.substr(0, 6), "12 34 50 00 00"},
        HexTextCase{"TenCharacters", std::string_view("$123456789AFF").substr(0, 10),
                    "12 34 56 78 90"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kestrin
