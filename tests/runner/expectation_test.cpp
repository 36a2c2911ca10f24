/*
 * Checks how the text of an expectation is read and how it is then held against a machine. One
 * test feeds malformed texts to the parser and wants a refusal with a reason. The other parses
 * good texts and compares each with one prepared machine, so registers and memory must be set
 * before its loop.
 */
#include "runner/expectation.h"

#include <gtest/gtest.h>

namespace {

class MalformedExpectation : public testing::TestWithParam<const char*> {};

// Each is refused with a reason, so a grader's typing error never silently
// passes or fails a program.
TEST_P(MalformedExpectation, IsRefusedWithAReason) {
  kestrin::TExpectation expectation;
  std::string problem;
  EXPECT_FALSE(kestrin::ParseExpectation(GetParam(), expectation, problem));
  EXPECT_FALSE(problem.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, MalformedExpectation,
    testing::Values("AC", "AC=", "=12", "XR=1", "M(005)=1", "M($)=1", "M($1234)=1",
                    "M($400)=1", "M($G00)=1", "AC=12x", "AC=--1", "AC=00 00 00 00 0",
                    "AC=00 00 00 00 00 0", "AC=549755813888", "AC=-549755813888",
                    "MQ=0x10", "PC=400", "PC=400:X", "PC=1000:L", "PC=:L", "PC=12"));

TEST(Expectation, DecimalComparesValuesAndWordTextComparesBits) {
  kestrin::TIAS machine;
  machine.AC.Bytes = {0x80, 0, 0, 0, 0};  // negative zero
  machine.Memory[2] = kestrin::FromInt64(12);
  machine.Memory[0x3FF] = kestrin::FromInt64(-kestrin::MaxMagnitude);
  struct TCase {
    const char* Given;
    bool Holds;
  };
  // A decimal is compared as a value, so AC=0 holds for negative zero, while the word 00 00 00 00
  // 00 fails on the sign bit. Ten digits without a sign are a word: 0000000012 is $12, which is 18
  // and not 12.
  for (const TCase& c : {TCase{"AC=0", true}, TCase{"AC=-0", true},
                         TCase{"AC=80 00 00 00 00", true}, TCase{"AC=00 00 00 00 00", false},
                         TCase{"M($2)=+0000000012", true}, TCase{"M($2)=0000000012", false},
                         TCase{"m ( $002 ) = 00 00 00 00 0c", true},
                         TCase{"M($3FF)=-549755813887", true},
                         TCase{"M($3FF)=$FF FF FF FF FF", true}}) {
    SCOPED_TRACE(c.Given);
    kestrin::TExpectation expectation;
    std::string problem;
    ASSERT_TRUE(kestrin::ParseExpectation(c.Given, expectation, problem)) << problem;
    EXPECT_EQ(kestrin::ExpectationHolds(expectation, machine), c.Holds);
  }
}

}  // namespace
