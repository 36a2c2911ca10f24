// Whole programs, checked, loaded and run to their end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/ias.h"
#include "program_text/checker.h"
#include "program_text/loader.h"

namespace kestrin {
namespace {

// One program and the state it must leave behind. A pc of 1024, one past the last word, is where a
// halted machine stands. After an error, pc and rightHalf name the half that failed. Memory words
// not listed in words are not compared.
struct ProgramCase {
  std::string name;
  std::vector<std::string> lines;
  bool valid;  // what the checker says of the text
  ErrorCode error;
  std::string ac, mq;
  std::uint16_t pc;
  bool rightHalf;
  std::vector<std::pair<std::size_t, std::string>> words;  // index, hex text
};

TEST(ProgramRun, ProgramsReachTheirResult) {
  // The countdown goes on while n is not negative, so it makes six passes, the last adding 0. It
  // ends with n at -1, which is 80 00 00 00 01, and a total of 15. In the division case 17 / 5
  // leaves the quotient 3 in MQ, and 17 * 5 is 85, hex 55. In the last case MOVE still takes a
  // half, so LOAD M($001) fetches the word holding HALT.
  const std::vector<ProgramCase> cases{
      {"sum of two words",
       {"; word 4 := word 2 + word 3", "LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT",
        "$0000000007", "$80 00 00 00 05"},
       true, NoError, "00 00 00 00 02", "00 00 00 00 00", 1024, false,
       {{4, "00 00 00 00 02"}}},
      {"countdown loop adds 5 + 4 + 3 + 2 + 1",
       {"load m($006)", "add m($004)", "stor m($006)", "load m($004)", "sub m($005)",
        "stor m($004)", "jump+ m($000, 0:19)", "halt", "; n, one, total",
        "$0000000005", "$0000000001", "$0000000000"},
       true, NoError, "80 00 00 00 01", "00 00 00 00 00", 1024, false,
       {{4, "80 00 00 00 01"}, {6, "00 00 00 00 0F"}}},
      {"a store rewrites the address of the next instruction",
       {"LOAD M($002)", "STOR M($001,8:19)", "LOAD M($000)", "HALT", "$0000000003",
        "$000000002A"},
       true, NoError, "00 00 00 00 2A", "00 00 00 00 00", 1024, false,
       {{1, "01 00 3F F0 00"}}},
      {"division and multiplication",
       {"LOAD M($004)", "DIV M($005)", "LOAD MQ", "STOR M($006)", "LOAD MQ,M($004)",
        "MUL M($005)", "HALT", "$0000000011", "$0000000005"},
       true, NoError, "00 00 00 00 00", "00 00 00 00 55", 1024, false,
       {{6, "00 00 00 00 03"}}},
      {"division by zero stops at its half",
       {"LOAD M($002)", "DIV M($003)", "HALT", "$0000000009", "$0000000000"},
       true, DivisionByZero, "00 00 00 00 09", "00 00 00 00 00", 0, true, {}},
      {"running into a data word",
       {"LOAD M($001)", "$FFFFFFFFFF"},
       true, AccessViolation, "FF FF FF FF FF", "00 00 00 00 00", 1, false, {}},
      {"a line that is no instruction executes as nothing",
       {"MOVE M($001)", "LOAD M($001)", "HALT", "$0000000004"},
       false, NoError, "FF 00 00 00 00", "00 00 00 00 00", 1024, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A text that the checker rejects is still loaded and run, since LoadProgram gives an unknown
    // instruction opcode 0 and does not refuse it.
    EXPECT_EQ(CheckProgram(c.lines) == "The text of program is correct", c.valid);
    // Every case gets a new machine, so no result can come from the program before it.
    auto m = std::make_unique<TIAS>();
    LoadProgram(*m, c.lines);
    ErrorCode error = 0;
    kestrin::Run(*m, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(ToHexText(m->AC), c.ac);
    EXPECT_EQ(ToHexText(m->MQ), c.mq);
    EXPECT_EQ(m->PC, c.pc);
    EXPECT_EQ(m->RightHalf, c.rightHalf);
    for (const auto& [index, hex] : c.words) EXPECT_EQ(ToHexText(m->Memory[index]), hex);
  }
}

}  // namespace
}  // namespace kestrin
