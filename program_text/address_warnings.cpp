#include "program_text/address_warnings.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>

#include "machine/cell_text.h"
#include "machine/history_index.h"
#include "machine/instructions.h"
#include "program_text/checker.h"
#include "program_text/expectations.h"
#include "program_text/language.h"
#include "program_text/loader.h"
#include "program_text/placement.h"

namespace kestrin {
namespace {

constexpr std::size_t Halves = 2 * MemorySize;

enum class THalfKind : std::uint8_t { Empty, Instruction, Data, Faulty };

// Memory as Load leaves it, with the line and kind of each half.
struct TImage {
  std::array<TWord, MemorySize> Words{};
  std::array<std::uint32_t, Halves> Line{};
  std::array<THalfKind, Halves> Kind{};
  std::bitset<MemorySize> Placed, Given;
  // No line is faulty: what no instruction does, none does.
  bool Complete = true;

  void Decode(std::size_t half, std::uint8_t& opcode, std::uint16_t& address) const {
    DecodeHalf(Words[half / 2], half % 2 == 1, opcode, address);
  }
  bool HoldsInstructions(std::uint16_t word) const {
    return Kind[2u * word] == THalfKind::Instruction || Kind[2u * word + 1] == THalfKind::Instruction;
  }
};

// "; given M($00F) = 5" names M($00F); every "M($XYZ)" of the line counts.
void NoteGiven(std::string_view line, std::bitset<MemorySize>& given) {
  const std::string s = NormalizeLine(line);
  if (!s.starts_with(";GIVEN")) return;
  for (std::size_t at = s.find("M($"); at != std::string::npos; at = s.find("M($", at + 1)) {
    if (at + 7 > s.size() || s[at + 6] != ')') continue;
    std::uint32_t word = 0;
    bool hex = true;
    for (std::size_t i = at + 3; i < at + 6; ++i) {
      hex = hex && IsHexDigit(s[i]);
      word = word * 16 + static_cast<std::uint32_t>(s[i] <= '9' ? s[i] - '0' : s[i] - 'A' + 10);
    }
    if (hex && word < MemorySize) given.set(word);
  }
}

bool BuildImage(std::span<const std::string> lines, TImage& image) {
  const std::vector<TLinePlace> places = PlaceLines(lines);
  if (FindOverflow(places).Line != 0) return false;
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TLinePlace place = places[i];
    if (place.Kind == TPlaceKind::None) {
      NoteGiven(lines[i], image.Given);
      continue;
    }
    const auto line = static_cast<std::uint32_t>(i + 1);
    const bool correct = CheckLine(lines[i]) == NoError;
    image.Placed.set(place.Word);
    const std::size_t first = 2u * place.Word + (place.Kind == TPlaceKind::Right ? 1u : 0u);
    const std::size_t count = place.Kind == TPlaceKind::Word ? 2 : 1;
    const THalfKind kind = !correct ? THalfKind::Faulty
                           : place.Kind == TPlaceKind::Word ? THalfKind::Data
                                                            : THalfKind::Instruction;
    for (std::size_t h = first; h < first + count; ++h) {
      image.Line[h] = line;
      image.Kind[h] = kind;
    }
    if (!correct) {
      image.Complete = false;
      continue;
    }
    NormalizeInto(s, lines[i]);
    if (place.Kind == TPlaceKind::Word) Assign(image.Words[place.Word], FromHexText(s));
    else EncodeInstruction(image.Words[place.Word], s, place.Kind == TPlaceKind::Right);
  }
  return true;
}

std::string WordText(std::uint32_t word) { return AddressText(static_cast<std::uint16_t>(word)); }

std::string LineWord(std::uint32_t line) { return "line " + std::to_string(line); }

// The parts one after the other: one loop, where each "+" of strings would
// be code of its own.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

class TFinder {
 public:
  TFinder(std::span<const std::string> lines, const TImage& image) : Lines(lines), Image(image) {}

  std::vector<TAddressWarning> Find() {
    NoteNames();
    Flow();
    Addresses();
    UnnamedData();
    ExpectedChanges();
    // In the order of their lines, each line's in the order of the rules: a
    // count of each line's warnings gives each warning its place.
    std::vector<std::size_t> first(Lines.size() + 2, 0);
    for (const TAddressWarning& w : Warnings) ++first[w.Line + 1];
    for (std::size_t line = 1; line < first.size(); ++line) first[line] += first[line - 1];
    std::vector<TAddressWarning> sorted(Warnings.size());
    for (TAddressWarning& w : Warnings) sorted[first[w.Line]++] = std::move(w);
    return sorted;
  }

 private:
  std::span<const std::string> Lines;
  const TImage& Image;
  std::vector<TAddressWarning> Warnings;
  // AsData: words that an instruction loads, or that one computes with and
  // one stores back into: the address-modification idiom treats a word of
  // instructions so.
  std::bitset<MemorySize> Named, Written, AsData;
  std::bitset<Halves> Rewritten, Reached;
  bool ModifiesAddresses = false;
  // An address store, or a STOR M(X) into a word of instructions.
  bool WritesCode = false;
  // How many instructions name each word.
  std::array<std::uint16_t, MemorySize> Namings{};

  void Warn(std::uint32_t line, std::initializer_list<std::string_view> parts) {
    Warnings.push_back({line, Joined(parts)});
  }

  bool IsInstruction(std::size_t half) const { return Image.Kind[half] == THalfKind::Instruction; }

  // What the instructions of the text name, write and load, and which of
  // their halves the program rewrites.
  void NoteNames() {
    std::bitset<MemorySize> counted, stored;
    for (std::size_t h = 0; h < Halves; ++h) {
      if (!IsInstruction(h)) continue;
      std::uint8_t opcode;
      std::uint16_t address;
      Image.Decode(h, opcode, address);
      const TInstruction* entry = FindByOpcode(opcode);
      if (entry == nullptr || entry->Role == TAddressRole::None || address >= MemorySize) continue;
      Named.set(address);
      ++Namings[address];
      const TEffects effects = EffectsOf(entry->Op);
      if (effects.WritesWord) Written.set(address);
      if (effects.ReadsWord && !effects.WritesWord) (effects.ReadsAC || effects.ReadsMQ ? counted : AsData).set(address);
      if (entry->Op == Opcode::Store) stored.set(address);
      if (entry->Op == Opcode::StoreLeftAddress || entry->Op == Opcode::StoreRightAddress) {
        Rewritten.set(2u * address + (entry->Op == Opcode::StoreRightAddress ? 1u : 0u));
        ModifiesAddresses = WritesCode = true;
      }
      if (entry->Op == Opcode::Store && Image.HoldsInstructions(address)) WritesCode = true;
    }
    AsData |= counted & stored;
    // STOR M(X) into a word of instructions that is treated as data: the
    // address-modification idiom rewrites both of its halves.
    for (std::size_t h = 0; h < Halves; ++h) {
      if (!IsInstruction(h)) continue;
      std::uint8_t opcode;
      std::uint16_t address;
      Image.Decode(h, opcode, address);
      if (opcode != Code(Opcode::Store) || address >= MemorySize) continue;
      if (Image.HoldsInstructions(address) && AsData[address]) {
        Rewritten.set(2u * address);
        Rewritten.set(2u * address + 1);
        ModifiesAddresses = true;
      }
    }
  }

  // What running half h does next: it fails (an opcode that is no
  // instruction, an address past memory that is no jump's), or goes on to
  // none (a HALT, a jump past memory, a rewritten jump), one or two halves,
  // each told whether a jump leads there.
  struct TNext {
    bool Fails = false;
    std::size_t Count = 0;
    std::array<std::size_t, 2> Half{};
    std::array<bool, 2> Jump{};
  };
  TNext NextOf(std::size_t h) const {
    TNext next;
    std::uint8_t opcode;
    std::uint16_t address;
    Image.Decode(h, opcode, address);
    const TInstruction* entry = FindByOpcode(opcode);
    const auto add = [&next](std::size_t half, bool jump) {
      next.Half[next.Count] = half;
      next.Jump[next.Count++] = jump;
    };
    const bool jump = entry != nullptr && entry->Role == TAddressRole::JumpTarget;
    if ((opcode != 0 && entry == nullptr) || (!jump && address >= MemorySize)) {
      next.Fails = true;
    } else if (!jump) {
      if (entry == nullptr || entry->Op != Opcode::Halt) add(h + 1, false);
    } else {
      if (entry->Op == Opcode::JumpPlusLeft || entry->Op == Opcode::JumpPlusRight) add(h + 1, false);
      if (!Rewritten[h] && address < MemorySize)
        add(2u * address + (entry->Op == Opcode::JumpRight || entry->Op == Opcode::JumpPlusRight), true);
    }
    return next;
  }

  // Whether the halves from half on, run as instructions, come without
  // error to an instruction line, a HALT or a jump past memory (or, when
  // pastMemoryEnds, to the end of memory), whichever way a conditional
  // jump goes.
  bool RunsOn(std::size_t half, bool pastMemoryEnds) const {
    std::bitset<Halves> seen;
    std::vector<std::size_t> todo{half};
    while (!todo.empty()) {
      const std::size_t h = todo.back();
      todo.pop_back();
      if (h >= Halves) {
        if (!pastMemoryEnds) return false;
        continue;
      }
      if (seen[h] || IsInstruction(h) || Image.Kind[h] == THalfKind::Faulty) continue;
      seen.set(h);
      const TNext next = NextOf(h);
      if (next.Fails) return false;
      for (std::size_t i = 0; i < next.Count; ++i) todo.push_back(next.Half[i]);
    }
    return true;
  }

  static constexpr char NotCode[] = ", which does not run as instructions on to an instruction line";

  std::string DataHalf(std::size_t half) const {
    return Joined({"the data word ", WordText(static_cast<std::uint32_t>(half / 2)), " (",
                   LineWord(Image.Line[half]), ")"});
  }

  // The halves the run reaches from the left half of word 0, and each way
  // from an instruction line into a data word that does not run on.
  void Flow() {
    if (Image.Kind[0] == THalfKind::Data && !RunsOn(0, true))
      Warn(Image.Line[0],
           {"the program starts in this data word, which does not run as instructions without error"});
    // Each half with the instruction line the run came from (0 from data)
    // and whether that line jumped there.
    struct TStep {
      std::size_t Half;
      std::uint32_t From;
      bool Jumped;
    };
    std::vector<TStep> todo{{0, 0, false}};
    std::bitset<Halves> warned;
    while (!todo.empty()) {
      const TStep step = todo.back();
      todo.pop_back();
      const std::size_t h = step.Half;
      if (h >= Halves) continue;
      if (Image.Kind[h] == THalfKind::Data && step.From != 0 && !warned[h] && !RunsOn(h, false)) {
        warned.set(h);
        Warn(step.From, {step.Jumped ? "jumps to " : "the run goes on from here into ", DataHalf(h), NotCode});
      }
      if (Reached[h] || Image.Kind[h] == THalfKind::Faulty) continue;
      Reached.set(h);
      const std::uint32_t source = IsInstruction(h) ? Image.Line[h]
                                   : Image.Kind[h] == THalfKind::Data ? 0 : step.From;
      const TNext next = NextOf(h);
      if (next.Fails) continue;
      for (std::size_t i = 0; i < next.Count; ++i) todo.push_back({next.Half[i], source, next.Jump[i]});
    }
  }

  // The rules on each instruction's own address.
  void Addresses() {
    for (std::size_t h = 0; h < Halves; ++h) {
      if (!IsInstruction(h) || Rewritten[h]) continue;
      std::uint8_t opcode;
      std::uint16_t address;
      Image.Decode(h, opcode, address);
      const TInstruction* entry = FindByOpcode(opcode);
      if (entry == nullptr || entry->Role == TAddressRole::None || entry->Role == TAddressRole::JumpTarget)
        continue;
      const std::uint32_t line = Image.Line[h];
      const std::string word = Joined({"M(", AddressText(address), ")"});
      if (address >= MemorySize) {
        Warn(line, {"names ", word, ", past the last word ", WordText(MemorySize - 1),
                    ": running it stops with ACCESS_VIOLATION"});
        continue;
      }
      const TEffects effects = EffectsOf(entry->Op);
      if (Image.Complete && effects.ReadsWord && !effects.WritesWord && !Image.Placed[address] && !Written[address] &&
          !Image.Given[address]) {
        Warn(line, {"reads ", word,
                    ", a word no line places, no instruction writes and no \"; given\" line names: "
                    "it holds 0 after a Load"});
      }
      if (entry->Op == Opcode::StoreLeftAddress || entry->Op == Opcode::StoreRightAddress) {
        const bool right = entry->Op == Opcode::StoreRightAddress;
        const std::size_t target = 2u * address + (right ? 1u : 0u);
        if (!IsInstruction(target)) {
          const bool data = Image.Kind[target] == THalfKind::Data;
          if (Image.Kind[target] != THalfKind::Faulty)
            Warn(line, {"writes the address of the ", right ? "right" : "left", " instruction of word ",
                        WordText(address), ", which holds no instruction", data ? ": " : "",
                        data ? LineWord(Image.Line[target]) : "", data ? " places a data word there" : ""});
        }
        continue;
      }
      const bool arithmetic = effects.ReadsWord && (effects.ReadsAC || effects.ReadsMQ);
      const bool store = effects.WritesWord;
      if (Image.Complete && !arithmetic && !store && !WritesCode && Namings[address] == 1 &&
          Image.HoldsInstructions(address)) {
        Warn(line, {"loads as a number the instructions of word ", WordText(address), " (",
                    InstructionLines(address), "), which no other instruction names, in a program that changes "
                    "no instruction"});
      }
      if (Image.Complete && (arithmetic || store) && Image.HoldsInstructions(address) && !AsData[address]) {
        Warn(line, {store ? "overwrites the instructions of word " : "takes as a number the instructions of word ",
                    WordText(address), " (", InstructionLines(address),
                    "), and no instruction loads that word as data, nor computes with it and stores it back"});
      }
    }
  }

  std::string InstructionLines(std::uint16_t word) const {
    const std::uint32_t left = Image.Kind[2u * word] == THalfKind::Instruction ? Image.Line[2u * word] : 0;
    const std::uint32_t right =
        Image.Kind[2u * word + 1] == THalfKind::Instruction ? Image.Line[2u * word + 1] : 0;
    if (left != 0 && right != 0) return Joined({"lines ", std::to_string(left), " and ", std::to_string(right)});
    return LineWord(left != 0 ? left : right);
  }

  // A data word that nothing names, runs or may reach by a rewritten
  // address. Address modification may reach any data word in a block of
  // data lines that a rewritten instruction names or that either half of a
  // data word points into.
  void UnnamedData() {
    if (!Image.Complete) return;
    std::bitset<MemorySize> reachable;
    if (ModifiesAddresses) {
      auto markBlock = [&](std::uint32_t word) {
        if (word >= MemorySize || Image.Kind[2u * word] != THalfKind::Data) return;
        for (std::uint32_t w = word; w < MemorySize && Image.Kind[2u * w] == THalfKind::Data; ++w)
          reachable.set(w);
        for (std::uint32_t w = word; w-- > 0 && Image.Kind[2u * w] == THalfKind::Data;) reachable.set(w);
      };
      for (std::size_t h = 0; h < Halves; ++h) {
        std::uint8_t opcode;
        std::uint16_t address;
        Image.Decode(h, opcode, address);
        if (IsInstruction(h) && Rewritten[h]) markBlock(address);
        // Either half: a pointer's low 12 bits, or a template instruction's
        // address.
        if (Image.Kind[h] == THalfKind::Data) markBlock(address);
      }
    }
    // Machine code typed as data names words as its instructions do.
    for (std::size_t h = 0; h < Halves; ++h) {
      if (Image.Kind[h] != THalfKind::Data || !Reached[h]) continue;
      std::uint8_t opcode;
      std::uint16_t address;
      Image.Decode(h, opcode, address);
      const TInstruction* entry = FindByOpcode(opcode);
      if (entry != nullptr && entry->Role != TAddressRole::None && address < MemorySize) Named.set(address);
    }
    for (std::uint32_t w = 0; w < MemorySize; ++w) {
      if (Image.Kind[2u * w] != THalfKind::Data) continue;
      if (Named[w] || reachable[w] || Reached[2u * w] || Reached[2u * w + 1] || Image.Given[w]) continue;
      // A word of zeros holds nothing to miss: it pads the text up to the
      // words that follow it (an exercise's input words among them).
      if (ToInt64(Image.Words[w]) == 0) continue;
      Warn(Image.Line[2u * w], {"no instruction names the data word ", WordText(w),
                                ", no run reaches it and no address modification can reach it"});
    }
  }

  // An "; expect" line that wants a word to end other than as loaded, when
  // nothing can write it: no instruction, no machine code run from data,
  // no rewritten address.
  void ExpectedChanges() {
    if (ModifiesAddresses || !Image.Complete) return;
    std::bitset<MemorySize> written = Written;
    for (std::size_t h = 0; h < Halves; ++h) {
      if (!Reached[h] || IsInstruction(h)) continue;
      std::uint8_t opcode;
      std::uint16_t address;
      Image.Decode(h, opcode, address);
      if (const TInstruction* entry = FindByOpcode(opcode);
          entry != nullptr && EffectsOf(entry->Op).WritesWord && address < MemorySize)
        written.set(address);
    }
    for (const TExpectationLine& line : ExpectationLines(Lines)) {
      if (!line.Expectation || line.Expectation->Kind != TExpectationKind::Word ||
          line.Expectation->Target != TTarget::Memory)
        continue;
      const TExpectation& e = *line.Expectation;
      if (e.Address >= MemorySize || written[e.Address]) continue;
      const TWord& loaded = Image.Words[e.Address];
      if (e.ByValue ? ToInt64(loaded) == e.Value : loaded.Bytes == e.Word.Bytes) continue;
      Warn(static_cast<std::uint32_t>(line.Line),
           {"expects M(", AddressText(e.Address), ") to end other than as loaded, and no instruction writes it"});
    }
  }
};

}  // namespace

std::vector<TAddressWarning> FindAddressWarnings(std::span<const std::string> lines) {
  auto image = std::make_unique<TImage>();
  if (!BuildImage(lines, *image)) return {};
  return TFinder(lines, *image).Find();
}

}  // namespace kestrin
