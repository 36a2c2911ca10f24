// The editor's aids, worked out from the text alone for every front-end:
// what the gutter shows beside each line, which lines may hold a
// breakpoint and where breakpoints stand after an edit, the word a line
// places, and the halves of memory that breakpoint lines placed at a load.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "program_text/placement.h"

namespace kestrin {

// What the editor's gutter shows beside one line: the cell Load will place
// it in ("000:L", "001", or nothing), and whether a breakpoint may stand on
// it (an instruction line).
struct TGutterLine {
  std::string Cell;
  bool Instruction = false;
};
std::vector<TGutterLine> GutterLines(std::span<const std::string> lines);

// One edit of the editor's text, told in its lines before the edit (from 1):
// the text from FromLine to ToLine was replaced by one holding
// InsertedBreaks line breaks.
struct TTextEdit {
  std::size_t FromLine = 1;
  bool FromLineStart = false;  // the edit began at the start of FromLine
  std::size_t ToLine = 1;
  bool ToLineStart = false;    // and ended at the start of ToLine
  std::size_t InsertedBreaks = 0;
  // Nothing of the inserted text stands after its last line break (or it
  // is empty), so that the text after the edit begins a line.
  bool InsertedEndsLine = true;
};

// Where breakpoints (lines from 1, in order) stand after an edit: each goes
// with its line, moving down and up as lines are inserted and deleted before
// it, and goes when its line is deleted or joined to the line before it.
// Whether its line can still hold it is the front-end's next question
// (CanHoldBreakpoint, or GutterLines): one that cannot goes for good.
std::vector<std::size_t> BreakpointsAfterEdit(std::span<const std::size_t> breakpoints,
                                              const TTextEdit& edit);

// Whether a breakpoint may stand on the line (from 1): an instruction line.
bool CanHoldBreakpoint(std::span<const std::string> lines, std::size_t line);
// The word that the line (from 1) places, or holds the half it places.
std::optional<std::uint16_t> WordOfLine(std::span<const std::string> lines, std::size_t line);
// The halves of memory that the breakpoint lines (from 1) placed, by the
// origins of the load.
std::bitset<2 * MemorySize> BreakpointHalves(const TLoadOrigins& origins,
                                             std::span<const std::size_t> breakpointLines);

}  // namespace kestrin
