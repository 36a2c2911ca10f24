#include "session/changes.h"

#include <bit>
#include <cstring>

#include "machine/cell_text.h"
#include "machine/errors.h"
#include "machine/instructions.h"

namespace kestrin {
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

void TChangeRecord::Note(const TIAS& machine, const TValues& before, bool run) {
  Note(machine, before.Registers, MemorySize, {});
  for (const std::uint16_t a : DifferingWords(machine.Memory, before.Memory)) Changes.Words[a] = true;
  NotedRun = run;
}

void TChangeRecord::Note(const TIAS& machine, const TRegisters& before, std::uint16_t word,
                         const TWord& was) {
  Changes.AC = machine.AC != before.AC;
  Changes.MQ = machine.MQ != before.MQ;
  Changes.Words.reset();
  if (word < MemorySize && machine.Memory[word] != was) Changes.Words[word] = true;
  Noted = true;
  NotedRun = false;
  StepsBefore = before.Steps;
  StepsAfter = machine.History.Count;
  ChangedFrom_ = before.Generation;
}

void TChangeRecord::Forget() {
  Changes = {};
  Noted = false;
  NotedRun = false;
  StepsBefore = StepsAfter = 0;
  ChangedFrom_ = 0;
}

std::string TChangeRecord::Line(bool executing, TChangesForm form) const {
  if (!Noted || !executing) return {};
  std::string line;
  if (StepsAfter < StepsBefore) {
    // What went back: the step or the steps undone, and the values they
    // had written, restored; a step that wrote nothing restored nothing.
    line = StepsAfter + 1 == StepsBefore ? "undone: step " + std::to_string(StepsBefore)
                                         : "undone: steps " + std::to_string(StepsAfter + 1) + " to " +
                                               std::to_string(StepsBefore);
    if (Changes == TChanges{}) return line;
    return (line += ", ") += ChangesText(Changes, form);
  }
  if (const std::uint32_t steps = StepsAfter - StepsBefore; NotedRun && steps != 0)
    (line += std::to_string(steps)) += steps == 1 ? " step; " : " steps; ";
  return (line += "changed: ") += ChangesText(Changes, form);
}

}  // namespace kestrin
