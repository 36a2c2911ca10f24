/*
 * Checks the instruction table and the packing of two instructions into a 40-bit word. The table
 * is searched by written form and by opcode, and both ways must lead to the same entry. DecodeHalf
 * and WriteHalf pick a half by a flag, false for left and true for right; each half is an 8-bit
 * opcode followed by a 12-bit address. Writing one half must leave the other as it was, since
 * words are built half by half.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "machine/instructions.h"
#include "test_words.h"

namespace kestrin {
namespace {

using test::W;

// The written forms the checker and the loader see, after normalisation.
TEST(InstructionTable, MapsEveryMatchedFormToItsOpcode) {
  const std::pair<std::string_view, int> expected[] = {
      {"LOADM()", 1},        {"LOAD-M()", 2},       {"LOAD|M()|", 3},       {"LOAD-|M()|", 4},
      {"ADDM()", 5},         {"SUBM()", 6},         {"ADD|M()|", 7},        {"SUB|M()|", 8},
      {"LOADMQ,M()", 9},     {"LOADMQ", 10},        {"MULM()", 11},         {"DIVM()", 12},
      {"JUMPM()0:19)", 13},  {"JUMPM()20:39)", 14}, {"JUMP+M()0:19)", 15},  {"JUMP+M()20:39)", 16},
      {"STORM()8:19)", 18},  {"STORM()28:39)", 19}, {"LSH", 20},            {"RSH", 21},
      {"STORM()", 33},       {"HALT", 255},
  };
  // Equal sizes together with a successful lookup of each of the 22 distinct forms mean the table
  // has no further entry.
  ASSERT_EQ(InstructionTable.size(), std::size(expected));
  for (const auto& [form, opcode] : expected) {
    const TInstruction* byForm = FindByForm(form);
    ASSERT_NE(byForm, nullptr) << form;
    EXPECT_EQ(Code(byForm->Op), opcode) << form;
    // Compares pointers: the two lookups must return the very same entry, not just equal ones.
    EXPECT_EQ(FindByOpcode(static_cast<std::uint8_t>(opcode)), byForm) << form;
  }
}

TEST(InstructionTable, OnlyTheTableOpcodesAreInstructions) {
  const std::set<int> instructions{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                   12, 13, 14, 15, 16, 18, 19, 20, 21, 33, 255};
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int opcode = 0; opcode < 256; ++opcode) {
    const TInstruction* entry = FindByOpcode(static_cast<std::uint8_t>(opcode));
    EXPECT_EQ(entry != nullptr, instructions.count(opcode) == 1) << opcode;
    if (entry != nullptr) {
      EXPECT_EQ(Code(entry->Op), opcode);
    }
  }
}

TEST(InstructionTable, OnlyTheFourJumpsAreJumps) {
  for (int opcode = 0; opcode < 256; ++opcode) {
    const bool jump = opcode == 13 || opcode == 14 || opcode == 15 || opcode == 16;
    EXPECT_EQ(IsJump(static_cast<std::uint8_t>(opcode)), jump) << opcode;
  }
}

// Near misses: cut short, too long, lower case, with a space, or without the bit range or its
// closing bracket. "LOADMQ," lies between the two valid forms "LOADMQ" and "LOADMQ,M()", so a
// prefix match would accept it.
TEST(InstructionTable, FindByFormMatchesWholeNormalisedTextsOnly) {
  for (std::string_view text : {"", "LOADM(", "LOADM()X", "loadm()", "LOAD M()", "STORM()8:19",
                                "JUMPM()0:19", "HALT ", "JUMP+M()", "LOADMQ,"}) {
    EXPECT_EQ(FindByForm(text), nullptr) << text;
  }
}

struct DecodeCase {
  const char* word;
  int leftOpcode, leftAddress, rightOpcode, rightAddress;
};

class DecodeHalfTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeHalfTest, ReadsOpcodeAndAddressOfBothHalves) {
  const DecodeCase& c = GetParam();
  const TWord word = W(c.word);
  std::uint8_t opcode = 0;
  std::uint16_t address = 0;
  DecodeHalf(word, false, opcode, address);
  EXPECT_EQ(opcode, c.leftOpcode);
  EXPECT_EQ(address, c.leftAddress);
  DecodeHalf(word, true, opcode, address);
  EXPECT_EQ(opcode, c.rightOpcode);
  EXPECT_EQ(address, c.rightAddress);
  EXPECT_EQ(word, W(c.word));
}

// The halves meet in the middle of the third byte: 12 34 56 78 9A splits into 12345 and 6789A, so
// opcode $12 with address $345 and opcode $67 with address $89A.
INSTANTIATE_TEST_SUITE_P(Words, DecodeHalfTest,
                         ::testing::Values(DecodeCase{"00 00 00 00 00", 0, 0, 0, 0},
                                           DecodeCase{"01 00 A0 51 23", 1, 10, 5, 291},
                                           DecodeCase{"FF FF FF FF FF", 255, 4095, 255, 4095},
                                           DecodeCase{"12 34 56 78 9A", 0x12, 0x345, 0x67, 0x89A}));

// Every opcode and every address in both halves, over backgrounds that hold
// data in the other half; the other half's 20 bits must survive.
TEST(WriteHalf, RoundTripsEveryOpcodeAndAddressKeepingTheOtherHalf) {
  constexpr std::uint64_t leftMask = ((std::uint64_t{1} << 20) - 1) << 20;
  constexpr std::uint64_t rightMask = (std::uint64_t{1} << 20) - 1;
  for (const TWord& background : {W("00 00 00 00 00"), W("FF FF FF FF FF"), W("A5 3C 96 E1 7B")}) {
    for (bool right : {false, true}) {
      // The bits of the half that is not written, which must equal those of the background.
      const std::uint64_t keptMask = right ? leftMask : rightMask;
      for (int opcode = 0; opcode < 256; ++opcode) {
        for (int address = 0; address < 4096; ++address) {
          TWord word = background;
          WriteHalf(word, right, static_cast<std::uint8_t>(opcode),
                    static_cast<std::uint16_t>(address));
          std::uint8_t decodedOpcode = 0;
          std::uint16_t decodedAddress = 0;
          DecodeHalf(word, right, decodedOpcode, decodedAddress);
          // The expected 20 bits, for example opcode 5 and address $123 give $05123.
          const std::uint64_t half = static_cast<std::uint64_t>(opcode) << 12 | address;
          // The raw bits are checked besides the round trip, as WriteHalf and DecodeHalf could
          // agree on a wrong layout. Inverting keptMask also sets the bits above 40, hence the
          // second mask. FAIL leaves the test at the first mismatch.
          if (decodedOpcode != opcode || decodedAddress != address ||
              (test::Bits(word) & keptMask) != (test::Bits(background) & keptMask) ||
              (test::Bits(word) & ~keptMask & (leftMask | rightMask)) >> (right ? 0 : 20) != half) {
            FAIL() << "opcode " << opcode << " address " << address << (right ? " right" : " left")
                   << " over " << ToHexText(background) << " gave " << ToHexText(word);
          }
        }
      }
    }
  }
}

// Of $FFFF just the low 12 bits are stored, and the four extra bits must not spill into the
// opcode, which stays $21.
TEST(WriteHalf, KeepsTheOtherHalfEvenForAnAddressWiderThanTwelveBits) {
  TWord word = W("12 34 56 78 9A");
  WriteHalf(word, false, 0x21, 0xFFFF);
  EXPECT_EQ(ToHexText(word), "21 FF F6 78 9A");
  word = W("12 34 56 78 9A");
  WriteHalf(word, true, 0x21, 0xFFFF);
  EXPECT_EQ(ToHexText(word), "12 34 52 1F FF");
}

TEST(WriteHalf, BuildsTheWordOfTwoInstructions) {
  TWord word;
  WriteHalf(word, false, 1, 0x00A);
  WriteHalf(word, true, 5, 0x123);
  EXPECT_EQ(ToHexText(word), "01 00 A0 51 23");
  // A left opcode of 128 or more sets the sign bit.
  WriteHalf(word, false, 255, 0);
  EXPECT_LT(ToInt64(word), 0);
}

}  // namespace
}  // namespace kestrin
