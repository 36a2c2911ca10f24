#include "session/text_aids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/instructions.h"

namespace kestrin {
namespace {

TEST(TextAids, TokensOfEachLineAndTheFaultsCheckMarks) {
  const std::vector<std::string> lines{"LOAD M($005)", "LOD", "", "; x"};
  const auto tokens = TextTokens(lines);
  ASSERT_EQ(tokens.size(), lines.size());
  EXPECT_EQ(tokens[0], LineTokens(lines[0]));
  EXPECT_TRUE(tokens[1].empty());
  EXPECT_EQ(tokens[3], (std::vector<TToken>{{0, 3, TTokenKind::Comment}}));

  const auto faults = TextFaults(lines);
  const auto checked = CheckText(lines).Faults;
  ASSERT_EQ(faults.size(), 2u);
  for (std::size_t i = 0; i < faults.size(); ++i) {
    EXPECT_EQ(faults[i].Number, checked[i].Number);
    EXPECT_EQ(faults[i].Reason, checked[i].Reason);
  }
  EXPECT_EQ(faults[0].Number, 2u);
  EXPECT_EQ(faults[1].Number, 3u);
}

TEST(TextAids, InstructionRowsAreTheTableInItsOrder) {
  const auto rows = InstructionRows();
  ASSERT_EQ(rows.size(), InstructionTable.size());
  EXPECT_EQ(rows.front().Opcode, "$01");
  EXPECT_EQ(rows[10].Opcode, "$0B");
  EXPECT_EQ(rows.back().Opcode, "$FF");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Written, InstructionTable[i].Written);
    EXPECT_EQ(rows[i].Example, InstructionTable[i].Example);
  }
}

}  // namespace
}  // namespace kestrin
