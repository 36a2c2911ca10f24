// The text's "; expect" checks, judged by the session on the last run that
// came to an end since the load.
#include "session/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/programs.h"

namespace kestrin {
namespace {

using Lines = std::vector<std::string>;

const Lines& Sum = test::SumLines;
// 42 ÷ 0.
const Lines Divide{"LOAD M($001)", "DIV M($002)", "$00 00 00 00 2A", "$00 00 00 00 00"};

// The text's "; expect" checks, judged on the last run that came to an end
// since the load, by the reader and verdicts kestrin-run uses.
TEST(Checks, ChecksAreJudgedOnTheLastRunThatEnded) {
  const auto states = [](const std::vector<TCheckVerdict>& verdicts) {
    std::vector<TCheckResult> found;
    for (const TCheckVerdict& v : verdicts) found.push_back(v.State);
    return found;
  };
  Lines sum = Sum;
  sum.insert(sum.begin(), {"; expect M($004) = 12", "; expect AC = 13", "; expect halt", "; expect M($5) = 1"});
  TSession session;
  EXPECT_EQ(states(session.CheckVerdicts(sum)), (std::vector{TCheckResult::NotChecked, TCheckResult::NotChecked,
                                                             TCheckResult::NotChecked, TCheckResult::Invalid}));
  EXPECT_EQ(CheckSummaryText(session.CheckVerdicts(sum)),
            "4 checks, not checked until the program has run to its end");
  session.Load(sum);
  session.Step(sum);
  EXPECT_EQ(session.CheckVerdicts(sum)[0].State, TCheckResult::NotChecked);  // not at its end yet
  session.Run(sum);
  const std::vector<TCheckVerdict> verdicts = session.CheckVerdicts(sum);
  EXPECT_EQ(states(verdicts), (std::vector{TCheckResult::Passed, TCheckResult::Failed, TCheckResult::Passed,
                                           TCheckResult::Invalid}));
  EXPECT_EQ(verdicts[1].Line, 2U);
  EXPECT_EQ(verdicts[1].Found, "00 00 00 00 0C (12)");
  EXPECT_EQ(CheckSummaryText(verdicts), "2 of 4 checks passed");
  const TReply reply = session.Checks(sum);
  EXPECT_FALSE(reply.Behind && reply.Behind->Machine);
  ASSERT_EQ(reply.Messages.size(), 1U);
  EXPECT_EQ(reply.Messages[0].Kind, TMessageKind::Information);
  EXPECT_EQ(reply.Messages[0].Text,
            "The checks of the last run (halt after 4 steps):\n\r"
            "line 1: M($004) = 12 - passed\n\r"
            "line 2: AC = 13 - FAILED, found 00 00 00 00 0C (12)\n\r"
            "line 3: halt - passed\n\r"
            "line 4: M($5) = 1 - INVALID, " + ExpectationLines(sum)[3].Problem);
  EXPECT_EQ(ExpectationLines(sum)[3].Problem.rfind("'M($5)' names nothing", 0), 0U);
  // A reload starts afresh.
  session.Reload(sum);
  EXPECT_EQ(session.CheckVerdicts(sum)[0].State, TCheckResult::NotChecked);
  // So does a text other than the one that ran, back in editing mode.
  session.Run(sum);
  while (session.ReadOnly()) session.Undo();
  EXPECT_EQ(session.CheckVerdicts(sum)[0].State, TCheckResult::Passed);
  session.TextEdited();
  EXPECT_EQ(states(session.CheckVerdicts(sum)), (std::vector{TCheckResult::NotChecked, TCheckResult::NotChecked,
                                                             TCheckResult::NotChecked, TCheckResult::Invalid}));
  EXPECT_EQ(session.Checks(sum).Messages[0].Text.rfind(
                "The text was edited since the Load: load it and run it again", 0),
            0U);
  EXPECT_EQ(CheckSummaryText(session.CheckVerdicts(sum)),
            "4 checks, not checked: the text was edited since the Load");
  // Loaded and edited before any run, nothing has run since the Load.
  session.Load(sum);
  session.TextEdited();
  EXPECT_EQ(session.Checks(sum).Messages[0].Text.rfind("The program has not run to an end yet", 0), 0U);

  // A run-time error ends the run, though the text is loaded again after it.
  Lines divide = Divide;
  divide.insert(divide.begin(), {"; expect error DIVISION_BY_ZERO", "; expect steps <= 1"});
  session.Load(divide);
  session.Run(divide);
  EXPECT_EQ(states(session.CheckVerdicts(divide)), (std::vector{TCheckResult::Passed, TCheckResult::Failed}));
  EXPECT_EQ(session.CheckVerdicts(divide)[1].Found, "2 steps");
  EXPECT_EQ(CheckSummaryText(session.CheckVerdicts(Lines{"; expect halt"})), "0 of 1 check passed");
  EXPECT_EQ(CheckSummaryText(session.CheckVerdicts(Lines{"; expect nothing"})), "0 of 1 check passed");
  EXPECT_EQ(CheckSummaryText({}), "");
  EXPECT_EQ(session.Checks(Sum).Messages[0].Text, "The text has no \"; expect\" lines to check.");
}

// A run that does not end by itself is judged at the step limit, where Run
// stops: it fails every steps <= N, however large N is, and its PC and
// words are those at step 65535 (kestrin-run judges the same lines alike).
TEST(Checks, ChecksOfAnEndlessRunAreJudgedAtTheStepLimit) {
  struct TCase {
    const char* Name;
    Lines Text;
    std::vector<TCheckResult> Results;
    const char* Summary;
  };
  const TCase cases[] = {
      {"jump to itself",
       {"LOAD M($002)", "STOR M($004)", "JUMP M($001,0:19)", "$00 00 00 00 2A", "; expect M($004) = 42",
        "; expect steps <= 10", "; expect steps <= 70000", "; expect PC = 001:L", "; expect endless"},
       {TCheckResult::Passed, TCheckResult::Failed, TCheckResult::Failed, TCheckResult::Passed,
        TCheckResult::Passed},
       "3 of 5 checks passed"},
      // From step 3 a round of 8 steps: at step 65535 the run stands in
      // 003:R, five steps into a round, not at a round's end (002:L).
      {"loop of period 8",
       {"LOAD M($010)", "LOAD M($010)", "ADD M($011)", "STOR M($012)", "LOAD M($010)", "SUB M($011)",
        "STOR M($012)", "LOAD M($012)", "LOAD M($010)", "JUMP M($001,0:19)", "; expect PC = 003:R",
        "; expect PC = 002:L", "; expect steps <= 65535"},
       {TCheckResult::Passed, TCheckResult::Failed, TCheckResult::Failed},
       "1 of 3 checks passed"},
  };
  for (const TCase& c : cases) {
    TSession session;
    session.Load(c.Text);
    session.Run(c.Text);
    const std::vector<TCheckVerdict> verdicts = session.CheckVerdicts(c.Text);
    std::vector<TCheckResult> results;
    for (const TCheckVerdict& v : verdicts) results.push_back(v.State);
    EXPECT_EQ(results, c.Results) << c.Name;
    EXPECT_EQ(CheckSummaryText(verdicts), c.Summary) << c.Name;
    for (const TCheckVerdict& v : verdicts) {
      if (v.Text.starts_with("steps")) {
        EXPECT_EQ(CheckVerdictText(v), "FAILED, found 65535 steps without an end") << c.Name;
      }
    }
  }
}

}  // namespace
}  // namespace kestrin

namespace kestrin {
namespace {

// The sum of $002 and $003 into $004, with a case that passes, one that
// fails (points and a hint) and one whose given word would overwrite code.
const std::vector<std::string> SumWithCases{
    "LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT", "$00 00 00 00 05", "$00 00 00 00 07",
    "; expect halt", "; case small", "; given M($002) = 1, 2", "; expect M($004) = 3",
    "; case wrong", "; points 2", "; given M($002) = $00 00 00 00 0A", "; expect M($004) = 10",
    "; hint Both words are added.", "; case code", "; given M($001) = 0", "; points x"};

// Ctrl+E runs every case on a machine of its own, in kestrin-run's words,
// and leaves the student's machine where it stood.
TEST(Checks, CasesRunOnAMachineOfTheirOwn) {
  TSession session;
  session.Load(SumWithCases);
  session.Step(SumWithCases);
  const std::string before = session.Reading(4);
  const std::uint32_t line = session.NextLine();
  const TReply reply = session.Checks(SumWithCases);
  ASSERT_EQ(reply.Messages.size(), 1U);
  const std::vector<std::string> want{
      "The cases of the text, each run from a fresh Load: 1 of 4 points, 1 of 3 cases passed.",
      "case small: passed, 1 of 1 point",
      "line 7: halt - passed",
      "line 10: M($004) = 3 - passed",
      "case wrong: FAILED, 0 of 2 points",
      "line 7: halt - passed",
      "line 14: M($004) = 10 - FAILED, found 00 00 00 00 11 (17)",
      "M($004) was written at step 3 by STOR M($004) (line 3) with 17; expected 10",
      "hint: Both words are added.",
      "case code: FAILED, 0 of 1 point: M($001), given by line 17, holds the instruction of line 3",
      "line 7: halt - not checked",
      "line 18: points x - INVALID, write the case's points as points N, N a decimal number up to 1000000"};
  std::string joined;
  for (const std::string& line : want) (joined += joined.empty() ? "" : std::string(LineBreak)) += line;
  EXPECT_EQ(reply.Messages[0].Text, joined);
  EXPECT_EQ(session.Reading(4), before);
  EXPECT_EQ(session.NextLine(), line);
  EXPECT_EQ(CasesSummaryText(RunTextCases(Lines{"HALT", "; case one", "; expect halt", "LOAD"})),
            "1 case, not run: the text is faulty: check it and correct it, then its cases are run");
}

// A text that gives its own input without a "; case" line is judged as
// kestrin-run judges it, with its given words, not on the student's run.
TEST(Checks, GivenWordsWithoutACaseAreOneCase) {
  Lines text = test::SumLines;
  text.insert(text.end(), {"; given M($002) = 10", "; expect M($004) = 17"});
  const TCaseVerdicts verdicts = RunTextCases(text);
  ASSERT_EQ(verdicts.Cases.size(), 1U);
  EXPECT_EQ(verdicts.Cases[0].Name, GivenCaseName);
  EXPECT_EQ(verdicts.Cases[0].State, TCheckResult::Passed);
  EXPECT_TRUE(RunTextCases(test::SumLines).Cases.empty());
}

// Without cases the checks are judged on the student's run, as before, now
// with the words it stored into and the program's size.
TEST(Checks, NeverWrittenAndWordsAreJudgedOnTheLastRun) {
  Lines sum = test::SumLines;
  sum.insert(sum.end(), {"; expect M($004) never written", "; expect M($003) never written",
                         "; expect words <= 4", "; expect words <= 3", "; points x"});
  TSession session;
  session.Load(sum);
  session.Run(sum);
  std::vector<TCheckResult> states;
  for (const TCheckVerdict& v : session.CheckVerdicts(sum)) states.push_back(v.State);
  EXPECT_EQ(states, (std::vector{TCheckResult::Failed, TCheckResult::Passed, TCheckResult::Passed,
                                 TCheckResult::Failed, TCheckResult::Invalid}));
}

}  // namespace
}  // namespace kestrin
