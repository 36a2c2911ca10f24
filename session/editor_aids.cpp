#include "session/editor_aids.h"

#include <algorithm>

namespace kestrin {

std::vector<TGutterLine> GutterLines(std::span<const std::string> lines) {
  std::vector<TGutterLine> gutter;
  gutter.reserve(lines.size());
  for (const TLinePlace& place : PlaceLines(lines))
    gutter.push_back({PlaceText(place), place.Kind == TPlaceKind::Left || place.Kind == TPlaceKind::Right});
  return gutter;
}

std::vector<std::size_t> BreakpointsAfterEdit(std::span<const std::size_t> breakpoints,
                                              const TTextEdit& edit) {
  const std::size_t from = edit.FromLine, to = std::max(edit.ToLine, edit.FromLine);
  std::vector<std::size_t> after;
  for (const std::size_t line : breakpoints) {
    if (line < from || (line == from && !edit.FromLineStart)) {
      after.push_back(line);  // before the edit, or its start kept
    } else if (line == from) {
      // The edit began at the line's start: the line stays where the rest
      // of it now stands, unless the edit went on past its end.
      if (to == from) after.push_back(line + edit.InsertedBreaks);
    } else if (line > to) {
      after.push_back(line - (to - from) + edit.InsertedBreaks);
    } else if (line == to && edit.ToLineStart && edit.FromLineStart && edit.InsertedEndsLine) {
      // Whole lines before it replaced: it still begins a line.
      after.push_back(from + edit.InsertedBreaks);
    }
    // else: its start went with the line break before it
  }
  std::sort(after.begin(), after.end());
  after.erase(std::unique(after.begin(), after.end()), after.end());
  return after;
}

bool CanHoldBreakpoint(std::span<const std::string> lines, std::size_t line) {
  return line >= 1 && line <= lines.size() && KindOfLine(lines[line - 1]) == TLineKind::Instruction;
}

std::optional<std::uint16_t> WordOfLine(std::span<const std::string> lines, std::size_t line) {
  if (line == 0 || line > lines.size()) return std::nullopt;
  const TLinePlace place = PlaceLines(lines)[line - 1];
  if (place.Kind == TPlaceKind::None || place.Word >= MemorySize) return std::nullopt;
  return static_cast<std::uint16_t>(place.Word);
}

std::bitset<2 * MemorySize> BreakpointHalves(const TLoadOrigins& origins,
                                             std::span<const std::size_t> breakpointLines) {
  std::bitset<2 * MemorySize> stops;
  for (std::size_t h = 0; h < stops.size(); ++h)
    for (const std::size_t line : breakpointLines)
      if (origins.Lines[h] != 0 && origins.Lines[h] == line) stops[h] = true;
  return stops;
}

}  // namespace kestrin
