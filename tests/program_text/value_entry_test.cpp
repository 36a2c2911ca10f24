/*
 * Feeds typed values to ValueLines and compares what comes back: a comment line and a data line
 * for a good value, a reason and no data for a bad one. Two tests run tables of accepted and
 * refused input, and the last looks mainly at how the reason for a faulty instruction begins. No
 * row depends on an earlier one.
 */
#include "program_text/value_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

TEST(ValueLinesTest, WritesTheDataLineWithTheValueInTheCommentAbove) {
  const struct {
    const char* Typed;
    const char* Comment;
    const char* Data;
  } cases[] = {
      {"-12", "; -12", "$800000000C"},
      {" +12 ", "; 12", "$000000000C"},
      {"\xE2\x88\x92" "5", "; -5", "$8000000005"},  // the minus sign
      {"-0", "; -0", "$8000000000"},
      {"007", "; 7", "$0000000007"},
      {"549755813887", "; 549755813887", "$7FFFFFFFFF"},
      {"-549755813887", "; -549755813887", "$FFFFFFFFFF"},
      {"-0.375", "; -0.375", "$B000000000"},
      {".5", "; 0.5", "$4000000000"},
      {"0.000244140625", "; 0.000244140625", "$0008000000"},
      {"0.1", "; 0.1 (rounded to the nearest word)", "$0CCCCCCCCD"},
      {"-0.0", "; -0.0", "$8000000000"},
      // Digits beyond the 40th change no word, and make it rounded.
      {"0.5000000000000000000000000000000000000000001", "; 0.5000000000000000000000000000000000000000001 (rounded to the nearest word)", "$4000000000"},
      {"0.999999999998", "; 0.999999999998 (rounded to the nearest word)", "$7FFFFFFFFF"},
      {"LOAD M($005) | ADD M($006)", "; LOAD M($005) | ADD M($006)", "$0100505006"},
      {"load m($005)|add m($006)", "; LOAD M($005) | ADD M($006)", "$0100505006"},
      // A "|" of the form itself is told from the one between the halves.
      {"LOAD |M($005)| | SUB |M($006)|", "; LOAD |M($005)| | SUB |M($006)|", "$0300508006"},
      {"JUMP+ M($004,20:39)", "; JUMP+ M($004,20:39) | opcode $00 address $000", "$1000400000"},
      {"LSH | HALT", "; LSH | HALT", "$14000FF000"},
  };
  for (const auto& c : cases) {
    const TValueLines lines = ValueLines(c.Typed);
    EXPECT_EQ(lines.Error, "") << c.Typed;
    EXPECT_EQ(lines.Comment, c.Comment) << c.Typed;
    EXPECT_EQ(lines.Data, c.Data) << c.Typed;
  }
}

// The limit is 2^39 - 1. Scaled, 0.9999999999999 falls only about 0.05 short of 2^39 and would
// round up to it, one more than 39 bits hold.
TEST(ValueLinesTest, RefusesWhatIsNoValueWithItsReason) {
  const std::string whole =
      "The number does not fit in a word: a whole number lies between -549755813887 and 549755813887.";
  const std::string fraction = "The number does not fit in a word: a fraction lies between -1 and 1.";
  const std::string none =
      "Type a signed decimal (-12), a fraction (-0.375) or instructions (LOAD M($005) | ADD M($006)).";
  const struct {
    std::string Typed;
    std::string Error;
  } cases[] = {
      {"549755813888", whole},
      {"-99999999999999999999999", whole},
      {"1.5", fraction},
      {"-1.0", fraction},
      // Nearer 1 than the largest magnitude: rounded, it would not fit.
      {"0.9999999999999", fraction},
      {"  ", none},
      {"12a", none},
      {"1.", none},
      {"1.2.3", none},
      {"--1", none},
      {"+-1", none},
  };
  for (const auto& c : cases) {
    const TValueLines lines = ValueLines(c.Typed);
    EXPECT_EQ(lines.Error, c.Error) << c.Typed;
    EXPECT_EQ(lines.Data, "") << c.Typed;
  }
}

TEST(ValueLinesTest, NamesTheInstructionThatFailsWithTheCheckersReason) {
  const auto error = [](const char* typed) { return ValueLines(typed).Error; };
  // rfind from position 0 can match only at the start, so the checker's own wording stays free. A
  // side is named only when a bar splits the text.
  EXPECT_EQ(error("LOD M($005)").rfind("The instruction: ", 0), 0u) << error("LOD M($005)");
  EXPECT_EQ(error("LOAD M($005) | ADX M($006)").rfind("The right instruction: ", 0), 0u);
  EXPECT_EQ(error("LOAD M($05) | ADD M($006)").rfind("The left instruction: ", 0), 0u);
  EXPECT_EQ(error("LOAD M($005) | $12").rfind("The right instruction: ", 0), 0u);
  EXPECT_EQ(error("LOAD M($005) | ADD M($006)"), "");
}

}  // namespace
}  // namespace kestrin
