#include "codes/hamming.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// The data word as typed: data bit 8 first.
std::string Typed(unsigned data) {
  std::string text;
  for (int bit = 7; bit >= 0; --bit) text += ((data >> bit) & 1U) ? '1' : '0';
  return text;
}

std::uint16_t Encode(unsigned data) {
  std::istringstream in(Typed(data) + "\n");
  std::uint16_t code = codes::ReadData(in);
  codes::AddParity(code);
  return code;
}

bool IsSet(std::uint16_t code, int position) {
  return ((code >> (position - 1)) & 1U) != 0;
}

// Checked against the Hamming rule itself rather than the coverage table: the
// parity bit at position 2^k and every position with bit k set hold an even
// number of ones, and the data bits sit where they were typed.
TEST(HammingCode, EveryDataWordGetsEvenParityGroups) {
  for (unsigned data = 0; data < 256; ++data) {
    SCOPED_TRACE(Typed(data));
    const std::uint16_t code = Encode(data);
    EXPECT_EQ(code >> 12, 0U);
    for (int j = 1; j <= 8; ++j)
      EXPECT_EQ(IsSet(code, codes::DataBitPosition[j]), ((data >> (j - 1)) & 1U) != 0)
          << "data bit " << j;
    for (int k = 0; k < 4; ++k) {
      int ones = 0;
      for (int p = 1; p <= 12; ++p)
        if ((p & (1 << k)) != 0 && IsSet(code, p)) ++ones;
      EXPECT_EQ(ones % 2, 0) << "group of position " << (1 << k);
    }
  }
}

// Two words that differ in one data bit j: the dialogue names that bit's code
// position and j itself, whatever the words are.
TEST(HammingCode, DialogueLocatesEverySingleBitDifference) {
  for (unsigned data = 0; data < 256; ++data) {
    for (int j = 1; j <= 8; ++j) {
      const unsigned other = data ^ (1U << (j - 1));
      std::istringstream in(Typed(data) + "\n" + Typed(other) + "\n");
      std::ostringstream out;
      ASSERT_EQ(codes::RunDialogue(in, out), codes::DialogueEnd::Done);
      const std::string result =
          "The error is in the bit #" + std::to_string(codes::DataBitPosition[j]) +
          " of the code #2 (in the bit #" + std::to_string(j) + " of the data #2)\r\n";
      const std::string text = out.str();
      ASSERT_GE(text.size(), result.size());
      EXPECT_EQ(text.substr(text.size() - result.size()), result)
          << Typed(data) << " then " << Typed(other);
    }
  }
}

}  // namespace
