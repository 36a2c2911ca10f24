/*
 * Checks the arithmetic on 40-bit sign-and-magnitude words in two ways. Tables of hex words, each
 * run through a parameterised test, pin the cases where wrapping, the sign bit and negative zero
 * matter. The model tests then compare the same operations with plain 64-bit or 128-bit integers
 * over pairs of words from test::Operands. The operations work in place: a word is built, passed
 * by reference and changed, then compared as text or as a word. Division also reports through an
 * error code, which it writes only when it fails.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "machine/word.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::W;

// Operations of one operand on the word in place.
struct UnaryCase {
  // GoogleTest makes this part of the test's name, so it must be unique within its table and hold
  // only letters, digits and underscores.
  const char* name;
  std::function<void(TWord&)> op;
  const char* word;
  const char* expected;
};

class UnaryTest : public ::testing::TestWithParam<UnaryCase> {};

// Compares text rather than numbers because the sign of zero matters: "00 00 00 00 00" and "80 00
// 00 00 00" are both zero in value but count as different results here.
TEST_P(UnaryTest, GivesTheExpectedWord) {
  TWord word = W(GetParam().word);
  GetParam().op(word);
  EXPECT_EQ(ToHexText(word), GetParam().expected);
}

// The leading bit is the sign and the other 39 are the magnitude, so doubling "40 00 00 00 00",
// which is 2^38, gives 2^39 and leaves zero. Doubling -2^38 loses the same bit but keeps the minus
// and gives negative zero, whereas doubling negative zero gives plain zero. Halving rounds towards
// zero: -5 becomes -2, and -1 becomes positive zero. Negate and NegativeAbsolute set the sign bit
// even on zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnaryTest,
    ::testing::Values(
        UnaryCase{"LshFive", ShiftLeft, "00 00 00 00 05", "00 00 00 00 0A"},
        UnaryCase{"LshMinusFive", ShiftLeft, "80 00 00 00 05", "80 00 00 00 0A"},
        UnaryCase{"LshLosesTopMagnitudeBit", ShiftLeft, "40 00 00 00 00", "00 00 00 00 00"},
        UnaryCase{"LshNegativeKeepsSignOfDoubled", ShiftLeft, "C0 00 00 00 00", "80 00 00 00 00"},
        UnaryCase{"LshNegativeZero", ShiftLeft, "80 00 00 00 00", "00 00 00 00 00"},
        UnaryCase{"RshFive", ShiftRight, "00 00 00 00 05", "00 00 00 00 02"},
        UnaryCase{"RshMinusFive", ShiftRight, "80 00 00 00 05", "80 00 00 00 02"},
        UnaryCase{"RshMinusOne", ShiftRight, "80 00 00 00 01", "00 00 00 00 00"},
        UnaryCase{"RshNegativeZero", ShiftRight, "80 00 00 00 00", "00 00 00 00 00"},
        UnaryCase{"RshMostNegative", ShiftRight, "FF FF FF FF FF", "BF FF FF FF FF"},
        UnaryCase{"NegatePositive", Negate, "00 00 00 00 05", "80 00 00 00 05"},
        UnaryCase{"NegateNegative", Negate, "80 00 00 00 05", "00 00 00 00 05"},
        UnaryCase{"NegateZero", Negate, "00 00 00 00 00", "80 00 00 00 00"},
        UnaryCase{"AbsoluteNegative", Absolute, "C0 00 00 00 01", "40 00 00 00 01"},
        UnaryCase{"AbsoluteNegativeZero", Absolute, "80 00 00 00 00", "00 00 00 00 00"},
        UnaryCase{"NegativeAbsolutePositive", NegativeAbsolute, "40 00 00 00 01",
                  "C0 00 00 00 01"},
        UnaryCase{"NegativeAbsoluteZero", NegativeAbsolute, "00 00 00 00 00",
                  "80 00 00 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The destination is both the left operand and the place of the result, so the expected text
// describes that same word after the call.
struct BinaryCase {
  const char* name;
  std::function<void(TWord&, const TWord&)> op;
  const char* destination;
  const char* operand;
  const char* expected;
};

class AddSubtractTest : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(AddSubtractTest, GivesTheExpectedWord) {
  TWord destination = W(GetParam().destination);
  const TWord operand = W(GetParam().operand);
  GetParam().op(destination, operand);
  EXPECT_EQ(ToHexText(destination), GetParam().expected);
  // The right operand must come out as it went in; only the destination may change.
  EXPECT_EQ(operand, W(GetParam().operand));
}

// Results are cut to 39 bits of magnitude and keep the sign of the full sum. The largest word plus
// 1 is 2^39 and leaves zero; its negative minus 1 leaves negative zero; twice the largest is 2^40
// - 2 and leaves 2^39 - 2, "7F FF FF FF FE". A sum that is exactly zero is positive in either
// order of operands, even for two negative zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddSubtractTest,
    ::testing::Values(
        BinaryCase{"AddWrapsToZero", Add, "7F FF FF FF FF", "00 00 00 00 01", "00 00 00 00 00"},
        BinaryCase{"AddNegativeWrapsToNegativeZero", Add, "FF FF FF FF FF", "80 00 00 00 01",
                   "80 00 00 00 00"},
        BinaryCase{"AddLargestTwice", Add, "7F FF FF FF FF", "7F FF FF FF FF", "7F FF FF FF FE"},
        BinaryCase{"AddOppositeGivesPositiveZero", Add, "00 00 00 00 05", "80 00 00 00 05",
                   "00 00 00 00 00"},
        BinaryCase{"AddOppositeOtherOrder", Add, "80 00 00 00 05", "00 00 00 00 05",
                   "00 00 00 00 00"},
        BinaryCase{"AddMixedSigns", Add, "80 00 00 00 05", "00 00 00 00 03", "80 00 00 00 02"},
        BinaryCase{"AddTwoNegativeZeros", Add, "80 00 00 00 00", "80 00 00 00 00",
                   "00 00 00 00 00"},
        BinaryCase{"SubBelowZero", Subtract, "00 00 00 00 00", "00 00 00 00 01",
                   "80 00 00 00 01"},
        BinaryCase{"SubLargest", Subtract, "00 00 00 00 01", "7F FF FF FF FF", "FF FF FF FF FE"},
        BinaryCase{"SubEqualNegatives", Subtract, "80 00 00 00 05", "80 00 00 00 05",
                   "00 00 00 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each word serves as left and as right operand, also together with itself, so the order of
// operands and equal operands are both covered.
TEST(ArithmeticModel, AddSubtractAndShiftsAgreeWithInt64AndTheWrapRule) {
  const auto operands = test::Operands(600);
  for (const TWord& a : operands) {
    // A magnitude is at most 2^39 - 1, so sums, differences and doubles stay below 2^40 and
    // int64_t holds them exactly. Only test::Wrapped then cuts them to a word.
    const std::int64_t va = test::Value(a);
    for (const TWord& b : operands) {
      const std::int64_t vb = test::Value(b);
      TWord sum = a;
      Add(sum, b);
      ASSERT_EQ(sum, test::Wrapped(va + vb)) << ToHexText(a) << " + " << ToHexText(b);
      TWord difference = a;
      Subtract(difference, b);
      ASSERT_EQ(difference, test::Wrapped(va - vb)) << ToHexText(a) << " - " << ToHexText(b);
    }
    TWord doubled = a;
    ShiftLeft(doubled);
    ASSERT_EQ(doubled, test::Wrapped(2 * va)) << ToHexText(a);
    TWord halved = a;
    ShiftRight(halved);
    // Integer division in C++ drops the fraction towards zero, which is the rounding ShiftRight
    // must have. An arithmetic shift of the integer would turn -5 into -3 instead of -2.
    ASSERT_EQ(halved, test::Wrapped(va / 2)) << ToHexText(a);
  }
}

TEST(ArithmeticModel, SignOperationsTouchBitZeroAlone) {
  for (const TWord& a : test::Operands(2000)) {
    // Takes the bits apart instead of using test::Value, since an integer cannot tell negative
    // zero from positive zero and these operations must.
    const std::uint64_t magnitude = test::Bits(a) & test::MagnitudeMask;
    const bool negative = (test::Bits(a) & test::SignMask) != 0;
    TWord w = a;
    Negate(w);
    ASSERT_EQ(w, test::SignMagnitude(!negative, magnitude));
    // Starts again from a, because the call before has changed w.
    w = a;
    Absolute(w);
    ASSERT_EQ(w, test::SignMagnitude(false, magnitude));
    w = a;
    NegativeAbsolute(w);
    ASSERT_EQ(w, test::SignMagnitude(true, magnitude));
  }
}

// MQ is the multiplier going in and holds the lower part of the product afterwards, hence two
// fields for one register. AC is purely a result.
struct MultiplyCase {
  const char* name;
  const char* mq;
  const char* operand;
  const char* ac;
  const char* product_mq;
};

class MultiplyTest : public ::testing::TestWithParam<MultiplyCase> {};

TEST_P(MultiplyTest, SplitsTheProductBetweenAcAndMq) {
  TWord mq = W(GetParam().mq);
  const TWord operand = W(GetParam().operand);
  TWord ac = W("12 34 56 78 9A");  // overwritten whatever it held
  Multiply(mq, operand, ac);
  EXPECT_EQ(ToHexText(ac), GetParam().ac);
  EXPECT_EQ(ToHexText(mq), GetParam().product_mq);
  EXPECT_EQ(operand, W(GetParam().operand));
}

// MQ receives the low 40 bits of the product and AC the bits above them with the sign. Thus 2^20
// times 2^19 is 2^39 and lands in the leading bit of MQ, while 2^38 times 4 is 2^40 and puts 1
// into AC. The largest word squared is 2^78 - 2^40 + 1: AC gets 2^38 - 1 and MQ gets 1. The sign
// goes to AC even when the product is zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, MultiplyTest,
    ::testing::Values(
        MultiplyCase{"Small", "00 00 00 00 03", "00 00 00 00 04", "00 00 00 00 00",
                     "00 00 00 00 0C"},
        MultiplyCase{"NegativeMultiplier", "80 00 00 00 03", "00 00 00 00 04", "80 00 00 00 00",
                     "00 00 00 00 0C"},
        MultiplyCase{"BothNegative", "80 00 00 00 03", "80 00 00 00 04", "00 00 00 00 00",
                     "00 00 00 00 0C"},
        MultiplyCase{"ZeroByNegative", "00 00 00 00 00", "80 00 00 00 05", "80 00 00 00 00",
                     "00 00 00 00 00"},
        MultiplyCase{"Bit39OfProductInMqSign", "00 00 10 00 00", "00 00 08 00 00",
                     "00 00 00 00 00", "80 00 00 00 00"},
        MultiplyCase{"LargestByTwo", "7F FF FF FF FF", "00 00 00 00 02", "00 00 00 00 00",
                     "FF FF FF FF FE"},
        MultiplyCase{"IntoAc", "40 00 00 00 00", "00 00 00 00 04", "00 00 00 00 01",
                     "00 00 00 00 00"},
        MultiplyCase{"LargestSquared", "7F FF FF FF FF", "7F FF FF FF FF", "3F FF FF FF FF",
                     "00 00 00 00 01"},
        MultiplyCase{"Decimal", "00 07 5B CD 15", "00 3A DE 68 B1", "00 00 01 B1 31",
                     "14 FB FF 53 85"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ArithmeticModel, MultiplyAgreesWithA128BitProduct) {
  const auto operands = test::Operands(700, 7);
  for (const TWord& a : operands) {
    for (const TWord& b : operands) {
      // Two 39-bit magnitudes give up to 78 bits, too many for uint64_t. The __extension__ mark
      // keeps GCC and Clang from warning about the non-standard type in pedantic builds.
      __extension__ typedef unsigned __int128 U128;
      const U128 p = U128{test::Bits(a) & test::MagnitudeMask} * (test::Bits(b) & test::MagnitudeMask);
      // Comes from the sign bits alone, so zero times a negative word still expects a negative AC.
      const bool negative = ((test::Bits(a) ^ test::Bits(b)) & test::SignMask) != 0;
      // The product is below 2^78, so this part is below 2^38 and cannot run into the sign bit it
      // is joined with.
      const auto high = static_cast<std::uint64_t>(p >> 40);
      const auto low = static_cast<std::uint64_t>(p & ((U128{1} << 40) - 1));
      TWord mq = a;
      TWord ac = W("55 55 55 55 55");
      Multiply(mq, b, ac);
      ASSERT_EQ(ac, test::FromBits((negative ? test::SignMask : 0) | high))
          << ToHexText(a) << " * " << ToHexText(b);
      // All 40 bits of MQ belong to the product here, so its leading bit is no sign and no minus
      // is added.
      ASSERT_EQ(mq, test::FromBits(low)) << ToHexText(a) << " * " << ToHexText(b);
    }
  }
}

// AC gives the dividend and afterwards holds the remainder; MQ only receives the quotient.
struct DivideCase {
  const char* name;
  const char* ac;
  const char* divisor;
  const char* quotient;
  const char* remainder;
};

class DivideTest : public ::testing::TestWithParam<DivideCase> {};

TEST_P(DivideTest, QuotientIntoMqRemainderIntoAc) {
  TWord ac = W(GetParam().ac);
  const TWord divisor = W(GetParam().divisor);
  TWord mq = W("12 34 56 78 9A");
  ErrorCode error = NoError;
  Divide(ac, divisor, mq, error);
  EXPECT_EQ(error, NoError);
  EXPECT_EQ(ToHexText(mq), GetParam().quotient);
  EXPECT_EQ(ToHexText(ac), GetParam().remainder);
}

// The quotient is cut towards zero and the remainder takes the sign of the dividend: -7 by 2 gives
// -3 and -1, while 7 by -2 gives -3 and +1. A zero quotient or remainder is positive whatever the
// operands' signs, as in -1 by 2, which gives 0 and -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, DivideTest,
    ::testing::Values(
        DivideCase{"Positive", "00 00 00 00 07", "00 00 00 00 02", "00 00 00 00 03",
                   "00 00 00 00 01"},
        DivideCase{"NegativeDividend", "80 00 00 00 07", "00 00 00 00 02", "80 00 00 00 03",
                   "80 00 00 00 01"},
        DivideCase{"NegativeDivisor", "00 00 00 00 07", "80 00 00 00 02", "80 00 00 00 03",
                   "00 00 00 00 01"},
        DivideCase{"BothNegative", "80 00 00 00 07", "80 00 00 00 02", "00 00 00 00 03",
                   "80 00 00 00 01"},
        DivideCase{"ExactNegative", "80 00 00 00 06", "00 00 00 00 03", "80 00 00 00 02",
                   "00 00 00 00 00"},
        DivideCase{"ZeroQuotientIsPositive", "80 00 00 00 01", "00 00 00 00 02",
                   "00 00 00 00 00", "80 00 00 00 01"},
        DivideCase{"NegativeZeroDividend", "80 00 00 00 00", "00 00 00 00 05",
                   "00 00 00 00 00", "00 00 00 00 00"},
        DivideCase{"LargestByOne", "FF FF FF FF FF", "00 00 00 00 01", "FF FF FF FF FF",
                   "00 00 00 00 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Divide, ByEitherZeroFailsAndChangesNothing) {
  // A divisor whose sign bit is set is not thereby nonzero: the check has to look at the
  // magnitude.
  for (const char* zero : {"00 00 00 00 00", "80 00 00 00 00"}) {
    TWord ac = W("00 00 00 00 07");
    TWord mq = W("00 00 00 00 09");
    ErrorCode error = NoError;
    Divide(ac, W(zero), mq, error);
    EXPECT_EQ(error, DivisionByZero) << zero;
    EXPECT_EQ(ac, W("00 00 00 00 07"));
    EXPECT_EQ(mq, W("00 00 00 00 09"));
  }
}

TEST(ArithmeticModel, DivideAgreesWithInt64) {
  const auto operands = test::Operands(600, 11);
  for (const TWord& a : operands) {
    for (const TWord& d : operands) {
      const std::int64_t va = test::Value(a);
      const std::int64_t vd = test::Value(d);
      TWord ac = a;
      TWord mq = W("55 55 55 55 55");
      // The code is written only on failure, so a value already there stays.
      ErrorCode error = 77;
      Divide(ac, d, mq, error);
      if (vd == 0) {
        ASSERT_EQ(error, DivisionByZero);
        ASSERT_EQ(ac, a);
        ASSERT_EQ(mq, W("55 55 55 55 55"));
        // Leaves out the model below, where va / vd with a zero divisor would be undefined
        // behaviour.
        continue;
      }
      ASSERT_EQ(error, 77);
      // The operators / and % on int64_t follow the same rule as the word division: cut towards
      // zero, remainder signed like the dividend.
      ASSERT_EQ(mq, test::Wrapped(va / vd)) << ToHexText(a) << " / " << ToHexText(d);
      ASSERT_EQ(ac, test::Wrapped(va % vd)) << ToHexText(a) << " % " << ToHexText(d);
    }
  }
}

}  // namespace
}  // namespace kestrin
