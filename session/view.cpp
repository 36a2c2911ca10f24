#include "session/view.h"

#include "machine/cell_text.h"
#include "machine/instructions.h"
#include "machine/word.h"

namespace kestrin {

TMachinePicture PictureOf(const TIAS& machine) {
  TMachinePicture picture;
  picture.AC = ToHexText(machine.AC);
  picture.MQ = ToHexText(machine.MQ);
  picture.Memory = machine.Memory;
  picture.Cell = CellText(machine.PC, machine.RightHalf);
  return picture;
}

std::string TMachinePicture::Word(std::size_t address) const { return ToHexText(Memory.at(address)); }

std::string TMachinePicture::MemoryText() const {
  std::string text;
  text.reserve(MemorySize * WordLength);
  for (const TWord& word : Memory) text += ToHexText(word);
  return text;
}

std::vector<std::uint16_t> TShownMemory::Differing(const TMachinePicture& picture) {
  std::vector<std::uint16_t> words;
  for (std::size_t a = 0; a < MemorySize; ++a)
    if (!Given || (*Given)[a] != picture.Memory[a]) words.push_back(static_cast<std::uint16_t>(a));
  Given = picture.Memory;
  return words;
}

std::string RowHeading(int row) { return ByteToHex(static_cast<std::uint8_t>(row)); }

std::string ChangesText(const TChanges& changes) {
  // The words by name up to this many; past them, how many more.
  constexpr std::size_t NamedWords = 3;
  std::vector<std::string> names;
  const std::size_t words = changes.Words.count();
  for (std::size_t a = 0; a < MemorySize && names.size() < NamedWords; ++a)
    if (changes.Words[a]) names.push_back("M(" + AddressText(static_cast<std::uint16_t>(a)) + ")");
  if (const std::size_t more = words - names.size(); more != 0)
    names.push_back(std::to_string(more) + (more == 1 ? " more word" : " more words"));
  if (changes.AC) names.emplace_back("AC");
  if (changes.MQ) names.emplace_back("MQ");
  if (names.empty()) return "nothing";
  std::string text = names[0];
  for (std::size_t i = 1; i < names.size(); ++i) (text += ", ") += names[i];
  return text;
}

}  // namespace kestrin
