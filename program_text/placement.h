// Where Load puts each line of a program text, worked out from the text alone
// so that the editor can show it as the text is typed, and the record of a
// load: which line placed each half of memory.
//
// From word 0, instructions take one half each, left half first; a data line
// takes a whole word of its own, the next whole word after a left half (whose
// right half then stays empty). Comments, empty lines and lines of blanks
// take no room. A faulty line takes the room of its kind: a line beginning
// with "$" a word, any other an instruction half.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ias.h"

namespace kestrin {

enum class TLineKind : std::uint8_t { Blank, Comment, Data, Instruction };

// The kind of a line as typed: by its first character that is not a blank.
TLineKind KindOfLine(std::string_view line);

enum class TPlaceKind : std::uint8_t { None, Left, Right, Word };

struct TLinePlace {
  TPlaceKind Kind = TPlaceKind::None;
  // The word the line goes to; MemorySize or more when the text does not fit
  // in memory there.
  std::uint32_t Word = 0;
  friend bool operator==(const TLinePlace&, const TLinePlace&) = default;
};

// For each line, where Load puts it.
std::vector<TLinePlace> PlaceLines(std::span<const std::string> lines);

// "000:L" and "000:R" for an instruction, "001" for a data word, and nothing
// for a line that takes no room or lies beyond memory.
std::string PlaceText(const TLinePlace& place);

// The first line (from 1) whose word lies beyond memory, and that word; Line
// is 0 when the whole text fits.
struct TOverflow {
  std::size_t Line = 0;
  std::uint32_t Word = 0;
};
TOverflow FindOverflow(std::span<const TLinePlace> places);

// "The program does not fit in memory: line N needs word W"
std::string DoesNotFitMessage(const TOverflow& overflow);

// The line (from 1) that placed each half of memory at the last load, 0 for
// none; a data word's line holds both of its halves.
struct TLoadOrigins {
  std::array<std::uint32_t, 2 * MemorySize> Lines{};

  std::uint32_t LineOf(std::uint16_t word, bool rightHalf) const {
    return word < MemorySize ? Lines[2u * word + (rightHalf ? 1u : 0u)] : 0;
  }
};

}  // namespace kestrin
