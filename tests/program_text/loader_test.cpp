#include "program_text/loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/word.h"

namespace kestrin {
namespace {

// TIAS is large; keep it off the stack.
std::unique_ptr<TIAS> NewMachine() { return std::make_unique<TIAS>(); }

// A machine that is anything but reset, to show that a load starts afresh.
std::unique_ptr<TIAS> DirtyMachine() {
  auto m = NewMachine();
  // Memory of all ones makes any word that a load forgets to clear differ from the expected zeros.
  for (auto& w : m->Memory) w = FromHexText("$FFFFFFFFFF");
  m->AC = FromInt64(5);
  m->MQ = FromInt64(-7);
  m->PC = 17;
  m->RightHalf = true;
  // One entry in the history gives the reset something to remove.
  Push(m->History, m->AC, m->MQ, m->AC, 1024, 3, false);
  return m;
}

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Comparing words as text makes a failed check print readable bytes, and it tells negative zero
// from zero, which a comparison by value would not.
std::string Hex(const TWord& w) { return ToHexText(w); }

// The list describes memory from word 0 on, and everything after it must be zero.
void ExpectWords(const TIAS& m, const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i)
    EXPECT_EQ(Hex(m.Memory[i]), words[i]) << "word " << i;
  // ASSERT stops at the first stray word, where EXPECT could print about a thousand failures. It
  // returns from this helper only, so the calling test goes on.
  for (std::size_t i = words.size(); i < MemorySize; ++i)
    ASSERT_EQ(Hex(m.Memory[i]), "00 00 00 00 00") << "word " << i;
}

void ExpectStartState(const TIAS& m) {
  EXPECT_EQ(Hex(m.AC), "00 00 00 00 00");
  EXPECT_EQ(Hex(m.MQ), "00 00 00 00 00");
  EXPECT_EQ(m.PC, 0);
  EXPECT_FALSE(m.RightHalf);
  EXPECT_EQ(m.History.Count, 0);
  EXPECT_TRUE(m.History.Items.empty());
}

// The machine is passed by reference so that the caller can look at what a failed load left in it.
// Exceptions of other types are not caught here and fail the test.
std::string LoadErrorMessage(TIAS& m, const std::vector<std::string>& lines) {
  try {
    LoadProgram(m, lines);
  } catch (const LoadError& e) {
    return e.what();
  }
  // This text equals none of the expected messages, so a load that wrongly succeeds fails the
  // comparison.
  return "(no error)";
}

TEST(LoadProgram, EmptyTextLeavesMachineReset) {
  auto m = DirtyMachine();
  LoadProgram(*m, Lines{});
  ExpectWords(*m, {});
  ExpectStartState(*m);
}

TEST(LoadProgram, WorkedExamples) {
  auto m = DirtyMachine();
  // A half is an 8-bit opcode and a 12-bit address. LOAD gives 01 and 00A, ADD gives 05 and 123,
  // and side by side they read 01 00 A0 51 23.
  LoadProgram(*m, Lines{"LOAD M($00A)", "ADD M($123)", "$0000000005", "HALT"});
  ExpectWords(*m, {"01 00 A0 51 23", "00 00 00 00 05", "FF 00 00 00 00"});
  ExpectStartState(*m);

  // The same machine is loaded again without cleaning. The right half of word 0 held ADD before
  // and must now be zero, because the data line moves on to word 1.
  LoadProgram(*m, Lines{"LOAD M($002)", "$0000000007", "HALT"});
  ExpectWords(*m, {"01 00 20 00 00", "00 00 00 00 07", "FF 00 00 00 00"});
}

// Comments, empty lines and lines of blanks take no room; a data word after a
// left half skips the right half; two data lines fill consecutive words.
TEST(LoadProgram, PlacementRule) {
  auto m = NewMachine();
  // LSH and RSH share word 0 in spite of the comment and blanks between them. LOAD MQ takes the
  // left half of word 3, so the data after it goes to word 4 and the skipped right half stays
  // zero.
  LoadProgram(*m, Lines{
                      "; counter demo",
                      "",
                      "LSH",
                      "   ",
                      "; between halves",
                      "RSH",
                      "$00 00 00 00 01",
                      "",
                      "; between data words",
                      "$0000000002",
                      "LOAD MQ",
                      "$0000000003",
                      "HALT",
                      "HALT",
                      "$FFFFFFFFFF",
                  });
  ExpectWords(*m, {"14 00 01 50 00", "00 00 00 00 01", "00 00 00 00 02", "0A 00 00 00 00",
                   "00 00 00 00 03", "FF 00 0F F0 00", "FF FF FF FF FF"});
}

// Short data lines read missing digits as 0; long ones use their first ten.
TEST(LoadProgram, DataLinesOfOtherLengths) {
  auto m = NewMachine();
  // Digits fill the word from the left, so "$12" is 12 00 00 00 00 and not the value 18. Blanks
  // between digits do not count, and lower case is accepted.
  LoadProgram(*m, Lines{"$12", "$", "$1234567890ABCDEF", "$ab cd"});
  ExpectWords(*m, {"12 00 00 00 00", "00 00 00 00 00", "12 34 56 78 90", "AB CD 00 00 00"});
}

// Normalised means upper case with the blanks taken out. Both results are whole words, so they
// show the half that must stay untouched too.
struct EncodeCase {
  std::string line;  // normalised
  std::string left;  // the half written into a word of all ones
  std::string right;
};

TEST(EncodeInstruction, WritesOneHalfOnly) {
  // For LOADM($00A) the half is 01 00A. Written left it gives 01 00 A, with the ones kept after
  // it; written right it follows five F digits. Without "$" or "X" the field is decimal, so 0100
  // becomes 064. Larger values are cut to 12 bits: 9999 is hex 270F and leaves 70F, and -100
  // leaves F9C.
  const std::vector<EncodeCase> cases{
      {"LOADM($00A)", "01 00 AF FF FF", "FF FF F0 10 0A"},
      {"LOADM($FFF)", "01 FF FF FF FF", "FF FF F0 1F FF"},
      {"LOADMQ,M($010)", "09 01 0F FF FF", "FF FF F0 90 10"},
      {"LOADMQ", "0A 00 0F FF FF", "FF FF F0 A0 00"},
      {"JUMP+M($3FF,20:39)", "10 3F FF FF FF", "FF FF F1 03 FF"},
      {"STORM($001,8:19)", "12 00 1F FF FF", "FF FF F1 20 01"},
      {"STORM($001,28:39)", "13 00 1F FF FF", "FF FF F1 30 01"},
      {"STORM($001)", "21 00 1F FF FF", "FF FF F2 10 01"},
      {"HALT", "FF 00 0F FF FF", "FF FF FF F0 00"},
      // no form: opcode 0 with the field's address
      {"MOVEM($001)", "00 00 1F FF FF", "FF FF F0 00 01"},
      {"JUMPM($010)0:19)", "00 01 0F FF FF", "FF FF F0 00 10"},
      {"LOADM($001))", "00 00 1F FF FF", "FF FF F0 00 01"},
      {"LSH)", "00 00 0F FF FF", "FF FF F0 00 00"},
      // integer reading of fields that do not follow "$" and three digits
      {"LOADM(0100)", "01 06 4F FF FF", "FF FF F0 10 64"},
      {"LOADM(X1F)", "01 01 FF FF FF", "FF FF F0 10 1F"},
      {"LOADM(0X1F)", "01 01 FF FF FF", "FF FF F0 10 1F"},
      {"LOADM(+$10)", "01 01 0F FF FF", "FF FF F0 10 10"},
      // values outside 0..4095: their lower 12 bits, the opcode untouched
      {"LOADM(-100)", "01 F9 CF FF FF", "FF FF F0 1F 9C"},
      {"LOADM(9999)", "01 70 FF FF FF", "FF FF F0 17 0F"},
      {"LOADM($1000)", "01 00 0F FF FF", "FF FF F0 10 00"},
      {"LOADM(-$1)", "01 FF FF FF FF", "FF FF F0 1F FF"},
      {"LOADM($FFFFFFFF)", "01 FF FF FF FF", "FF FF F0 1F FF"},
      {"LOADM(2147483647)", "01 FF FF FF FF", "FF FF F0 1F FF"},
      {"LOADM(-2147483648)", "01 00 0F FF FF", "FF FF F0 10 00"},
      {"LOADM($000000000001)", "01 00 1F FF FF", "FF FF F0 10 01"},
  };
  for (const auto& c : cases) {
    TWord left = FromHexText("$FFFFFFFFFF");
    TWord right = left;
    // The last argument picks the half: false for the left, true for the right.
    EncodeInstruction(left, c.line, false);
    EncodeInstruction(right, c.line, true);
    EXPECT_EQ(Hex(left), c.left) << c.line;
    EXPECT_EQ(Hex(right), c.right) << c.line;
  }
}

TEST(EncodeInstruction, InvalidFieldThrowsAndWritesNothing) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"LOADM(G12)", "G12"},
      {"LOADM()", ""},
      {"LOADM($001", ""},           // no ")" after the "("
      {"LOAD)M($001", ""},          // ")" before the "("
      {"LOADM($)", "$"},
      {"LOADM(X)", "X"},
      {"LOADM(0X)", "0X"},
      {"LOADM(-)", "-"},
      {"LOADM(+-1)", "+-1"},
      {"LOADM(1-)", "1-"},
      {"LOADM(1A00)", "1A00"},      // hex digits in a decimal field
      {"LOADM($0G1)", "$0G1"},
      {"LOADM(\t$001)", "\t$001"},
      {"LOADM(2147483648)", "2147483648"},
      {"LOADM(-2147483649)", "-2147483649"},
      {"LOADM($100000000)", "$100000000"},
      {"LOADM(99999999999999999999999)", "99999999999999999999999"},
      {"JUMPM($010;0:19)", "$010;0:19"},  // colon, no comma: nothing rewritten
      // A NUL is named by its sign, and the field goes on after it.
      {"LOADM($1\0002)"s, "$1\u24002"},
      {"LOADM(\0)"s, "\u2400"},
  };
  for (const auto& [line, field] : cases) {
    TWord w = FromHexText("$123456789A");
    try {
      EncodeInstruction(w, line, true);
      ADD_FAILURE() << line << " did not throw";
    } catch (const LoadError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + field + "' is not a valid integer value") << line;
    }
    EXPECT_EQ(Hex(w), "12 34 56 78 9A") << line;
  }
}

// The load stops at the failing line: the machine is reset, the lines before
// it stay placed, its half and the lines after it are not written.
TEST(LoadProgram, InvalidFieldKeepsEarlierLines) {
  auto m = DirtyMachine();
  // The first two lines fill word 0 and the data fills word 1, so the faulty line would have gone
  // to the left half of word 2. That half and the HALT after it must stay zero. The message quotes
  // the field in upper case, as normalised.
  EXPECT_EQ(LoadErrorMessage(*m, Lines{"LOAD M($001)", "ADD M($002)", "$0000000009",
                                   "load m(g12)", "HALT"}),
            "'G12' is not a valid integer value");
  ExpectWords(*m, {"01 00 10 50 02", "00 00 00 00 09"});
  ExpectStartState(*m);

  // The missing ")" makes the field empty, hence the empty quotes. The LOAD in the left half
  // stays, while the right half is zero although the previous load had put an ADD there.
  EXPECT_EQ(LoadErrorMessage(*m, Lines{"LOAD M($001)", "ADD M($0 0 2"}),
            "'' is not a valid integer value");
  ExpectWords(*m, {"01 00 10 00 00"});
}

TEST(LoadProgram, LargestTextFits) {
  auto m = NewMachine();
  // 2048 is two halves for each of the 1024 words, so one more instruction would not fit. The
  // lines added around them take no room.
  std::vector<std::string> lines(2048, "HALT");
  lines.insert(lines.begin(), "; header");
  lines.push_back("");
  lines.push_back("; a comment after the last word");
  LoadProgram(*m, lines);
  EXPECT_EQ(Hex(m->Memory[1023]), "FF 00 0F F0 00");

  std::vector<std::string> data(1024, "$0000000001");
  LoadProgram(*m, data);
  EXPECT_EQ(Hex(m->Memory[1023]), "00 00 00 00 01");
}

TEST(LoadProgram, TextLargerThanMemoryStopsAtFirstLineThatDoesNotFit) {
  auto m = NewMachine();
  std::vector<std::string> lines(2049, "HALT");
  lines.insert(lines.begin(), "; header");
  EXPECT_EQ(LoadErrorMessage(*m, lines),
            "The program does not fit in memory: line 2050 needs word 1024");
  EXPECT_EQ(Hex(m->Memory[1023]), "FF 00 0F F0 00");

  // A data word after a left half in word 1023 would need word 1024.
  lines.assign(2047, "LSH");
  // 2047 halves fill words 0 to 1022 and the left half of word 1023. The data line is number 2048
  // and cannot use the right half that is still free.
  lines.push_back("$0000000001");
  // This line has a bad field as well, but the load has already stopped at the line before it, so
  // the message must be the one about memory.
  lines.push_back("LOAD M(bad)");
  EXPECT_EQ(LoadErrorMessage(*m, lines),
            "The program does not fit in memory: line 2048 needs word 1024");
  EXPECT_EQ(Hex(m->Memory[1023]), "14 00 00 00 00");

  lines.assign(1025, "$0000000001");
  EXPECT_EQ(LoadErrorMessage(*m, lines),
            "The program does not fit in memory: line 1025 needs word 1024");
  EXPECT_EQ(Hex(m->Memory[1023]), "00 00 00 00 01");

  // Far beyond memory, and beyond a 16-bit half counter.
  lines.assign(70000, "HALT");
  EXPECT_EQ(LoadErrorMessage(*m, lines),
            "The program does not fit in memory: line 2049 needs word 1024");
}

TEST(LoadProgram, ReloadAfterRunGivesSameMemoryAndEmptyHistory) {
  // The two instructions fill word 0, HALT takes word 1 and the data lands in word 2. The run
  // copies it to word 3, which is zero after a load.
  const std::vector<std::string> lines{"LOAD M($002)", "STOR M($003)", "HALT", "",
                                       "$0000000042"};
  auto m = NewMachine();
  LoadProgram(*m, lines);
  const auto before = m->Memory;
  ErrorCode error = 0;
  // The name is qualified because a test body is a member function of a class derived from
  // testing::Test, whose own Run would be found first.
  kestrin::Run(*m, error);
  ASSERT_EQ(error, 0);
  // If the run had changed nothing, the comparison after the reload would prove nothing.
  ASSERT_NE(m->Memory, before);
  LoadProgram(*m, lines);
  EXPECT_EQ(m->Memory, before);
  ExpectStartState(*m);
}

// Whatever bytes the lines hold, the loader places or fails cleanly.
TEST(LoadProgram, OddBytes) {
  auto m = NewMachine();
  // The length is given so that the NUL byte becomes part of the line; without it the string would
  // end at HALT.
  const std::string nul("HALT\0", 5);
  // None of the four is a known instruction, and the last does not count as data because a tab
  // stands before the "$". Each takes a half with opcode 0 and address 0, which makes two words of
  // zeros.
  LoadProgram(*m, Lines{nul, "\tHALT", "LSH \xC3\xA9", "\t$0000000001"});
  ExpectWords(*m, {"00 00 00 00 00", "00 00 00 00 00"});

  // Leading zeros do not count toward the range of a field, so about a million of them before the
  // 7 still give address 007.
  const std::string hugeField = "LOAD M($" + std::string(1 << 20, '0') + "7)";
  LoadProgram(*m, Lines{hugeField, std::string(1 << 20, 'x')});
  ExpectWords(*m, {"01 00 70 00 00"});
}

}  // namespace
}  // namespace kestrin
