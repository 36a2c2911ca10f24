/*
 * Checks that tokens and faults derived from a program's lines fit the text and CheckText, and
 * that the instruction rows follow InstructionTable entry by entry.
 */
#include "session/text_aids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/instructions.h"
#include "program_text/checker.h"

namespace kestrin {
namespace {

TEST(TextAids, TokensOfEachLineAndTheFaultsCheckMarks) {
  const std::vector<std::string> lines{"LOAD M($005)", "LOD", "", "; x"};
  const auto tokens = TextTokens(lines);
  ASSERT_EQ(tokens.size(), lines.size());
  ASSERT_EQ(tokens[0].size(), 2u);
  // Offsets count from 0: in "LOAD M($005)" the $ is character 7, and $005 is 4 long without its
  // parentheses.
  EXPECT_EQ(tokens[0][1].From, 7u);
  EXPECT_EQ(tokens[0][1].Length, 4u);
  EXPECT_EQ(tokens[0][1].Kind, "address");
  EXPECT_TRUE(tokens[1].empty());
  ASSERT_EQ(tokens[3].size(), 1u);
  EXPECT_EQ(tokens[3][0].Kind, "comment");

  const auto faults = TextFaults(lines);
  const auto checked = CheckText(lines).Faults;
  ASSERT_EQ(faults.size(), 2u);
  for (std::size_t i = 0; i < faults.size(); ++i) {
    EXPECT_EQ(faults[i].Line, checked[i].Number);
    EXPECT_EQ(faults[i].Reason, checked[i].Reason);
  }
  EXPECT_EQ(faults[0].Line, 2u);
  EXPECT_EQ(faults[1].Line, 3u);
}

TEST(TextAids, InstructionRowsAreTheTableInItsOrder) {
  const auto rows = InstructionRows();
  ASSERT_EQ(rows.size(), InstructionTable.size());
  EXPECT_EQ(rows.front().Opcode, "$01");
  // Index 10 holds $0B, decimal 11, since the first row is $01.
  EXPECT_EQ(rows[10].Opcode, "$0B");
  EXPECT_EQ(rows.back().Opcode, "$FF");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Written, InstructionTable[i].Written);
    EXPECT_EQ(rows[i].Example, InstructionTable[i].Example);
  }
}

}  // namespace
}  // namespace kestrin
