// What a screen reader says of the window's parts, made once here from what
// the picture shows: the grids' cells (their names; their descriptions are
// their tooltips' readings, TSession::Reading), the current-cell label, the
// Last step box, the tool bar's buttons and the editor's line. A front-end
// gives these to its accessibility interface and draws none of them.
//
//   a cell:          "Word $21A: 00 00 00 00 0C, 12", "AC: 00 00 00 00 05, 5"
//   the label:       "Current cell: 000:L"
//   Last step:       "Last step: ADD M($003) at 000:R, AC 5 + 7 = 12"
//   a button:        "Key: F10"
//   the editor line: "Line 3, cell 000:R, breakpoint, next instruction"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "session/view.h"

namespace kestrin {

// The cell numbered as the grids number them (MemoryWords, ACCell, MQCell),
// with the word text it shows ("00 00 00 00 0C"): its name, the text and
// its signed decimal value. A text that is no word text reads as it stands;
// an empty one leaves the name alone ("Word $21A").
std::string CellName(int cell, std::string_view shown);

// The current-cell label's name, from the picture's cell ("000:L").
std::string CurrentCellName(std::string_view cell);

// The Last step box's two lines as names: the step explained ("Last step:
// none" in editing mode), and what the last command changed, every word
// named (empty when nothing is to be told).
std::string LastStepName(const TView& view);
std::string ChangesName(const TView& view);

// A tool bar button's description: its key ("Key: F10"), or "No key".
std::string KeyDescription(std::string_view key);

// What the editor's gutter tells of a line, and what a screen reader says
// when the cursor comes to it: "Line 4, cell 001:L, breakpoint, next
// instruction, faulty: <reason>", each part only where it holds.
struct TEditorLine {
  std::size_t Number = 0;  // from 1
  std::string_view Cell;   // as the gutter shows it, or empty
  bool Breakpoint = false;
  bool Next = false;  // the next instruction's line
  bool Faulty = false;
  std::string_view Reason;  // a faulty line's
  std::string_view Warning;  // its address warnings, or empty
};
std::string EditorLineName(const TEditorLine& line);

}  // namespace kestrin
