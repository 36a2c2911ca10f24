// The addresses that follow their lines, as the session keeps their intent:
// set by Load, by a Check that finds the text correct, by a mend and by the
// text New or Open put in the editor; the mend in editing mode only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/session.h"

namespace kestrin {
namespace {

using Lines = std::vector<std::string>;

const Lines Loaded{"LOAD M($002)", "STOR M($00F)", "HALT", "$0000000007"};
const Lines Inserted{"LOAD M($002)", "STOR M($00F)", "HALT", "$0000000001", "$0000000007"};
const Lines Mended{"LOAD M($003)", "STOR M($00F)", "HALT", "$0000000001", "$0000000007"};

Lines Apply(Lines lines, const std::vector<TAddressEdit>& edits) {
  for (const TAddressEdit& e : edits) lines[e.Line - 1].replace(e.Column, e.Length, e.Text);
  return lines;
}

TEST(AddressAids, TheIntentIsTheLastLoadCorrectCheckOrMend) {
  TSession session;
  EXPECT_TRUE(session.AddressMarks(Inserted).empty()) << "no intent before the first load";
  session.Load(Loaded);
  const std::vector<TAddressMark> marks = session.AddressMarks(Inserted);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].Line, 1u);
  EXPECT_TRUE(marks[0].Mendable);
  EXPECT_EQ(marks[0].Text, "M($002) named line 5 ($0000000007), which now goes to $003");

  // A Check that finds a faulty line keeps the intent; one that finds none
  // takes the text as it stands.
  Lines faulty = Inserted;
  faulty.push_back("LOD M($001)");
  session.Check(faulty);
  EXPECT_EQ(session.AddressMarks(Inserted).size(), 1u);
  session.Check(Inserted);
  EXPECT_TRUE(session.AddressMarks(Inserted).empty());

  session.TextOpened(Loaded);
  EXPECT_EQ(Apply(Inserted, session.AddressMend(Inserted)), Mended);
  EXPECT_TRUE(session.AddressMarks(Mended).empty()) << "the mended text is the intent";
  // The mend undone in the editor: the marks are back, and so is the mend.
  EXPECT_EQ(session.AddressMarks(Inserted).size(), 1u);
  EXPECT_EQ(Apply(Inserted, session.AddressMend(Inserted)), Mended);
}

TEST(AddressAids, NoMendInExecutionModeNorWhereAnAddressCannotFollow) {
  TSession session;
  session.Load(Loaded);
  session.Step(Loaded);
  EXPECT_TRUE(session.AddressMend(Inserted).empty());
  EXPECT_EQ(session.AddressMarks(Inserted).size(), 1u);

  TSession other;
  const Lines scratch{"LOAD M($002)", "STOR M($003)", "HALT", "$0000000007"};
  other.Load(scratch);
  const Lines grown{"LOAD M($002)", "STOR M($003)", "HALT", "$0000000001", "$0000000007"};
  const std::vector<TAddressMark> marks = other.AddressMarks(grown);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_TRUE(marks[0].Mendable);
  EXPECT_FALSE(marks[1].Mendable);
  EXPECT_TRUE(other.AddressMend(grown).empty());
}

// Names from comments, in the readings of the instructions that name the
// word, the last step and the chain of a value, while the text is the one
// loaded.
TEST(WordNamesInReadings, AnInstructionNamesTheWordItsCommentNamed) {
  TSession session;
  const Lines text{"LOAD M($001)", "ADD M($001)", "; count", "$0000000007"};
  session.Load(text);
  EXPECT_NE(session.Reading(0).find("Instructions: LOAD M($001) (count) | ADD M($001) (count)"),
            std::string::npos)
      << session.Reading(0);
  session.Step(text);
  ASSERT_TRUE(session.LastStep());
  EXPECT_EQ(session.LastStep()->Instruction, "LOAD M($001) (count)");
  const TChainPage chain = session.Chain(PlaceAC, 0, 4);
  ASSERT_FALSE(chain.Links.empty());
  EXPECT_NE(chain.Links[0].Text.find("from M($001) (count) 7"), std::string::npos) << chain.Links[0].Text;
  session.TextEdited();
  EXPECT_EQ(session.Reading(0).find("(count)"), std::string::npos);
}

}  // namespace
}  // namespace kestrin
