// An exercise's cases: the grammar's lines read by the one reader, each
// case run from a fresh Load with its given words, its verdict, points and
// hint, and where a failed check went wrong.
#include "program_text/cases.h"

#include <gtest/gtest.h>

#include <sstream>

#include "program_text/similarity.h"

namespace {

using namespace kestrin;

// Splits at each newline, and the newline that ends the text adds no empty entry. Entry i is
// therefore line i + 1 of the program, and the line numbers expected in the messages below rest on
// that.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "Sum the array": the five words from $010 into $015. Lines 1 to 7 are the
// instructions (words 000 to 003), then data words from 004: zeros up to
// $00F, the array 17, -5, 100, 250, -12 at $010, the sum at $015.
std::string ArrayWords() {
  std::string text;
  // Twelve zero words, $004 to $00F, so that the array starts at $010 whatever the filler holds.
  for (int w = 4; w < 0x10; ++w) text += "$00 00 00 00 00\n";
  // The first digit pair carries the sign: $80 00 00 00 05 is -5, not a large positive number. The
  // last word, $015, starts as 0 and receives the sum.
  return text + "$00 00 00 00 11\n$80 00 00 00 05\n$00 00 00 00 64\n$00 00 00 00 FA\n$80 00 00 00 0C\n"
                "$00 00 00 00 00\n";
}
const std::string Sum = "LOAD M($010)\nADD M($011)\nADD M($012)\nADD M($013)\nADD M($014)\nSTOR M($015)\nHALT\n" +
                        ArrayWords();

// The answer copied into the data: LOAD M($016), where 350 stands, STOR M($015).
std::string HardCoded() {
  std::string text = "LOAD M($016)\nSTOR M($015)\nHALT\n";
  // Three instructions fill $000 and half of $001, so the filler starts at $002 here, not at $004.
  // The array keeps its place at $010, and $015 is followed by $00 00 00 01 5E, which is 350, the
  // sum of 17, -5, 100, 250 and -12.
  for (int w = 2; w < 0x10; ++w) text += "$00 00 00 00 00\n";
  return text + "$00 00 00 00 11\n$80 00 00 00 05\n$00 00 00 00 64\n$00 00 00 00 FA\n$80 00 00 00 0C\n"
                "$00 00 00 00 00\n$00 00 00 01 5E\n";
}

// What one case must give. Earned is compared with the points of the result, Worth with the points
// the case itself carries, so a failed case of 3 points is 0 and 3. An empty Where means that the
// explanation is not compared, not that it must be empty.
struct TWant {
  std::string Name;
  TCheckResult Result;
  std::uint64_t Earned, Worth;
  std::string Where;  // of the first failed check, or the reason it did not run
};

// One program text with its case lines, and the wanted results in the order in which the cases
// stand in the text.
struct TTable {
  const char* Title;
  std::string Text;
  std::vector<TWant> Cases;
};

// Loads the text once and runs all its cases on the same machine, one after the other, so a word
// or register that leaked from one case into the next could show up in the results. The last
// argument bounds each run: an endless program ends with 65535 steps.
std::vector<TCaseResult> RunAll(const std::vector<std::string>& lines, const TCases& cases) {
  TIAS machine;
  const TLoadedText text = LoadForCases(machine, lines);
  std::vector<TCaseResult> results;
  for (const TCase& c : cases.Cases) results.push_back(RunCase(machine, text, c, 65535));
  return results;
}

// Each row goes through the whole path: text to lines, lines to cases, cases to results. In the
// row with the wrong answer, M($012) = 7 replaces 100, so the sum is 17 - 5 + 7 + 250 - 12 = 257,
// stored by the sixth step. In the row with the undone write, $005 ends with the 1 it was loaded
// with, yet "never written" fails, because the 9 stored at step 2 counts.
TEST(Cases, EachRunsFromAFreshLoadWithItsGivenWords) {
  const TTable table[] = {
      {"a text without cases is one case", Sum + "; expect M($015) = 350\n; expect halt\n",
       {{"", TCheckResult::Passed, 1, 1, ""}}},
      {"given words in decimal and in hex, a failed one explained",
       Sum + "; expect halt\n"
             "; case small\n; given M($010) = 1, 2, 3, 4, 5\n; expect M($015) = 15\n"
             "; case hex and negative\n; given M($010) = $00 00 00 00 0A, $8000000001, -0, +0, 0\n"
             "; expect M($015) = 9\n"
             "; case wrong answer\n; points 3\n; given M($012) = 7\n; expect M($015) = $00 00 00 00 10\n",
       {{"small", TCheckResult::Passed, 1, 1, ""},
        {"hex and negative", TCheckResult::Passed, 1, 1, ""},
        {"wrong answer", TCheckResult::Failed, 0, 3,
         "M($015) was written at step 6 by STOR M($015) (line 6) with 257; expected 00 00 00 00 10"}}},
      {"registers given; a register the run left alone",
       "HALT\n; case registers\n; given AC = -3\n; given MQ = $00 00 00 00 02\n; expect AC = -3\n"
       "; expect MQ = 2\n; case not changed\n; expect AC = 4\n",
       {{"registers", TCheckResult::Passed, 1, 1, ""},
        {"not changed", TCheckResult::Failed, 0, 1, "AC was not changed by the run; expected 4"}}},
      {"a write undone later is a write",
       "LOAD M($003)\nSTOR M($005)\nLOAD M($004)\nSTOR M($005)\nHALT\n$00 00 00 00 09\n$00 00 00 00 01\n"
       "$00 00 00 00 01\n; expect M($005) never written\n; expect M($005) = 1\n; expect only M($005) change\n",
       {{"", TCheckResult::Failed, 0, 1,
         "M($005) was written at step 2 by STOR M($005) (line 2) with 9; expected never written"}}},
      {"the program's size",
       Sum + "; case small enough\n; expect words <= 22\n; case too big\n; points 2\n; expect words <= 21\n",
       {{"small enough", TCheckResult::Passed, 1, 1, ""}, {"too big", TCheckResult::Failed, 0, 2, ""}}},
      {"a given word over an instruction never runs",
       Sum + "; case overwrites code\n; given M($00F) = 1, 2\n; given M($003) = 1\n; expect halt\n",
       {{"overwrites code", TCheckResult::Failed, 0, 1, ""}}},
      {"the hard-coded answer passes on its own data only",
       HardCoded() + "; case own data\n; expect M($015) = 350\n"
                     "; case other data\n; given M($010) = 1, 2, 3, 4, 5\n; expect M($015) = 15\n",
       {{"own data", TCheckResult::Passed, 1, 1, ""},
        {"other data", TCheckResult::Failed, 0, 1,
         "M($015) was written at step 2 by STOR M($015) (line 2) with 350; expected 15"}}},
  };
  for (const TTable& t : table) {
    SCOPED_TRACE(t.Title);
    const std::vector<std::string> lines = Lines(t.Text);
    const TCases cases = ReadCases(lines);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(cases.Unreadable.empty()) << cases.Unreadable.front().Problem;
    // An assertion, not an expectation: the loop below indexes the wanted cases, the read cases
    // and the results with the same i.
    ASSERT_EQ(cases.Cases.size(), t.Cases.size());
    const std::vector<TCaseResult> results = RunAll(lines, cases);
    for (std::size_t i = 0; i < t.Cases.size(); ++i) {
      const TWant& want = t.Cases[i];
      SCOPED_TRACE(want.Name);
      EXPECT_EQ(cases.Cases[i].Name, want.Name);
      EXPECT_EQ(results[i].Result, want.Result);
      EXPECT_EQ(results[i].Points, want.Earned);
      EXPECT_EQ(cases.Cases[i].Points, want.Worth);
      // The reason a case did not run comes first; without one, the first failed check that has an
      // explanation supplies the text. Later failures do not replace it.
      std::string where = results[i].Reason;
      for (const TCheckOutcome& check : results[i].Checks) {
        if (where.empty() && check.Result == TCheckResult::Failed) where = check.Where;
      }
      if (!want.Where.empty()) {
        EXPECT_EQ(where, want.Where);
      }
    }
  }
}

TEST(Cases, AGivenWordOverAnInstructionSaysWhichAndRunsNothing) {
  const std::vector<std::string> lines = Lines(Sum + "; case code\n; given M($002) = 0\n; expect halt\n");
  const TCaseResult result = RunAll(lines, ReadCases(lines)).front();
  // The case counts as failed with 0 points although none of its checks was judged: they are left
  // as not checked, neither passed nor failed.
  EXPECT_FALSE(result.Ran);
  EXPECT_EQ(result.Checks.front().Result, TCheckResult::NotChecked);
  EXPECT_EQ(CaseResultText(result, ReadCases(lines).Cases.front()),
            "FAILED, 0 of 1 point: M($002), given by line 27, holds the instruction of line 5");
}

// What the lines before the first case give every case, what a case's own
// replace, and the marks a student's report reads.
TEST(Cases, SharedLinesHoldForEveryCase) {
  // The shared part gives a check, 2 points, a hint and a given word. The second case spells its
  // keywords in other letter cases and writes one hint with a colon, which must make no
  // difference.
  const TCases cases = ReadCases(Lines("; expect halt\n; points 2\n; hint Start from zero.\n"
                                       "; given M($010) = 1\n"
                                       "; case first\n; expect AC = 1\n"
                                       "; CASE second\n; Points 5\n; hint: Add them all.\n; hint Every one.\n"
                                       "; hidden\n; given M($010) = 2\n"));
  ASSERT_EQ(cases.Cases.size(), 2u);
  EXPECT_TRUE(cases.Declared);
  const TCase& first = cases.Cases[0];
  const TCase& second = cases.Cases[1];
  // Checks add up: the first case has the shared halt and its own AC check, the second only the
  // shared one. Points are replaced instead: 2 is inherited, 5 overrides it.
  EXPECT_EQ(first.Checks.size(), 2u);
  EXPECT_EQ(second.Checks.size(), 1u);
  EXPECT_EQ(first.Points, 2u);
  EXPECT_EQ(second.Points, 5u);
  EXPECT_EQ(first.Hint, "Start from zero.");
  // A case's own hint lines are joined with a blank between them, and together they replace the
  // shared hint rather than extend it.
  EXPECT_EQ(second.Hint, "Add them all. Every one.");
  EXPECT_FALSE(first.Hidden);
  EXPECT_TRUE(second.Hidden);
  ASSERT_EQ(second.Given.size(), 2u);  // the shared word, then the case's own over it
  EXPECT_EQ(ToInt64(second.Given.back().Words.front()), 2);
}

// Every line of the grammar that reads as nothing is reported, with its
// line and a reason; comments that merely begin like one are no lines of it.
TEST(Cases, NoUnreadableLineIsPassedOver) {
  // Several of these are near misses. 549755813888 is one more than the largest magnitude a word
  // holds, 2^39 - 1. Two words given at $3FF would put the second at $400, beyond memory. Ten bare
  // digits are refused here, although an expectation accepts them as the text of a word.
  const char* unreadable[] = {"; case",
                              "; given",
                              "; given M($010)",
                              "; given M($010) = x",
                              "; given M($010) = 1,, 2",
                              "; given M($010) = 0000000012",
                              "; given M($010) = $00 00 00 00 0",
                              "; given M($010) = 549755813888",
                              "; given M($3FF) = 1, 2",
                              "; given M($400) = 1",
                              "; given PC = 1",
                              "; given AC = 1, 2",
                              "; points",
                              "; points x",
                              "; points -1",
                              "; points 1000001",
                              "; hint",
                              "; hidden now",
                              "; expect M($015) never",
                              "; expect M($400) never written",
                              "; expect AC never written",
                              "; expect words < 3",
                              "; expect words <= x",
                              "; expectM($015) = 1"};
  std::string text = "; case twice\n; case twice\n";
  for (const char* line : unreadable) text += std::string(line) + "\n";
  // These three begin with or contain a keyword but go on as ordinary prose. If one were taken for
  // a line of the grammar, the count below would be too high.
  text += "; cases below are the teacher's\n; hinted at above\n; a hidden gem\n";
  const TCases cases = ReadCases(Lines(text));
  ASSERT_EQ(cases.Unreadable.size(), std::size(unreadable) + 1);
  EXPECT_EQ(cases.Unreadable[0].Line, 2u);
  EXPECT_EQ(cases.Unreadable[0].Problem, "the case of line 1 has that name");
  for (std::size_t i = 0; i < std::size(unreadable); ++i) {
    SCOPED_TRACE(unreadable[i]);
    EXPECT_EQ(cases.Unreadable[i + 1].Line, i + 3);
    EXPECT_FALSE(cases.Unreadable[i + 1].Problem.empty());
  }
  EXPECT_TRUE(cases.Cases.back().Unreadable);
}

// A case with an unreadable line is INVALID whatever its checks say.
TEST(Cases, AnUnreadableLineMakesItsCaseInvalid) {
  // "points x" leaves the second case at its default worth, hence "0 of 1 point". Its halt check
  // still runs and passes, which shows that the verdict comes from the unreadable line alone.
  const std::vector<std::string> lines = Lines(Sum + "; case fine\n; expect halt\n; case typo\n; points x\n; expect halt\n");
  const std::vector<TCaseResult> results = RunAll(lines, ReadCases(lines));
  EXPECT_EQ(results[0].Result, TCheckResult::Passed);
  EXPECT_EQ(results[1].Result, TCheckResult::Invalid);
  EXPECT_EQ(results[1].Checks.front().Result, TCheckResult::Passed);
  EXPECT_EQ(CaseResultText(results[1], ReadCases(lines).Cases[1]), "INVALID, 0 of 1 point");
}

// An endless run fails steps <= N in a case as it does without cases.
TEST(Cases, AnEndlessCaseFailsEveryStepsCheck) {
  // The jump leads back to itself. The bound of 100000 is deliberately above the 65535 steps the
  // run is given: comparing the numbers alone would pass the check, but a run without an end must
  // fail it.
  const std::vector<std::string> lines = Lines("JUMP M($000,0:19)\n; case loop\n; expect steps <= 100000\n; expect endless\n");
  const TCaseResult result = RunAll(lines, ReadCases(lines)).front();
  EXPECT_EQ(result.End.Outcome, TRunOutcome::Endless);
  EXPECT_EQ(result.End.Steps, 65535u);
  EXPECT_EQ(result.Checks[0].Result, TCheckResult::Failed);
  EXPECT_EQ(result.Checks[1].Result, TCheckResult::Passed);
}

// Copies: what the Load drops plays no part, and a change, an insertion or
// a deletion counts one instruction each.
TEST(Similarity, CountsInstructionsApart) {
  const std::vector<std::uint32_t> a{1, 2, 3, 4, 5};
  // The last argument of the call, 2, is the largest distance worth telling exactly. Anything
  // further comes back as 3: the single instruction {1} is four deletions away from a and the
  // empty program five, yet both give 3.
  const std::pair<std::vector<std::uint32_t>, std::size_t> others[] = {
      {{1, 2, 3, 4, 5}, 0}, {{1, 9, 3, 4, 5}, 1}, {{1, 2, 4, 5}, 1}, {{0, 1, 2, 3, 4, 5}, 1},
      {{2, 3, 4}, 2},       {{9, 9, 9, 4, 5}, 3}, {{1}, 3},           {{}, 3}};
  for (const auto& [b, distance] : others) EXPECT_EQ(InstructionDistance(a, b, 2), distance);

  TIAS machine;
  // The first two programs differ in comments, letter case, blanks and a data word, none of which
  // is an instruction. The third differs from them in one address, so it is one instruction away.
  const std::vector<std::string> one = Lines("; one\nLOAD M($002)\nhalt\n$00 00 00 00 01\n");
  const std::vector<std::string> two = Lines("load  m($002)\n; two\nHALT\n$00 00 00 00 07\n");
  const std::vector<std::string> three = Lines("LOAD M($003)\nHALT\n$00 00 00 00 01\n");
  const std::vector<std::vector<std::uint32_t>> programs{LoadedInstructions(LoadForCases(machine, one), one),
                                                         LoadedInstructions(LoadForCases(machine, two), two),
                                                         LoadedInstructions(LoadForCases(machine, three), three),
                                                         {}};
  // The flags run parallel to the programs. The fourth, empty program is marked false and must
  // appear in neither list.
  const TSimilarity similar = FindSimilar(programs, {true, true, true, false});
  ASSERT_EQ(similar.Same.size(), 1u);
  EXPECT_EQ(similar.Same[0], (std::vector<std::size_t>{0, 1}));
  // The third program is near both members of the identical pair, but only one near pair is
  // reported for them.
  ASSERT_EQ(similar.Near.size(), 1u);
  EXPECT_EQ(similar.Near[0].Second, 2u);
  EXPECT_EQ(similar.Near[0].Distance, 1u);
}

}  // namespace
