// The history as a time machine: the last write of a word or register and
// the chain of steps that made its value, going back to a step or to the
// previous breakpoint by Undo after Undo, and what a run wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "program_text/text_file.h"
#include "session/session.h"

namespace kestrin {
namespace {

using Lines = std::vector<std::string>;

// 000 LOAD M($002) | ADD M($003), 001 STOR M($004) | HALT, then 5 and 7.
const Lines Sum{"; the sum", "LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT",
                "$00 00 00 00 05", "$00 00 00 00 07"};
// MQ := 6; AC:MQ := MQ × (-7); M($005) := AC; AC := MQ; MQ, AC := AC ÷ (-7).
const Lines MulDiv{"LOAD MQ,M($003)", "MUL M($004)", "STOR M($005)", "LOAD MQ", "DIV M($004)",
                   "HALT", "$00 00 00 00 06", "$80 00 00 00 07", "$00 00 00 00 00"};
// The load of line 3 is moved to M($003) before it runs, and the jump of
// line 6 to $005 (never taken: HALT comes first).
const Lines Rewrite{"LOAD M($004)",  "STOR M($001,8:19)", "LOAD M($005)",    "STOR M($002,28:39)",
                    "HALT",          "JUMP M($000,0:19)", "$00 00 00 00 05", "$00 00 00 00 03",
                    "$00 00 00 00 63"};

struct TOriginCase {
  const char* Name;
  const Lines* Text;
  TPlace Target;
  std::string LastWrite;           // the tooltip line
  std::vector<std::string> Chain;  // every link, newest first
};
void PrintTo(const TOriginCase& c, std::ostream* os) { *os << c.Name; }

class ValueOrigin : public testing::TestWithParam<TOriginCase> {};

TEST_P(ValueOrigin, NamesTheLastWriteAndTheChainBackToTheLoad) {
  const TOriginCase& c = GetParam();
  TSession session;
  session.Load(*c.Text);
  EXPECT_EQ(session.LastWriteText(c.Target), "") << "in editing mode";
  session.Run(*c.Text);
  EXPECT_EQ(session.LastWriteText(c.Target), c.LastWrite);
  const TChainPage page = session.Chain(c.Target, 0, 100);
  std::vector<std::string> links;
  for (const TValueLink& link : page.Links) links.push_back(link.Text);
  EXPECT_EQ(links, c.Chain);
  EXPECT_FALSE(page.More);
  const std::optional<TValueLink> last = session.LastWrite(c.Target);
  ASSERT_EQ(last.has_value(), !c.Chain.empty());
  if (last) {
    EXPECT_EQ(last->Text, c.Chain.front());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueOrigin,
    testing::Values(
        TOriginCase{"word_stored_from_a_sum", &Sum, 4,
                    "Last written at step 3 by STOR M($004) at 001:L (line 4): 0 → 12",
                    {"Step 3: STOR M($004) at 001:L (line 4): M($004) 0 → 12, from AC 12 (step 2)",
                     "Step 2: ADD M($003) at 000:R (line 3): AC 5 → 12, from AC 5 (step 1) and "
                     "M($003) 7 (as loaded by line 7)",
                     "Step 1: LOAD M($002) at 000:L (line 2): AC 0 → 5, from M($002) 5 (as loaded by "
                     "line 6)"}},
        TOriginCase{"ac_of_a_sum", &Sum, PlaceAC,
                    "Last written at step 2 by ADD M($003) at 000:R (line 3): 5 → 12",
                    {"Step 2: ADD M($003) at 000:R (line 3): AC 5 → 12, from AC 5 (step 1) and "
                     "M($003) 7 (as loaded by line 7)",
                     "Step 1: LOAD M($002) at 000:L (line 2): AC 0 → 5, from M($002) 5 (as loaded by "
                     "line 6)"}},
        TOriginCase{"word_only_read", &Sum, 3, "Not written since the load", {}},
        TOriginCase{"register_never_used", &Sum, PlaceMQ, "Not written since the load", {}},
        TOriginCase{"ac_of_a_division", &MulDiv, PlaceAC,
                    "Last written at step 5 by DIV M($004) at 002:L (line 5): 42 → 0",
                    {"Step 5: DIV M($004) at 002:L (line 5): AC 42 → 0, MQ 42 → -6, from AC 42 "
                     "(step 4) and M($004) -7 (as loaded by line 8)",
                     "Step 4: LOAD MQ at 001:R (line 4): AC -0 → 42, from MQ 42 (step 2)",
                     "Step 2: MUL M($004) at 000:R (line 2): AC 0 → -0, MQ 6 → 42, from MQ 6 (step "
                     "1) and M($004) -7 (as loaded by line 8)",
                     "Step 1: LOAD MQ,M($003) at 000:L (line 1): MQ 0 → 6, from M($003) 6 (as loaded "
                     "by line 7)"}},
        TOriginCase{"mq_of_a_division", &MulDiv, PlaceMQ,
                    "Last written at step 5 by DIV M($004) at 002:L (line 5): 42 → -6",
                    {"Step 5: DIV M($004) at 002:L (line 5): AC 42 → 0, MQ 42 → -6, from AC 42 "
                     "(step 4) and M($004) -7 (as loaded by line 8)",
                     "Step 4: LOAD MQ at 001:R (line 4): AC -0 → 42, from MQ 42 (step 2)",
                     "Step 2: MUL M($004) at 000:R (line 2): AC 0 → -0, MQ 6 → 42, from MQ 6 (step "
                     "1) and M($004) -7 (as loaded by line 8)",
                     "Step 1: LOAD MQ,M($003) at 000:L (line 1): MQ 0 → 6, from M($003) 6 (as loaded "
                     "by line 7)"}},
        TOriginCase{"word_stored_from_a_product", &MulDiv, 5,
                    "Last written at step 3 by STOR M($005) at 001:L (line 3): 0 → -0",
                    {"Step 3: STOR M($005) at 001:L (line 3): M($005) 0 → -0, from AC -0 (step 2)",
                     "Step 2: MUL M($004) at 000:R (line 2): AC 0 → -0, MQ 6 → 42, from MQ 6 (step "
                     "1) and M($004) -7 (as loaded by line 8)",
                     "Step 1: LOAD MQ,M($003) at 000:L (line 1): MQ 0 → 6, from M($003) 6 (as loaded "
                     "by line 7)"}},
        TOriginCase{"left_address_stored", &Rewrite, 1,
                    "Last written at step 2 by STOR M($001,8:19) at 000:R (line 2): LOAD M($005) | "
                    "STOR M($002,28:39) → LOAD M($003) | STOR M($002,28:39)",
                    {"Step 2: STOR M($001,8:19) at 000:R (line 2): M($001) LOAD M($005) | STOR "
                     "M($002,28:39) → LOAD M($003) | STOR M($002,28:39), from AC 3 (step 1) and "
                     "M($001) LOAD M($005) | STOR M($002,28:39) (as loaded by line 3)",
                     "Step 1: LOAD M($004) at 000:L (line 1): AC 0 → 3, from M($004) 3 (as loaded by "
                     "line 8)"}},
        TOriginCase{"right_address_stored", &Rewrite, 2,
                    "Last written at step 4 by STOR M($002,28:39) at 001:R (line 4): HALT | JUMP "
                    "M($000,0:19) → HALT | JUMP M($005,0:19)",
                    {"Step 4: STOR M($002,28:39) at 001:R (line 4): M($002) HALT | JUMP M($000,0:19) "
                     "→ HALT | JUMP M($005,0:19), from AC 5 (step 3) and M($002) HALT | JUMP "
                     "M($000,0:19) (as loaded by line 5)",
                     "Step 3: LOAD M($003) at 001:L (line 3): AC 3 → 5, from M($003) 5 (as loaded by "
                     "line 7)"}},
        // The load executed as rewritten: M($003), not M($005) as line 3 reads.
        TOriginCase{"ac_loaded_by_a_rewritten_instruction", &Rewrite, PlaceAC,
                    "Last written at step 3 by LOAD M($003) at 001:L (line 3): 3 → 5",
                    {"Step 3: LOAD M($003) at 001:L (line 3): AC 3 → 5, from M($003) 5 (as loaded by "
                     "line 7)"}}),
    [](const testing::TestParamInfo<TOriginCase>& info) { return std::string(info.param.Name); });

TEST(ValueOrigin, ALinkHoldsItsPartsForTheFrontEndToLayOut) {
  TSession session;
  session.Load(Sum);
  session.Run(Sum);
  const TValueLink link = session.Chain(PlaceAC, 0, 1).Links.at(0);
  EXPECT_EQ(link.Step, 2u);
  EXPECT_EQ(link.Cell, "000:R");
  EXPECT_EQ(link.Instruction, "ADD M($003)");
  EXPECT_EQ(link.Line, 3u);
  ASSERT_EQ(link.Wrote.size(), 1u);
  EXPECT_EQ(link.Wrote[0].Target, PlaceAC);
  EXPECT_EQ(link.Wrote[0].BeforeText, "5");
  EXPECT_EQ(link.Wrote[0].AfterText, "12");
  ASSERT_EQ(link.Read.size(), 2u);
  EXPECT_EQ(link.Read[0].Name, "AC");
  EXPECT_EQ(link.Read[0].Writer, 1u);
  EXPECT_EQ(link.Read[1].Name, "M($003)");
  EXPECT_EQ(link.Read[1].ValueText, "7");
  EXPECT_EQ(link.Read[1].Writer, 0u);
  EXPECT_EQ(link.Read[1].Line, 7u);
}

// A change that the written forms hide shows the words in hexadecimal.
TEST(ValueOrigin, AnAddressUnderHaltShowsInHexadecimal) {
  const Lines text{"LOAD M($002)", "STOR M($001,28:39)", "LSH", "HALT", "$00 00 00 00 07"};
  TSession session;
  session.Load(text);
  session.Run(text);
  EXPECT_EQ(session.LastWriteText(1),
            "Last written at step 2 by STOR M($001,28:39) at 000:R (line 2): LSH | HALT (14 00 0F F0 "
            "00) → LSH | HALT (14 00 0F F0 07)");
}

Lines Sample(const char* name) {
  return ReadProgramFile(std::string(KESTRIN_SAMPLES_DIR) + "/" + name).Lines;
}

TEST(ValueOrigin, AChainReadPageByPageIsTheWholeChain) {
  const Lines text = Sample("08_array_sum.txt");
  TSession session;
  session.Load(text);
  session.Run(text);
  const TChainPage whole = session.Chain(6, 0, 1000);
  ASSERT_EQ(whole.Links.size(), 15u) << "five rounds of LOAD, ADD and STOR";
  EXPECT_EQ(whole.Links.front().Text,
            "Step 47: STOR M($006) at 001:L (line 38): M($006) 362 → 350, from AC 350 (step 46)");
  EXPECT_EQ(whole.Links[2].Text,
            "Step 45: LOAD M($00E) at 000:L (line 35): AC 0 → -12, from M($00E) -12 (as loaded by "
            "line 65)")
      << "the load as its address was rewritten";
  EXPECT_EQ(whole.Links.back().Text,
            "Step 1: LOAD M($00A) at 000:L (line 35): AC 0 → 17, from M($00A) 17 (as loaded by line "
            "61)");
  std::vector<std::string> paged;
  for (std::size_t first = 0;; first += 4) {
    const TChainPage page = session.Chain(6, first, 4);
    EXPECT_EQ(page.First, first);
    for (const TValueLink& link : page.Links) paged.push_back(link.Text);
    EXPECT_EQ(page.More, first + 4 < whole.Links.size());
    if (!page.More) break;
  }
  // Pages asked again, out of order, or of another value in between.
  EXPECT_EQ(session.Chain(6, 13, 5).Links.size(), 2u);
  EXPECT_EQ(session.Chain(PlaceAC, 0, 1).Links.at(0).Step, 53u);
  EXPECT_EQ(session.Chain(6, 1, 1).Links.at(0).Text, whole.Links[1].Text);
  EXPECT_TRUE(session.Chain(6, 40, 5).Links.empty());
  std::vector<std::string> all;
  for (const TValueLink& link : whole.Links) all.push_back(link.Text);
  EXPECT_EQ(paged, all);
}

// After Undo, Reload or a new load the answers are those of the machine now.
TEST(ValueOrigin, FollowsUndoAndForgetsTheRunOfAnotherLoad) {
  TSession session;
  session.Load(Sum);
  session.Run(Sum);
  ASSERT_EQ(session.LastWrite(4)->Step, 3u);
  session.Undo();
  session.Undo();
  EXPECT_EQ(session.LastWriteText(4), "Not written since the load");
  EXPECT_EQ(session.LastWrite(PlaceAC)->Step, 2u);
  // A chain being read is not read on after an Undo: its second link is
  // that of the chain as it is now.
  ASSERT_EQ(session.Chain(PlaceAC, 0, 1).Links.at(0).Step, 2u);
  session.Undo();
  EXPECT_TRUE(session.Chain(PlaceAC, 1, 1).Links.empty());
  EXPECT_EQ(session.Chain(PlaceAC, 0, 5).Links.size(), 1u);
  // Four steps again, of another program: STOR into M($004) at step 2.
  const Lines other{"LOAD M($002)", "STOR M($004)", "LSH", "HALT", "$00 00 00 00 09"};
  session.Reload(other);
  session.Run(other);
  ASSERT_EQ(session.Steps(), 4u);
  EXPECT_EQ(session.LastWriteText(4), "Last written at step 2 by STOR M($004) at 000:R (line 2): 0 → 9");
}

// Going back is Undo after Undo: the same machine, history and changes, and
// Run goes on from there as after as many Undos.
TEST(GoBack, ToAStepIsAsManyUndos) {
  const Lines text = Sample("08_array_sum.txt");
  for (const std::uint32_t step : {1u, 2u, 30u, 55u, 56u}) {
    SCOPED_TRACE(step);
    TSession back, undone;
    for (TSession* s : {&back, &undone}) {
      s->Load(text);
      s->Run(text);
    }
    const TWord endAC = back.AC();
    const TMemory endMemory = back.Memory();
    const TReply reply = back.GoBackToStep(step);
    EXPECT_TRUE(reply.Messages.empty());
    EXPECT_TRUE(reply.Behind && reply.Behind->Machine);
    while (undone.Steps() >= step) undone.Undo();
    EXPECT_EQ(back.Steps(), step - 1);
    EXPECT_EQ(back.Memory(), undone.Memory());
    EXPECT_EQ(back.AC(), undone.AC());
    EXPECT_EQ(back.MQ(), undone.MQ());
    EXPECT_EQ(back.PC(), undone.PC());
    EXPECT_EQ(back.RightHalf(), undone.RightHalf());
    EXPECT_EQ(back.ReadOnly(), undone.ReadOnly());
    // What changed is told for the whole way back, as for a whole Run.
    EXPECT_EQ(back.Changed().AC, back.AC() != endAC);
    EXPECT_EQ(back.Changed().Words[6], back.Memory()[6] != endMemory[6]);
    EXPECT_EQ(back.Changed().Words[0], back.Memory()[0] != endMemory[0]);
    const TReply run = back.Run(text);
    undone.Run(text);
    ASSERT_EQ(run.Messages.size(), 1u);
    EXPECT_EQ(run.Messages[0].Text, "Program was successfully executed");
    EXPECT_EQ(back.Steps(), 56u);
    EXPECT_EQ(back.Memory(), undone.Memory());
  }
}

TEST(GoBack, ToAStepNotInTheHistorySaysSoAndChangesNothing) {
  TSession session;
  session.Load(Sum);
  TReply reply = session.GoBackToStep(1);
  ASSERT_EQ(reply.Messages.size(), 1u);
  EXPECT_EQ(reply.Messages[0].Kind, TMessageKind::Error);
  EXPECT_EQ(reply.Messages[0].Text, "There is no step 1: no step has been executed since the load.");
  session.Run(Sum);
  for (const std::uint32_t step : {0u, 5u}) {
    reply = session.GoBackToStep(step);
    ASSERT_EQ(reply.Messages.size(), 1u);
    EXPECT_EQ(reply.Messages[0].Text,
              "There is no step " + std::to_string(step) + ": the history holds steps 1 to 4.");
    EXPECT_FALSE(reply.Behind && reply.Behind->Machine);
    EXPECT_EQ(session.Steps(), 4u);
  }
}

// A step number as typed in the page: a whole number, blanks around it
// aside, or the message that there is no such step (the program ends at
// step 4, so 5 is none).
TEST(GoBack, ToATypedStepTakesOnlyAWholeNumber) {
  TSession session;
  session.Load(Sum);
  session.Run(Sum);
  const struct {
    const char* Typed;
    const char* Message;  // none: back to the step
    std::uint32_t Count;  // the steps left
  } cases[] = {
      {" 3 ", nullptr, 2},
      {"1", nullptr, 0},
      {"", "Give the number of a step: no step has been executed since the load.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    const TReply reply = session.GoToTypedStep(c.Typed, Sum);
    if (c.Message) {
      ASSERT_EQ(reply.Messages.size(), 1u);
      EXPECT_EQ(reply.Messages[0].Text, c.Message);
    } else {
      EXPECT_TRUE(reply.Messages.empty());
      EXPECT_TRUE(reply.Behind && reply.Behind->Machine);
    }
    EXPECT_EQ(session.Steps(), c.Count);
  }
  session.Run(Sum);
  for (const std::string typed : {"5", "-2", "2.5", "1e1", "x", "99999999999", "0"}) {
    SCOPED_TRACE(typed);
    const TReply reply = session.GoToTypedStep(typed, Sum);
    ASSERT_EQ(reply.Messages.size(), 1u);
    EXPECT_EQ(reply.Messages[0].Kind, TMessageKind::Error);
    EXPECT_EQ(reply.Messages[0].Text, "There is no step " + typed + ": the history holds steps 1 to 4.");
    EXPECT_FALSE(reply.Behind && reply.Behind->Machine);
    EXPECT_EQ(session.Steps(), 4u);
  }
  EXPECT_EQ(session.GoToTypedStep("\t", Sum).Messages.at(0).Text,
            "Give the number of a step: the history holds steps 1 to 4.");
}

// Going forward to a step is stepping: the state Step after Step reaches,
// what changed told as for a run; short of the step, where Run would stop
// (the end, a run-time error, the step limit), with Run's reply.
TEST(GoTo, ALaterStepIsAsManyStepsAndStopsWhereRunWould) {
  const Lines text = Sample("08_array_sum.txt");
  TSession session, stepped;
  for (TSession* s : {&session, &stepped}) s->Load(text);
  EXPECT_TRUE(session.GoToStep(1, text).Messages.empty());
  EXPECT_EQ(session.Steps(), 0u);
  for (const std::uint32_t step : {31u, 20u, 40u}) {
    SCOPED_TRACE(step);
    const TReply reply = session.GoToTypedStep(std::to_string(step), text);
    EXPECT_TRUE(reply.Messages.empty());
    ASSERT_TRUE(reply.Behind && reply.Behind->Machine);
    while (stepped.Steps() + 1u > step) stepped.Undo();
    while (stepped.Steps() + 1u < step) stepped.Step(text);
    EXPECT_EQ(session.Steps(), step - 1);
    EXPECT_EQ(session.Memory(), stepped.Memory());
    EXPECT_EQ(session.AC(), stepped.AC());
    EXPECT_EQ(session.PC(), stepped.PC());
    EXPECT_EQ(session.RightHalf(), stepped.RightHalf());
  }
  EXPECT_EQ(session.View().Changes.rfind("20 steps; changed: ", 0), 0u) << session.View().Changes;
  // The step whose instruction is next already: nothing changes.
  EXPECT_TRUE(session.GoToStep(40, text).Messages.empty());
  EXPECT_EQ(session.Steps(), 39u);
  EXPECT_EQ(session.View().Changes, "");

  // Past the end: Run's reply, at the end; then there is no later step.
  TSession run;
  run.Load(text);
  const TReply ran = run.Run(text);
  const TReply reply = session.GoToTypedStep("200", text);
  ASSERT_EQ(reply.Messages.size(), 1u);
  EXPECT_EQ(reply.Messages[0].Text, ran.Messages.at(0).Text);
  EXPECT_EQ(session.Steps(), run.Steps());
  EXPECT_EQ(session.Memory(), run.Memory());
  EXPECT_EQ(session.GoToStep(200, text).Messages.at(0).Text,
            "There is no step 200: the history holds steps 1 to " +
                std::to_string(run.Steps()) + ".");

  // A run-time error on the way: its message and the reload, as Run's.
  const Lines divide{"LOAD M($003)", "DIV M($004)", "HALT", "$00 00 00 00 06", "$00 00 00 00 00"};
  for (TSession* s : {&session, &run}) s->Load(divide);
  const TReply failed = session.GoToStep(10, divide);
  ASSERT_EQ(failed.Messages.size(), 1u);
  EXPECT_EQ(failed.Messages[0].Text, run.Run(divide).Messages.at(0).Text);
  EXPECT_EQ(session.Steps(), 0u);

  // An endless program: the step limit, as Run.
  const Lines spin{"JUMP M($000)"};
  for (TSession* s : {&session, &run}) s->Load(spin);
  const TReply limit = session.GoToTypedStep("99999", spin);
  ASSERT_EQ(limit.Messages.size(), 1u);
  EXPECT_EQ(limit.Messages[0].Text, run.Run(spin).Messages.at(0).Text);
  EXPECT_EQ(session.Steps(), run.Steps());
}

TEST(GoBack, ToTheWriteOfAValueHasItsInstructionNext) {
  TSession session;
  session.Load(Sum);
  session.Run(Sum);
  EXPECT_TRUE(session.GoBackToWrite(4).Messages.empty());
  EXPECT_EQ(session.Steps(), 2u);
  EXPECT_EQ(session.NextLine(), 4u);  // STOR M($004) comes next
  EXPECT_EQ(session.Memory()[4], TWord{});
  EXPECT_EQ(session.LastStep()->Instruction, "ADD M($003)");
  EXPECT_TRUE(session.GoBackToWrite(PlaceAC).Messages.empty());
  EXPECT_EQ(session.NextLine(), 3u);

  const TReply reply = session.GoBackToWrite(3);
  ASSERT_EQ(reply.Messages.size(), 1u);
  EXPECT_EQ(reply.Messages[0].Kind, TMessageKind::Information);
  EXPECT_EQ(reply.Messages[0].Text, "M($003) has not been written since the load.");
  EXPECT_EQ(session.Steps(), 1u);
}

// Run backwards stops where Run forwards stopped, in reverse order, and at
// last at the load.
TEST(GoBack, RunBackStopsAtEachBreakpointRunStoppedAt) {
  const Lines text = Sample("08_array_sum.txt");
  struct TBreakpoints {
    std::vector<std::size_t> Lines;
  };
  // Line 38 (STOR M($006)) and line 42 (STOR M($000,8:19)); then line 35,
  // the rewritten load at 000:L, where Run starts.
  for (const TBreakpoints& b : {TBreakpoints{{38}}, TBreakpoints{{38, 42}}, TBreakpoints{{35}}}) {
    SCOPED_TRACE(b.Lines.front());
    TSession session;
    session.Load(text);
    std::vector<std::uint32_t> stops;
    while (session.Run(text, b.Lines).Messages.at(0).Text.starts_with("Execution stopped at"))
      stops.push_back(session.Steps());
    ASSERT_FALSE(stops.empty());
    std::vector<std::uint32_t> back;
    while (session.Steps() > 0) {
      const TReply reply = session.RunBack(b.Lines);
      EXPECT_TRUE(reply.Messages.empty());
      if (session.Steps() > 0) {
        back.push_back(session.Steps());
        EXPECT_NE(std::find(b.Lines.begin(), b.Lines.end(), session.NextLine()), b.Lines.end());
      }
    }
    EXPECT_EQ(back, std::vector<std::uint32_t>(stops.rbegin(), stops.rend()));
    EXPECT_FALSE(session.ReadOnly()) << "back at the load: editing mode";
    EXPECT_TRUE(session.RunBack(b.Lines).Messages.empty());
  }
  TSession session;
  session.Load(text);
  session.Run(text);
  session.RunBack({});
  EXPECT_EQ(session.Steps(), 0u);
  EXPECT_EQ(session.PC(), 0u);
  // Once the text is edited its breakpoints stand on other lines than the
  // loaded ones: as Run forwards, RunBack stops at none of them.
  session.TextEdited();
  session.Run(text);
  session.RunBack(std::vector<std::size_t>{38});
  EXPECT_EQ(session.Steps(), 0u);
}

TEST(WrittenPlaces, ShowASelfModifyingProgramRewritingItsInstructions) {
  const Lines text = Sample("08_array_sum.txt");
  TSession session;
  session.Load(text);
  EXPECT_TRUE(session.WrittenPlaces().empty());
  session.Run(text);
  std::vector<std::string> shown;
  for (const TWrittenPlace& place : session.WrittenPlaces()) shown.push_back(place.Text);
  EXPECT_EQ(shown,
            (std::vector<std::string>{
                "AC: written 30 times, last at step 53: 0 → -1",
                "M($000), instructions: written 5 times, last at step 51: LOAD M($00A) | ADD M($006) "
                "→ LOAD M($00F) | ADD M($006)",
                "M($006): written 5 times, last at step 47: 0 → 350",
                "M($007): written 5 times, last at step 50: 10 → 15",
                "M($008): written 5 times, last at step 54: 4 → -1"}));
  const TWrittenPlace rewritten = session.WrittenPlaces().at(1);
  EXPECT_EQ(rewritten.Target, 0u);
  EXPECT_TRUE(rewritten.Instructions);
  EXPECT_EQ(rewritten.Writes, 5u);
  EXPECT_EQ(rewritten.LastStep, 51u);
  EXPECT_NE(rewritten.Loaded, rewritten.Current);
  EXPECT_FALSE(session.WrittenPlaces().at(2).Instructions);
}

}  // namespace
}  // namespace kestrin
