// The editor's aids, from the text alone: the gutter, the lines that may
// hold a breakpoint and where breakpoints go as the text is edited, the
// word a line places.
#include "session/editor_aids.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrin {
namespace {

using Lines = std::vector<std::string>;

TEST(EditorAids, BreakpointsStandOnInstructionLinesOnly) {
  const Lines text{"; comment", "HALT", "$00 00 00 00 01", "  ", "lod"};
  const bool expected[] = {false, false, true, false, false, true, false};
  for (std::size_t line = 0; line <= 6; ++line)
    EXPECT_EQ(CanHoldBreakpoint(text, line), expected[line]) << line;
}

// Breakpoints on lines 2, 4 and 6 of a text, and where each edit leaves them.
TEST(EditorAids, BreakpointsGoWithTheirLines) {
  const std::vector<std::size_t> marks{2, 4, 6};
  const struct {
    const char* What;
    TTextEdit Edit;
    std::vector<std::size_t> After;
  } cases[] = {
      {"a line typed above", {1, true, 1, true, 1, true}, {3, 5, 7}},
      {"Enter at the start of line 4", {4, true, 4, true, 1, true}, {2, 5, 7}},
      {"Enter in the middle of line 4", {4, false, 4, false, 1, true}, {2, 4, 7}},
      {"text typed at the start of line 4", {4, true, 4, true, 0, false}, {2, 4, 6}},
      {"line 4 retyped, its line break kept", {4, true, 4, false, 0, false}, {2, 4, 6}},
      {"line 4 deleted with its line break", {4, true, 5, true, 0, true}, {2, 5}},
      {"line 4 deleted with the break before it", {3, false, 4, false, 0, true}, {2, 5}},
      {"line 4 joined to line 3 (Backspace)", {3, false, 4, true, 0, true}, {2, 5}},
      {"line 3 joined to line 2 (Delete at its end)", {2, false, 3, true, 0, true}, {2, 3, 5}},
      {"lines 3 and 4 deleted", {3, true, 5, true, 0, true}, {2, 4}},
      {"lines 1 to 3 replaced by one", {1, true, 4, true, 1, true}, {2, 4}},
      {"lines 1 to 3 replaced by a text that runs into line 4", {1, true, 4, true, 0, false}, {3}},
      {"from the middle of line 2 to that of 6", {2, false, 6, false, 0, true}, {2}},
      {"two lines pasted after line 6", {7, true, 7, true, 2, true}, {2, 4, 6}},
  };
  for (const auto& c : cases) EXPECT_EQ(BreakpointsAfterEdit(marks, c.Edit), c.After) << c.What;
}

// The gutter as both front-ends show it: the cell of each line, and which
// lines may hold a breakpoint.
TEST(GutterLines, GiveEachLinesCellAndWhetherItIsAnInstruction) {
  const std::vector<std::string> text{"; sum", "LOAD M($002)", "$00 00 00 00 05", "lod", ""};
  const std::vector<TGutterLine> gutter = GutterLines(text);
  ASSERT_EQ(gutter.size(), text.size());
  const std::pair<const char*, bool> expected[] = {
      {"", false}, {"000:L", true}, {"001", false}, {"002:L", true}, {"", false}};
  for (std::size_t i = 0; i < text.size(); ++i) {
    EXPECT_EQ(gutter[i].Cell, expected[i].first) << i;
    EXPECT_EQ(gutter[i].Instruction, expected[i].second) << i;
  }
}

// 000 LOAD M($002) | ADD M($003), 001 STOR M($004) | HALT, then 5 and 7.
const Lines SumWithComment{"; the sum", "LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT",
                           "$00 00 00 00 05", "$00 00 00 00 07"};

TEST(WordOfLine, IsTheWordTheLinePlaces) {
  const std::pair<std::size_t, std::optional<std::uint16_t>> cases[] = {
      {1, std::nullopt}, {2, 0}, {3, 0}, {4, 1}, {6, 2}, {7, 3}, {0, std::nullopt}, {8, std::nullopt}};
  for (const auto& [line, word] : cases) EXPECT_EQ(WordOfLine(SumWithComment, line), word) << line;
}

}  // namespace
}  // namespace kestrin
