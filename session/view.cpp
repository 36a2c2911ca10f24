/*
 * Turns the machine's state into the texts a front-end draws, and works out which memory words it
 * must redraw. A picture formats the registers and the current cell at once, but copies the memory
 * and formats its words on request. The comparison of pictures works on words, not texts, against
 * a copy that each call brings up to date.
 */
#include "session/view.h"

#include <utility>

#include "machine/cell_text.h"
#include "machine/history_index.h"
#include "machine/readings.h"
#include "machine/word.h"

namespace kestrin {

static_assert(ACCell == PlaceAC && MQCell == PlaceMQ, "a cell's number is its place");

TMachinePicture::TMachinePicture(const TIAS& machine)
    : AC(ToHexText(machine.AC)),
      MQ(ToHexText(machine.MQ)),
      Cell(CellText(machine.PC, machine.RightHalf)),
      Memory(machine.Memory) {}

TMachinePicture PictureOf(const TIAS& machine) { return TMachinePicture(machine); }

std::string TMachinePicture::Word(std::size_t address) const { return ToHexText(Memory.at(address)); }

// Writes no terminating null; five bytes give ten digits and four spaces, the 14 characters of
// WordLength.
char* TMachinePicture::WriteWord(std::size_t address, char* at) const {
  const TWord& word = Memory.at(address);
  for (std::size_t i = 0; i < word.Bytes.size(); ++i) {
    if (i > 0) *at++ = ' ';
    *at++ = HexDigit(static_cast<std::uint8_t>(word.Bytes[i] >> 4));
    *at++ = HexDigit(static_cast<std::uint8_t>(word.Bytes[i] & 0xF));
  }
  return at;
}

char* WriteAddress(std::size_t address, char* at) {
  // High digit first: address 31 gives 0, 1, F at shifts 8, 4, 0.
  for (int shift = 8; shift >= 0; shift -= 4)
    *at++ = HexDigit(static_cast<std::uint8_t>((address >> shift) & 0xF));
  return at;
}

std::vector<TLineMark> MarksOf(std::span<const TFaultyLine> faults) {
  std::vector<TLineMark> marks;
  marks.reserve(faults.size());
  for (const TFaultyLine& fault : faults) marks.push_back({fault.Number, fault.Reason});
  return marks;
}

std::string TMachinePicture::MemoryText() const {
  std::string text;
  text.reserve(MemorySize * WordLength);
  for (const TWord& word : Memory) text += ToHexText(word);
  return text;
}

// The view must hold a machine. The generation is exchanged before any return, so that it stays
// paired with the words in Given.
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
  // Generation 0 means unknown, so two zeros prove nothing and the memories are compared whole.
  if (given != 0 && given == picture.Generation) return words;
  if (given != 0 && given == picture.ChangedFrom) {
    // A step, an undo: a word or none.
    for (const std::uint16_t a : ChangedWords(view.Changed))
      if ((*Given)[a] != picture.Memory[a]) words.push_back(a);
  } else {
    words = DifferingWords(*Given, picture.Memory);
  }
  // The words left out are already equal, so copying these makes Given match the picture.
  for (const std::uint16_t a : words) (*Given)[a] = picture.Memory[a];
  return words;
}

std::string WordText(const TWord& word, TWordForm form) {
  switch (form) {
    case TWordForm::Decimal: return DecimalText(word);
    case TWordForm::Instructions: return InstructionsText(word);
    case TWordForm::Hex: break;
  }
  return ToHexText(word);
}

std::string RowHeading(int row) { return ByteToHex(static_cast<std::uint8_t>(row)); }

}  // namespace kestrin
