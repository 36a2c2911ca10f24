/*
 * Checks how LineTokens cuts a program line into kinds of token, by flattening the result into one
 * string and comparing it with a table.
 */
#include "program_text/line_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {
namespace {

// The tokens as "kind:text" of the line as typed, joined by blanks.
std::string Tokens(const std::string& line) {
  std::string shown;
  for (const TToken& token : LineTokens(line)) {
    if (!shown.empty()) shown += ' ';
    // Cutting from the untouched line shows that From and Length count its own characters: "  load
    // -|m( $0 0a )|" must give "$0 0a", inner blank and lower case kept.
    shown += std::string(TokenKindName(token.Kind)) + ':' + line.substr(token.From, token.Length);
  }
  return shown;
}

// A data word's first digit is a token of its own, so "$800000000C" gives "$", "8" and the other
// nine digits.
TEST(LineTokens, SplitsEachKindOfLineAsTyped) {
  const struct {
    std::string line;
    std::string tokens;
  } cases[] = {
      {"LOAD M($005)", "name:LOAD address:$005"},
      {"  load  -|m( $0 0a )|", "name:load address:$0 0a"},
      {"LOAD MQ,M($3FF)", "name:LOAD address:$3FF"},
      {"LOAD MQ", "name:LOAD"},
      {"JUMP+ M($010,0:19)", "name:JUMP+ address:$010 half:0:19"},
      {"STOR M( $01F , 28 : 39 )", "name:STOR address:$01F half:28 : 39"},
      {"halt", "name:halt"},
      {"$800000000C", "data:$ sign:8 data:00000000C"},
      {" $ 80 00 00 00 0c ", "data:$ sign:8 data:0 00 00 00 0c"},
      {"; a sum é", "comment:; a sum é"},
      {"  ;expect AC = 5", "expectation:;expect AC = 5"},
      {"; expected", "expectation:; expected"},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

// Stricter than LoadProgram, which fills short data lines with zeros: "$12345" gives no tokens,
// not even its "$".
TEST(LineTokens, FaultyAndEmptyLinesHoldNone) {
  for (const char* line : {"", "   ", "LOD M($005)", "LOAD M($05)", "$12345", "JUMP M($010)",
                           "LOAD M($005) ; why", "LSH\t", "STOR M($001,0:19)"})
    EXPECT_TRUE(LineTokens(line).empty()) << line;
}

}  // namespace
}  // namespace kestrin
