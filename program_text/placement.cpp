/*
 * Lays a program text out over memory without touching a machine. PlaceLines walks the lines once,
 * in order, keeping a running count of instruction halves, and KindOfLine decides how far each
 * line moves it. The resulting places can then be turned into labels by PlaceText or searched by
 * FindOverflow, whose result DoesNotFitMessage puts into words.
 */
#include "program_text/placement.h"

#include "machine/cell_text.h"
#include "machine/word.h"

namespace kestrin {

TLineKind KindOfLine(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return TLineKind::Blank;
  switch (line[first]) {
    case ';':
      return TLineKind::Comment;
    case '$':
      return TLineKind::Data;
    default:
      return TLineKind::Instruction;
  }
}

std::vector<TLinePlace> PlaceLines(std::span<const std::string> lines) {
  std::vector<TLinePlace> places(lines.size());
  std::uint64_t h = 0;  // instruction halves from the start of memory
  for (std::size_t i = 0; i < lines.size(); ++i) {
    switch (KindOfLine(lines[i])) {
      case TLineKind::Blank:
      case TLineKind::Comment:
        break;
      case TLineKind::Data:
        places[i] = {TPlaceKind::Word, static_cast<std::uint32_t>((h + 1) / 2)};
        // An odd count means a left half was just filled, so its right half is skipped too. With h
        // = 3 the data goes to word (3 + 1) / 2 = 2 and h becomes 6, the left half of word 3.
        h += h % 2 + 2;
        break;
      case TLineKind::Instruction:
        places[i] = {h % 2 == 0 ? TPlaceKind::Left : TPlaceKind::Right,
                     static_cast<std::uint32_t>(h / 2)};
        h += 1;
        break;
    }
  }
  return places;
}

std::string PlaceText(const TLinePlace& place) {
  if (place.Kind == TPlaceKind::None || place.Word >= MemorySize) return {};
  if (place.Kind == TPlaceKind::Word) return HexText(place.Word, 3);
  return CellText(place.Word, place.Kind == TPlaceKind::Right);
}

TOverflow FindOverflow(std::span<const TLinePlace> places) {
  for (std::size_t i = 0; i < places.size(); ++i)
    if (places[i].Kind != TPlaceKind::None && places[i].Word >= MemorySize)
      return {i + 1, places[i].Word};
  return {};
}

std::string DoesNotFitMessage(const TOverflow& overflow) {
  return "The program does not fit in memory: line " + std::to_string(overflow.Line) +
         " needs word " + std::to_string(overflow.Word);
}

}  // namespace kestrin
