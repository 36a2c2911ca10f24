#include "session/view.h"

#include <bit>
#include <cstring>
#include <utility>

#include "machine/cell_text.h"
#include "machine/errors.h"
#include "machine/instructions.h"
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

namespace {

// Whether bytes bytes (a multiple of 32) at a and b are the same, read 8 at
// a time, 32 a round: faster than memcmp where that goes byte by byte and
// loops are not unrolled (WebAssembly built for size).
bool SameBytes(const void* a, const void* b, std::size_t bytes) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  const auto differ = [](const unsigned char* p, const unsigned char* q) {
    std::uint64_t u, v;
    std::memcpy(&u, p, 8);
    std::memcpy(&v, q, 8);
    return u ^ v;
  };
  std::uint64_t differing = 0;
  for (std::size_t i = 0; i < bytes; i += 32)
    differing |= differ(x + i, y + i) | differ(x + i + 8, y + i + 8) | differ(x + i + 16, y + i + 16) |
                 differ(x + i + 24, y + i + 24);
  return differing == 0;
}

}  // namespace

std::vector<std::uint16_t> DifferingWords(const TMemory& a, const TMemory& b) {
  constexpr std::size_t Block = 32;
  static_assert(sizeof(TMemory) == MemorySize * sizeof(TWord) && MemorySize % Block == 0 &&
                Block * sizeof(TWord) % 32 == 0);
  std::vector<std::uint16_t> words;
  for (std::size_t start = 0; start < MemorySize; start += Block) {
    if (SameBytes(&a[start], &b[start], Block * sizeof(TWord))) continue;
    for (std::size_t w = start; w < start + Block; ++w)
      if (a[w] != b[w]) words.push_back(static_cast<std::uint16_t>(w));
  }
  return words;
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

std::vector<std::uint16_t> ChangedWords(const TChanges& changes, std::size_t limit) {
  std::vector<std::uint16_t> words;
  if (changes.Words.none()) return words;
  // 64 bits at a time, then the set ones among them.
  const std::bitset<MemorySize> low(~std::uint64_t{0});
  for (std::size_t start = 0; start < MemorySize && words.size() < limit; start += 64)
    for (std::uint64_t bits = ((changes.Words >> start) & low).to_ullong(); bits != 0 && words.size() < limit;
         bits &= bits - 1)
      words.push_back(static_cast<std::uint16_t>(start + static_cast<std::size_t>(std::countr_zero(bits))));
  return words;
}

std::string RowHeading(int row) { return ByteToHex(static_cast<std::uint8_t>(row)); }

std::string ChangesText(const TChanges& changes, TChangesForm form) {
  const std::size_t words = changes.Words.count();
  std::vector<std::string> names;
  if (form == TChangesForm::Counted) {
    if (words != 0) names.push_back(std::to_string(words) + (words == 1 ? " word" : " words"));
  } else {
    // The words by name up to this many; past them, how many more.
    const std::size_t named = form == TChangesForm::Whole ? ChangesWholeWords : 3;
    for (const std::uint16_t a : ChangedWords(changes, named)) names.push_back("M(" + AddressText(a) + ")");
    if (const std::size_t more = words - names.size(); more != 0)
      names.push_back(std::to_string(more) + (more == 1 ? " more word" : " more words"));
  }
  if (changes.AC) names.emplace_back("AC");
  if (changes.MQ) names.emplace_back("MQ");
  if (names.empty()) return "nothing";
  // Eight names a line in the whole list.
  constexpr std::size_t NamesALine = 8;
  std::string text = names[0];
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (form == TChangesForm::Counted && i + 1 == names.size()) text += " and ";
    else if (form == TChangesForm::Whole && i % NamesALine == 0) (text += ',') += LineBreak;
    else text += ", ";
    text += names[i];
  }
  return text;
}

}  // namespace kestrin
