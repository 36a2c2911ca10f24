// The cycle of a step as the front-ends get it from the session: the last
// step not undone, any step of the history, and the step that failed.
#include "session/cycle_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"

namespace kestrin {
namespace {

using Lines = std::vector<std::string>;
using Texts = std::array<std::string, RegisterCount>;

// Two instructions share a word: LOAD and ADD fill word 0, HALT starts word 1, and the numbers 5
// and 7 land in words 2 and 3, the addresses LOAD and ADD name.
const Lines Sum{"LOAD M($002)", "ADD M($003)", "HALT", "", "$00 00 00 00 05", "$00 00 00 00 07"};

// Putting the phase before each line lets one vector comparison check the number of transfers,
// their order, phases and values.
std::vector<std::string> TransferLines(const TCycleView& view) {
  std::vector<std::string> lines;
  for (const TCycleTransferView& t : view.Transfers) lines.push_back(t.Phase + " " + t.Line);
  return lines;
}

// The register texts compared below are matched by position, so they rely on this order.
TEST(CycleView, NamesTheRegistersInTheOrderOfTheirTexts) {
  EXPECT_EQ(CycleRegisterNames(), (Texts{"PC", "IR", "IBR", "MAR", "MBR", "AC", "MQ"}));
}

TEST(CycleView, LastStepEveryTextReady) {
  TSession session;
  session.Load(Sum);
  EXPECT_FALSE(session.LastCycle());  // editing mode
  session.Step(Sum);
  const std::optional<TCycleView> cycle = session.LastCycle();
  ASSERT_TRUE(cycle);
  EXPECT_EQ(cycle->Instruction, "LOAD M($002)");
  EXPECT_EQ(cycle->Cell, "000:L");
  EXPECT_EQ(cycle->Error, "");
  EXPECT_TRUE(cycle->Notes.empty());
  // Before the first step AC and MQ already read as zero words, while the registers no transfer
  // has filled yet are empty texts.
  EXPECT_EQ(cycle->Before, (Texts{"000:L", "", "", "", "", "00 00 00 00 00", "00 00 00 00 00"}));
  // Word 0 is 01 00 20 50 03: opcode $01 and address $002 on the left, and $05003 on the right,
  // which goes to IBR whole.
  EXPECT_EQ(TransferLines(*cycle),
            (std::vector<std::string>{
                "Fetch MAR ← PC: $000", "Fetch MBR ← M(MAR): 01 00 20 50 03",
                "Fetch IR ← MBR(0:7): $01", "Fetch MAR ← MBR(8:19): $002",
                "Fetch IBR ← MBR(20:39): $05003", "Execute MBR ← M(MAR): 00 00 00 00 05",
                "Execute AC ← MBR: 00 00 00 00 05", "End PC ← PC (right half): 000:R"}));
  // Index 5 is the first Execute transfer, after five Fetch ones.
  const TCycleTransferView& read = cycle->Transfers[5];
  EXPECT_EQ(read.Text, "MBR ← M(MAR)");
  EXPECT_EQ(read.Written, "MBR");
  EXPECT_EQ(read.Read, (std::vector<std::string>{"MAR", "M(MAR)"}));
  EXPECT_EQ(read.Value, "00 00 00 00 05");
  // Registers holds the state after its transfer: MAR already reads $000 here.
  EXPECT_EQ(cycle->Transfers[0].Registers,
            (Texts{"000:L", "", "", "$000", "", "00 00 00 00 00", "00 00 00 00 00"}));
  EXPECT_EQ(cycle->Transfers.back().Registers,
            (Texts{"000:R", "$01", "$05003", "$002", "00 00 00 00 05", "00 00 00 00 05",
                   "00 00 00 00 00"}));

  // The right half comes from IBR; Undo shows the left one's cycle again.
  session.Step(Sum);
  ASSERT_TRUE(session.LastCycle());
  EXPECT_EQ(session.LastCycle()->Cell, "000:R");
  // IBR still holds $05003 from the first step, so this cycle starts with opcode $05 and no memory
  // read.
  EXPECT_EQ(session.LastCycle()->Transfers[0].Line, "IR ← IBR(0:7): $05");
  EXPECT_EQ(TransferLines(*session.StepCycle(0)), TransferLines(*cycle));
  // Steps count from 0, so after two steps index 2 is past the end.
  EXPECT_FALSE(session.StepCycle(2));
  session.Undo();
  EXPECT_EQ(TransferLines(*session.LastCycle()), TransferLines(*cycle));
  session.Undo();
  EXPECT_FALSE(session.LastCycle());
}

TEST(CycleView, TheFailingStepCameWithItsReplyBeforeTheReload) {
  const Lines division{"LOAD M($001)", "DIV M($002)", "$0000000064", "$0000000000"};
  TSession session;
  session.Load(division);
  EXPECT_FALSE(session.Step(division).FailedCycle);
  // The reply is kept because the session itself no longer has this cycle once the step has
  // failed.
  const TReply reply = session.Step(division);
  ASSERT_TRUE(reply.FailedCycle);
  EXPECT_EQ(reply.FailedCycle->Error, "DIVISION_BY_ZERO");
  EXPECT_EQ(reply.FailedCycle->Instruction, "DIV M($002)");
  EXPECT_EQ(reply.FailedCycle->Cell, "000:R");
  // The list stops at the zero divisor: no transfer writes AC, MQ or PC.
  EXPECT_EQ(TransferLines(*reply.FailedCycle),
            (std::vector<std::string>{"Fetch IR ← IBR(0:7): $0C", "Fetch MAR ← IBR(8:19): $002",
                                      "Execute MBR ← M(MAR): 00 00 00 00 00",
                                      "End MBR is zero: the step fails"}));
  EXPECT_FALSE(session.LastCycle());  // reloaded
}

}  // namespace
}  // namespace kestrin
