// Names from comments: which comment names which data word.
#include "program_text/word_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

TEST(WordNames, AOneWordCommentRightAboveADataLineNamesIt) {
  const std::vector<std::string> text{
      "LOAD M($002)",  // 000:L
      "HALT",          // 000:R
      "; count",       "$0000000007",          // 001
      ";   Total_2  ", "$0000000000",          // 002
      "; two words",   "$0000000001",          // 003
      "; 9lives",      "$0000000001",          // 004
      "; expect",      "$0000000001",          // 005
      "; Given",       "$0000000001",          // 006
      "; far",         "",  "$0000000001",     // 007: not right above
      "; pointer",     "LSH",                  // an instruction is no data word
      "; n-1",         "$0000000001",          // 009
  };
  const std::vector<std::string> names = WordNames(text);
  ASSERT_EQ(names.size(), 1024u);
  EXPECT_EQ(names[1], "count");
  EXPECT_EQ(names[2], "Total_2");
  for (int word : {0, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(names[static_cast<std::size_t>(word)], "") << word;
}

}  // namespace
}  // namespace kestrin
