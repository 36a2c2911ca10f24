// The expectation grammar, the reader of a text's "; expect" lines, and the
// verdicts on a run's end.
#include "program_text/expectations.h"

#include <gtest/gtest.h>

namespace {

using namespace kestrin;

// The parameter is the text after "; expect", as ParseExpectation takes it, so no comment sign or
// keyword is part of it.
class MalformedExpectation : public testing::TestWithParam<const char*> {};

// Each is refused with a reason, so a grader's typing error never silently
// passes or fails a program.
TEST_P(MalformedExpectation, IsRefusedWithAReason) {
  TExpectation expectation;
  std::string problem;
  // Both halves matter: a refusal without a reason would leave the writer of the line with nothing
  // to correct.
  EXPECT_FALSE(ParseExpectation(GetParam(), expectation, problem));
  EXPECT_FALSE(problem.empty());
}

// The groups probe one rule each: an address is a dollar sign and exactly three hex digits below
// $400; word text has ten hex digits, so nine and eleven fail; a decimal stays within 549755813887
// either way; PC needs its half, L or R. The longest step count does not fit in 64 bits, and an
// "only" list needs its closing word "change" and no empty entry.
INSTANTIATE_TEST_SUITE_P(
    Malformed, MalformedExpectation,
    testing::Values("AC", "AC=", "=12", "XR=1", "M(005)=1", "M($)=1", "M($1234)=1", "M($5)=1",
                    "M($05)=1", "M($400)=1", "M($G00)=1", "AC=12x", "AC=--1", "AC=00 00 00 00 0",
                    "AC=00 00 00 00 00 0", "AC=549755813888", "AC=-549755813888", "MQ=0x10",
                    "PC=400", "PC=400:X", "PC=1000:L", "PC=:L", "PC=12", "", "finish", "halted",
                    "error", "error DIVIDE", "error INVALID_HEX_FORMAT", "ran past", "steps < 5",
                    "steps <= ", "steps <= -1", "steps <= 5x", "steps <= 99999999999999999999",
                    "only change", "only M($5) change", "only M($004)", "only M($004),, change",
                    "only AC change", "only M($400) change"));

// A word has a sign and a magnitude, so zero has two bit patterns. AC holds the negative one: it
// equals 0 and -0 as a value, but not the word text 00 00 00 00 00.
TEST(Expectation, DecimalComparesValuesAndWordTextComparesBits) {
  TIAS machine;
  machine.AC.Bytes = {0x80, 0, 0, 0, 0};  // negative zero
  machine.Memory[2] = FromInt64(12);
  // The largest negative number sets all 40 bits, so the same word must match both -549755813887
  // and $FF FF FF FF FF.
  machine.Memory[0x3FF] = FromInt64(-MaxMagnitude);
  const std::array<TWord, MemorySize> loaded = machine.Memory;
  // The end of a run only points to the machine and to the memory as loaded, so both must outlive
  // every call of Judge that uses it.
  const TEndOfRun end{TRunOutcome::Finished, true, NoError, 3, &machine, &loaded};
  struct TCase {
    const char* Given;
    bool Holds;
  };
  // The sign decides how ten digits are read. +0000000012 is the decimal 12 and matches the word
  // 0C; without the sign the same digits are word text, 00 00 00 00 12, which is 18 and does not
  // match.
  for (const TCase& c : {TCase{"AC=0", true}, TCase{"AC=-0", true},
                         TCase{"AC=80 00 00 00 00", true}, TCase{"AC=00 00 00 00 00", false},
                         TCase{"M($002)=+0000000012", true}, TCase{"M($002)=0000000012", false},
                         TCase{"m ( $002 ) = 00 00 00 00 0c", true},
                         TCase{"M($3FF)=-549755813887", true},
                         TCase{"M($3FF)=$FF FF FF FF FF", true}}) {
    SCOPED_TRACE(c.Given);
    TExpectation expectation;
    std::string problem;
    ASSERT_TRUE(ParseExpectation(c.Given, expectation, problem)) << problem;
    EXPECT_EQ(Judge(expectation, end).Holds, c.Holds);
  }
}

// Each outcome expectation against each way a run ends: it holds for its
// own end only (finished for a HALT and a jump beyond memory alike).
TEST(Expectation, OutcomeHoldsForItsEndOnly) {
  TIAS machine;
  const std::array<TWord, MemorySize> loaded{};
  // Words has two uses: it names the end in a failure message, and it is the exact text the
  // verdict must give for what was found.
  struct TEnd {
    TRunOutcome Outcome;
    bool Halted;
    ErrorCode Error;
    const char* Words;
  };
  // The first two ends share an outcome and differ only in Halted, which is what separates "halt"
  // from "finished". The two runtime errors likewise differ only in their code.
  const TEnd ends[] = {{TRunOutcome::Finished, true, NoError, "halt"},
                       {TRunOutcome::Finished, false, NoError, "finished by a jump beyond memory"},
                       {TRunOutcome::RanPastMemory, false, NoError, "ran past memory"},
                       {TRunOutcome::Endless, false, NoError, "endless"},
                       {TRunOutcome::RuntimeError, false, DivisionByZero, "error DIVISION_BY_ZERO"},
                       {TRunOutcome::RuntimeError, false, AccessViolation, "error ACCESS_VIOLATION"},
                       {TRunOutcome::StepLimit, false, NoError, "stop"}};
  struct TCase {
    const char* Given;
    std::vector<int> HoldsFor;  // indexes into ends
  };
  // Seven expectations are judged against seven ends. Only "finished" holds for two of them; each
  // of the others must fail on the six ends that are not its own.
  for (const TCase& c : {TCase{"finished", {0, 1}}, TCase{"HALT", {0}}, TCase{"Ran Past Memory", {2}},
                         TCase{"endless", {3}}, TCase{"error division_by_zero", {4}},
                         TCase{"error ACCESS_VIOLATION", {5}}, TCase{"stop", {6}}}) {
    TExpectation e;
    std::string problem;
    ASSERT_TRUE(ParseExpectation(c.Given, e, problem)) << c.Given << ": " << problem;
    for (int i = 0; i < static_cast<int>(std::size(ends)); ++i) {
      SCOPED_TRACE(std::string(c.Given) + " on " + ends[i].Words);
      const TEndOfRun end{ends[i].Outcome, ends[i].Halted, ends[i].Error, 7, &machine, &loaded};
      const TVerdict verdict = Judge(e, end);
      EXPECT_EQ(verdict.Holds, std::find(c.HoldsFor.begin(), c.HoldsFor.end(), i) != c.HoldsFor.end());
      // What was found describes the run, not the expectation, so the text is the same whichever
      // expectation was judged and whether or not it holds.
      EXPECT_EQ(verdict.Found.Text, ends[i].Words);
    }
  }
}

TEST(Expectation, StepsAndOnlyChange) {
  TIAS machine;
  // The memory as loaded is all zeros, so the two words set below are exactly the changes that
  // "only ... change" has to find.
  const std::array<TWord, MemorySize> loaded{};
  machine.Memory[4] = FromInt64(12);
  machine.Memory[0x10] = FromInt64(1);
  const TEndOfRun end{TRunOutcome::Finished, true, NoError, 100, &machine, &loaded};
  struct TCase {
    const char* Given;
    bool Holds;
    const char* Found;
  };
  // The step bound is inclusive: 100 steps pass at 100 and fail at 99. A word that is listed but
  // did not change, such as M($3FF), does no harm. A failure names the changed words missing from
  // the list, in order of address.
  for (const TCase& c : {TCase{"steps <= 100", true, "100 steps"}, TCase{"STEPS<=99", false, "100 steps"},
                         TCase{"only M($004), M($010) change", true, "no other word changed"},
                         TCase{"only m($010),M($004),M($3FF) CHANGE", true, "no other word changed"},
                         TCase{"only M($004) change", false, "M($010) changed too"},
                         TCase{"only M($005) change", false, "M($004), M($010) changed too"}}) {
    SCOPED_TRACE(c.Given);
    TExpectation e;
    std::string problem;
    ASSERT_TRUE(ParseExpectation(c.Given, e, problem)) << problem;
    const TVerdict verdict = Judge(e, end);
    EXPECT_EQ(verdict.Holds, c.Holds);
    EXPECT_EQ(verdict.Found.Text, c.Found);
  }
}

// A run that did not end by itself fails every step count, however large:
// it would have gone on.
TEST(Expectation, StepsFailForARunThatDidNotEnd) {
  TIAS machine;
  const std::array<TWord, MemorySize> loaded{};
  TExpectation e;
  std::string problem;
  ASSERT_TRUE(ParseExpectation("steps <= 1000000", e, problem)) << problem;
  // 65535 is far below the million allowed, so a plain comparison would pass. The outcome has to
  // be looked at before the count, and the text found says that there was no end.
  for (const TRunOutcome outcome : {TRunOutcome::Endless, TRunOutcome::StepLimit}) {
    const TVerdict verdict = Judge(e, {outcome, false, NoError, 65535, &machine, &loaded});
    EXPECT_FALSE(verdict.Holds);
    EXPECT_EQ(verdict.Found.Text, "65535 steps without an end");
    EXPECT_EQ(verdict.Found.Steps, 65535U);
  }
  // The same count passes for these three. Running past memory and stopping on an error are ends
  // too, so only the number of steps matters for them.
  for (const TRunOutcome outcome : {TRunOutcome::Finished, TRunOutcome::RanPastMemory, TRunOutcome::RuntimeError})
    EXPECT_TRUE(Judge(e, {outcome, false, NoError, 65535, &machine, &loaded}).Holds);
}

// One check written in different ways reads back as the guide writes it.
TEST(Expectation, IsWrittenOneWayHoweverItWasGiven) {
  // Left is what was typed, right the one written form: hex in capitals and in pairs, addresses
  // padded to three digits, decimals without a plus sign or leading zeros. 010 is ten, not octal
  // eight. The words of an "only" list keep the order in which they were given.
  const std::pair<const char*, const char*> cases[] = {
      {"m ( $013 ) = 6", "M($013) = 6"},        {"M($013)=+6", "M($013) = 6"},
      {"ac=-0", "AC = 0"},                      {"MQ = $00000000 0c", "MQ = 00 00 00 00 0C"},
      {"pc = 7d0:r", "PC = 7D0:R"},             {"PC=$0:L", "PC = 000:L"},
      {"HALT", "halt"},                         {"Finished", "finished"},
      {"error division_by_zero", "error DIVISION_BY_ZERO"},
      {"ran  past memory", "ran past memory"},  {"ENDLESS", "endless"},
      {"stop", "stop"},                         {"steps<=010", "steps <= 10"},
      {"only m($010), M($004),M($010) change", "only M($004), M($010) change"},
      {"m( $015 ) never  Written", "M($015) never written"}, {"Words<=020", "words <= 20"},
  };
  for (const auto& [given, written] : cases) {
    TExpectation e;
    std::string problem;
    ASSERT_TRUE(ParseExpectation(given, e, problem)) << given << ": " << problem;
    EXPECT_EQ(ExpectationText(e), written) << given;
  }
}

// The words of each result, the same for every front-end.
TEST(CheckResults, HaveTheGradersWords) {
  // Each result uses only the argument that belongs to it. Passed ignores both the found text and
  // the reason, failed shows what was found, and invalid shows the reason.
  EXPECT_EQ(CheckResultText(TCheckResult::Passed, "12", "why"), "passed");
  EXPECT_EQ(CheckResultText(TCheckResult::Failed, "00 00 00 00 0C (12)", ""), "FAILED, found 00 00 00 00 0C (12)");
  EXPECT_EQ(CheckResultText(TCheckResult::NotChecked, "", "why"), "not checked");
  EXPECT_EQ(CheckResultText(TCheckResult::Invalid, "", "line 4: why"), "INVALID, line 4: why");
  // Comparing addresses demands the very row of the table, so two rows for the same result would
  // fail here even if their contents were equal.
  for (const TCheckResultRow& row : CheckResults) EXPECT_EQ(&RowOf(row.Result), &row);
}

// Every comment that begins with "; expect", in any case, is read: as an
// expectation or as faulty, with its line and why.
TEST(ExpectationLines, NoExpectLineIsPassedOver) {
  const std::vector<std::string> lines{"; expect M($004) = 00 00 00 00 0C",
                                       "  ;expect\tAC=12  ",
                                       "LOAD M($002)",
                                       "; the expected result: not an expect line",
                                       "; Expect stop",
                                       ";EXPECT error DIVISION_BY_ZERO",
                                       "; expected AC=1",
                                       "; expect AC=twelve",
                                       "; expect M($5)=1",
                                       "; expect steps <= 10",
                                       "; expect"};
  const std::vector<TExpectationLine> found = ExpectationLines(lines);
  struct TWant {
    std::size_t Line;
    const char* Text;
    bool Valid;
  };
  // The text leaves out the keyword and the blanks around the rest. Where no separate keyword can
  // be split off, as in "expected AC=1" and the bare "expect", the whole comment is kept.
  const TWant want[] = {{1, "M($004) = 00 00 00 00 0C", true}, {2, "AC=12", true},
                        {5, "stop", true},        {6, "error DIVISION_BY_ZERO", true},
                        {7, "expected AC=1", false}, {8, "AC=twelve", false},
                        {9, "M($5)=1", false},    {10, "steps <= 10", true},
                        {11, "expect", false}};
  ASSERT_EQ(found.size(), std::size(want));
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(found[i].Text);
    EXPECT_EQ(found[i].Line, want[i].Line);
    EXPECT_EQ(found[i].Text, want[i].Text);
    // Exactly one of the two is present: a valid line has an expectation and no problem, a faulty
    // one has a problem and no expectation.
    EXPECT_EQ(found[i].Expectation.has_value(), want[i].Valid);
    EXPECT_EQ(found[i].Problem.empty(), want[i].Valid);
  }
  EXPECT_NE(found[5].Problem.find("'twelve' is neither a word"), std::string::npos) << found[5].Problem;
}

}  // namespace
