// What a screen reader hears of the window's parts, as the session words it.
#include "session/accessible_names.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

// The top bit is the sign and the other 39 bits the magnitude, so 80 00 00 00 05 reads -5, a zero
// with the sign set stays -0, and 7F FF FF FF FF gives 2^39 - 1 = 549755813887. Text that is not
// five spaced byte pairs gets no value, and empty text drops the colon too.
TEST(AccessibleNames, ACellSaysWhatItIsWhatItShowsAndItsValue) {
  const struct {
    int Cell;
    const char* Shown;
    const char* Name;
  } cases[] = {
      {0x21A, "00 00 00 00 0C", "Word $21A: 00 00 00 00 0C, 12"},
      {0, "80 00 00 00 05", "Word $000: 80 00 00 00 05, -5"},
      {0, "80 00 00 00 00", "Word $000: 80 00 00 00 00, -0"},
      {MemoryWords - 1, "7F FF FF FF FF", "Word $3FF: 7F FF FF FF FF, 549755813887"},
      {ACCell, "00 00 00 00 05", "AC: 00 00 00 00 05, 5"},
      {MQCell, "01 0A 00 20 0B", "MQ: 01 0A 00 20 0B, 4462747659"},
      // Not a word's text: read as it stands, with no value.
      {ACCell, "00 00 00 00 0", "AC: 00 00 00 00 0"},
      {ACCell, "00-00 00 00 05", "AC: 00-00 00 00 05"},
      {5, "", "Word $005"},
  };
  // Cell 0 occurs twice, so a failure is labelled with the shown text, which differs in each row.
  for (const auto& c : cases) EXPECT_EQ(CellName(c.Cell, c.Shown), c.Name) << c.Shown;
}

TEST(AccessibleNames, TheLabelsTheButtonsAndTheEditorsLine) {
  EXPECT_EQ(CurrentCellName("01F:R"), "Current cell: 01F:R");
  TView view;
  EXPECT_EQ(LastStepName(view), "Last step: none");
  EXPECT_EQ(ChangesName(view), "");
  // A line break is spoken as a comma and a space, but after "M($002)," it adds only the space, so
  // no comma is doubled.
  view.LastStep = "ADD M($003) at 000:R\n\rAC 5 + 7 = 12";
  view.ChangesWhole = "changed: M($001), M($002),\n\rM($003)";
  EXPECT_EQ(LastStepName(view), "Last step: ADD M($003) at 000:R, AC 5 + 7 = 12");
  EXPECT_EQ(ChangesName(view), "changed: M($001), M($002), M($003)");
  EXPECT_EQ(KeyDescription("Shift+F10"), "Key: Shift+F10");
  EXPECT_EQ(KeyDescription(""), "No key");

  EXPECT_EQ(EditorLineName({7, "", false, false, false, "", ""}), "Line 7");
  EXPECT_EQ(EditorLineName({4, "001:L", true, true, false, "", ""}), "Line 4, cell 001:L, breakpoint, next instruction");
  EXPECT_EQ(EditorLineName({1200, "3FF:R", false, false, true, "Unknown instruction", ""}),
            "Line 1200, cell 3FF:R, faulty: Unknown instruction");
  // The faulty flag is false here: the last string alone brings the address warning.
  EXPECT_EQ(EditorLineName({2, "000:R", false, false, false, "", "reads M($00F), a word no line places"}),
            "Line 2, cell 000:R, address warning: reads M($00F), a word no line places");
}

}  // namespace
}  // namespace kestrin
