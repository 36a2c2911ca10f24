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
