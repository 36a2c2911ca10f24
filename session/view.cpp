#include "session/view.h"

#include <utility>

#include "machine/cell_text.h"
#include "machine/word.h"

namespace kestrin {

TMachinePicture::TMachinePicture(const TIAS& machine)
    : AC(ToHexText(machine.AC)),
      MQ(ToHexText(machine.MQ)),
      Cell(CellText(machine.PC, machine.RightHalf)),
      Memory(machine.Memory) {}

TMachinePicture PictureOf(const TIAS& machine) { return TMachinePicture(machine); }

std::string TMachinePicture::Word(std::size_t address) const { return ToHexText(Memory.at(address)); }

std::string TMachinePicture::MemoryText() const {
  std::string text;
  text.reserve(MemorySize * WordLength);
  for (const TWord& word : Memory) text += ToHexText(word);
  return text;
}

std::vector<std::uint16_t> TShownMemory::Differing(const TView& view) {
  const TMachinePicture& picture = *view.Machine;
  const std::uint64_t given = std::exchange(GivenGeneration, picture.Generation);
  std::vector<std::uint16_t> words;
  if (!Given) {
    words.resize(MemorySize);
    for (std::size_t a = 0; a < MemorySize; ++a) words[a] = static_cast<std::uint16_t>(a);
    Given = picture.Memory;
    return words;
  }
  if (given != 0 && given == picture.Generation) return words;
  if (given != 0 && given == picture.ChangedFrom) {
    // A step, an undo: a word or none.
    for (const std::uint16_t a : ChangedWords(view.Changed))
      if ((*Given)[a] != picture.Memory[a]) words.push_back(a);
  } else {
    words = DifferingWords(*Given, picture.Memory);
  }
  for (const std::uint16_t a : words) (*Given)[a] = picture.Memory[a];
  return words;
}

std::string RowHeading(int row) { return ByteToHex(static_cast<std::uint8_t>(row)); }

}  // namespace kestrin
