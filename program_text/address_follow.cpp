#include "program_text/address_follow.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <utility>

#include "machine/cell_text.h"
#include "machine/ias.h"
#include "machine/instructions.h"
#include "machine/word.h"
#include "program_text/checker.h"
#include "program_text/expectations.h"
#include "program_text/language.h"
#include "program_text/placement.h"

namespace kestrin {
namespace {

constexpr std::size_t NoLine = std::numeric_limits<std::size_t>::max();
// The most cells of the table of common lengths between the changed parts of
// two texts; beyond it the changed parts are taken as changed whole, and so
// nothing in them is judged.
constexpr std::size_t MostDiffCells = std::size_t{1} << 20;

// How the lines of the current text continue those of the intent.
struct TCorrespondence {
  std::vector<std::size_t> OldOf;  // current line -> intent line, or NoLine
  std::vector<std::size_t> NewOf;  // intent line -> current line, or NoLine
  std::vector<std::uint8_t> Same;          // the current line is an intent line unchanged
};

void Pair(TCorrespondence& c, std::size_t oldLine, std::size_t newLine, bool same) {
  c.OldOf[newLine] = oldLine;
  c.NewOf[oldLine] = newLine;
  c.Same[newLine] = same;
}

// The lines between two unchanged ones: when as many were removed as were
// typed, each typed line of the kind of the one removed in its place is
// that line edited, so that a word whose value changed is still the word
// that addresses named.
void PairEdited(TCorrespondence& c, std::span<const std::string> intent,
                std::span<const std::string> current, std::size_t oldBegin, std::size_t oldEnd,
                std::size_t newBegin, std::size_t newEnd) {
  if (oldEnd - oldBegin != newEnd - newBegin) return;
  for (std::size_t k = 0; k < oldEnd - oldBegin; ++k)
    if (KindOfLine(intent[oldBegin + k]) == KindOfLine(current[newBegin + k]))
      Pair(c, oldBegin + k, newBegin + k, false);
}

TCorrespondence Correspond(std::span<const std::string> intent,
                           std::span<const std::string> current) {
  const std::size_t n = intent.size(), m = current.size();
  TCorrespondence c{std::vector<std::size_t>(m, NoLine), std::vector<std::size_t>(n, NoLine),
                    std::vector<std::uint8_t>(m, false)};
  std::size_t prefix = 0;
  while (prefix < n && prefix < m && intent[prefix] == current[prefix]) {
    Pair(c, prefix, prefix, true);
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix &&
         intent[n - 1 - suffix] == current[m - 1 - suffix]) {
    Pair(c, n - 1 - suffix, m - 1 - suffix, true);
    ++suffix;
  }
  const std::size_t a = n - prefix - suffix, b = m - prefix - suffix;
  if (a == 0 || b == 0) return c;
  if ((a + 1) * (b + 1) > MostDiffCells) {
    PairEdited(c, intent, current, prefix, prefix + a, prefix, prefix + b);
    return c;
  }
  // length[i][j]: the longest common subsequence of intent's middle from i
  // and current's middle from j.
  std::vector<std::uint32_t> length((a + 1) * (b + 1), 0);
  const auto at = [b](std::size_t i, std::size_t j) { return i * (b + 1) + j; };
  for (std::size_t i = a; i-- > 0;)
    for (std::size_t j = b; j-- > 0;)
      length[at(i, j)] = intent[prefix + i] == current[prefix + j]
                             ? length[at(i + 1, j + 1)] + 1
                             : std::max(length[at(i + 1, j)], length[at(i, j + 1)]);
  std::size_t i = 0, j = 0, lastI = 0, lastJ = 0;
  while (i < a && j < b) {
    if (intent[prefix + i] == current[prefix + j]) {
      PairEdited(c, intent, current, prefix + lastI, prefix + i, prefix + lastJ, prefix + j);
      Pair(c, prefix + i, prefix + j, true);
      lastI = ++i;
      lastJ = ++j;
    } else if (length[at(i + 1, j)] >= length[at(i, j + 1)]) {
      ++i;
    } else {
      ++j;
    }
  }
  PairEdited(c, intent, current, prefix + lastI, prefix + a, prefix + lastJ, prefix + b);
  return c;
}

// A text's places and the line that placed each half.
struct TLayout {
  std::span<const std::string> Lines;
  std::vector<TLinePlace> Places;
  std::vector<std::size_t> HalfLine;  // 2 * word + right -> line, or NoLine

  explicit TLayout(std::span<const std::string> lines)
      : Lines(lines), Places(PlaceLines(lines)), HalfLine(2 * MemorySize, NoLine) {
    for (std::size_t i = 0; i < Places.size(); ++i) {
      const TLinePlace& p = Places[i];
      if (p.Kind == TPlaceKind::None || p.Word >= MemorySize) continue;
      if (p.Kind != TPlaceKind::Right) HalfLine[2 * p.Word] = i;
      if (p.Kind != TPlaceKind::Left) HalfLine[2 * p.Word + 1] = i;
    }
  }
  std::size_t LineAt(std::uint16_t word, bool right) const {
    return word < MemorySize ? HalfLine[2u * word + (right ? 1u : 0u)] : NoLine;
  }
  bool Placed(std::uint16_t word) const {
    return LineAt(word, false) != NoLine || LineAt(word, true) != NoLine;
  }
  bool IsData(std::size_t line) const { return Places[line].Kind == TPlaceKind::Word; }
};

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

std::uint16_t HexValue(std::string_view digits) {
  std::uint16_t v = 0;
  for (const char ch : digits) {
    const char u = ch >= 'a' && ch <= 'f' ? static_cast<char>(ch - 'a' + 'A') : ch;
    v = static_cast<std::uint16_t>(v * 16 + (u <= '9' ? u - '0' : u - 'A' + 10));
  }
  return v;
}

std::string Hex3(std::uint16_t value, bool lowerCase) {
  std::string text = AddressText(value).substr(1);
  if (lowerCase)
    for (char& ch : text)
      if (ch >= 'A' && ch <= 'F') ch = static_cast<char>(ch - 'A' + 'a');
  return text;
}

bool HasLowerHex(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) { return ch >= 'a' && ch <= 'f'; });
}

// Adds u to the list, which stays in the order of the text.
void InsertInOrder(std::vector<TUnmendable>& list, TUnmendable u) {
  auto at = list.end();
  while (at != list.begin() && ((at - 1)->Line > u.Line ||
                                ((at - 1)->Line == u.Line && (at - 1)->Column > u.Column)))
    --at;
  list.insert(at, std::move(u));
}

// The address field of a correct instruction line, where it stands as typed.
struct TField {
  const TInstruction* Entry = nullptr;
  std::uint16_t Address = 0;
  std::size_t Column = 0;      // the "$"
  std::size_t Length = 0;      // through the last digit
  std::size_t RangeLength = 0; // through the bit range's last digit, when one follows
  bool LowerCase = false;
};

bool ReadField(const std::string& line, TField& field) {
  if (KindOfLine(line) != TLineKind::Instruction || !IsAscii(line) || CheckLine(line) != NoError)
    return false;
  std::vector<std::size_t> typed;  // the place as typed of each character kept
  std::string s;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') continue;
    typed.push_back(i);
    s += line[i] >= 'a' && line[i] <= 'z' ? static_cast<char>(line[i] - 'a' + 'A') : line[i];
  }
  RewriteRangeComma(s);
  const TAddressField where = FindAddressField(s);
  if (!where.Found || where.Length != 4) return false;
  const std::size_t first = where.Open + 1, last = where.Open + where.Length;
  field.Address = HexValue(std::string_view(s).substr(first + 1, 3));
  field.Column = typed[first];
  field.Length = typed[last] + 1 - field.Column;
  const std::size_t rangeClose = s.find(')', last + 2);
  field.RangeLength =
      rangeClose == std::string::npos ? field.Length : typed[rangeClose - 1] + 1 - field.Column;
  field.LowerCase = HasLowerHex(std::string_view(line).substr(field.Column, field.RangeLength));
  std::string form = s;
  form.erase(first, where.Length);
  field.Entry = FindByForm(form);
  return field.Entry != nullptr;
}

// The parts one after the other: one string built once, where a chain of
// operator+ would build one for each.
std::string Join(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text.append(part);
  return text;
}

std::string Trimmed(std::string_view text) {
  const std::size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const std::size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

std::string LineNamed(std::size_t line, std::string_view text) {
  return Join({"line ", std::to_string(line + 1), " (", Trimmed(text), ")"});
}

// Where an address of the intent goes in the current text.
struct TFollowed {
  enum TKind : std::uint8_t { Kept, Moved, Cannot } Kind = Kept;
  std::uint16_t Word = 0;
  bool Right = false;
  std::size_t Line = NoLine;  // the named line in the current text
  std::string Reason;         // for Cannot: what follows the address's name
};

class TFollower {
 public:
  TFollower(std::span<const std::string> intent, std::span<const std::string> current)
      : Old(intent), New(current), Match(Correspond(intent, current)) {}

  // An address read whole: an operand, the word of a STOR M(X), a word an
  // expectation names, a data word's address (halvesFixed: its instruction
  // halves may not change sides, as a planted return address's jump keeps
  // its half).
  TFollowed FollowWord(std::uint16_t word, bool halvesFixed) const {
    if (word >= MemorySize) return {};
    if (!Old.Placed(word)) return Scratch(word);
    const std::size_t left = Old.LineAt(word, false), right = Old.LineAt(word, true);
    const std::size_t lead = left != NoLine ? left : right;
    TFollowed f;
    for (const std::size_t line : {left, right}) {
      if (line == NoLine) continue;
      const std::size_t now = Match.NewOf[line];
      if (now == NoLine) return Deleted(line);
      if (New.Places[now].Word >= MemorySize) return BeyondMemory(now);
      if (line == lead) f.Word = static_cast<std::uint16_t>(New.Places[now].Word), f.Line = now;
    }
    for (const std::size_t line : {left, right}) {
      if (line == NoLine || Old.IsData(line)) continue;
      const TLinePlace& now = New.Places[Match.NewOf[line]];
      const TPlaceKind kept = line == left ? TPlaceKind::Left : TPlaceKind::Right;
      if (now.Word != f.Word || now.Kind != kept) {
        f.Kind = TFollowed::Cannot;
        const std::size_t named = Match.NewOf[line];
        f.Reason = halvesFixed
                       ? Join({"named ", LineNamed(named, New.Lines[named]),
                               ", which now goes to the other half (", PlaceText(now),
                               "): a return address cannot follow it there, as a jump keeps "
                               "its half in its instruction"})
                       : Join({"named the word of ", LineNamed(named, New.Lines[named]),
                               ", whose two instructions no longer share a word as they did"});
        return f;
      }
    }
    f.Kind = f.Word == word ? TFollowed::Kept : TFollowed::Moved;
    return f;
  }

  // The half a jump goes to, or whose address STOR M(X,8:19) or
  // STOR M(X,28:39) writes.
  TFollowed FollowHalf(std::uint16_t word, bool right) const {
    if (word >= MemorySize) return {};
    const std::size_t line = Old.LineAt(word, right);
    if (line == NoLine || Old.IsData(line)) {
      // An empty half beside an instruction, or a data word run as code:
      // the word follows, its half stays.
      TFollowed f = FollowWord(word, true);
      f.Right = right;
      if (f.Kind == TFollowed::Moved && line != NoLine) {
        f.Kind = TFollowed::Cannot;
        f.Reason = Join({"named ", LineNamed(f.Line, New.Lines[f.Line]),
                         ", machine code typed as data: the addresses it holds cannot be followed"});
      }
      return f;
    }
    const std::size_t now = Match.NewOf[line];
    if (now == NoLine) return Deleted(line);
    if (New.Places[now].Word >= MemorySize) return BeyondMemory(now);
    TFollowed f;
    f.Word = static_cast<std::uint16_t>(New.Places[now].Word);
    f.Right = New.Places[now].Kind == TPlaceKind::Right;
    f.Line = now;
    f.Kind = f.Word == word && f.Right == right ? TFollowed::Kept : TFollowed::Moved;
    return f;
  }

  const TLayout Old, New;
  const TCorrespondence Match;

 private:
  static TFollowed Cannot(std::string reason) {
    TFollowed f;
    f.Kind = TFollowed::Cannot;
    f.Reason = std::move(reason);
    return f;
  }
  TFollowed BeyondMemory(std::size_t newLine) const {
    return Cannot(Join({"named ", LineNamed(newLine, New.Lines[newLine]), ", which no longer fits in memory"}));
  }
  TFollowed Scratch(std::uint16_t word) const {
    const std::size_t now = New.LineAt(word, false) != NoLine ? New.LineAt(word, false)
                                                               : New.LineAt(word, true);
    if (now == NoLine) return {};
    return Cannot(Join({"names a word that no line placed, and ", LineNamed(now, New.Lines[now]),
                        " now goes there: the mend cannot move the scratch word for you"}));
  }
  TFollowed Deleted(std::size_t oldLine) const {
    return Cannot(Join({"named ", LineNamed(oldLine, Old.Lines[oldLine]),
                        " of the text as it was, which is no longer there: the mend cannot tell "
                        "where it should go"}));
  }
};

// The data words whose values the intent's program uses as addresses: a
// word loaded by LOAD M(X), with words added or subtracted, whose sum
// reaches the address of STOR M(X,8:19) or STOR M(X,28:39), directly or
// through words it was stored in; and the bound such a word is compared
// with (subtracted from it, or it from the bound).
std::vector<std::uint8_t> PointerWords(const TLayout& old) {
  struct TChain {
    std::uint16_t Lead = 0;
    std::vector<std::uint16_t> Subtracted;
  };
  struct TStored {
    std::uint16_t Word, Lead;  // a chain led by Lead was stored in Word
  };
  std::vector<TStored> stored;
  std::vector<std::uint8_t> pointers(MemorySize, false);
  const auto mark = [&pointers](std::uint16_t w) {
    if (w >= MemorySize || pointers[w]) return false;
    pointers[w] = true;
    return true;
  };
  std::vector<TChain> compared;
  TChain chain;
  bool inChain = false;
  const auto endChain = [&] {
    if (inChain) compared.push_back(chain);
    inChain = false;
  };
  for (std::size_t i = 0; i < old.Lines.size(); ++i) {
    if (old.Places[i].Kind == TPlaceKind::Word || old.Places[i].Kind == TPlaceKind::None) continue;
    TField f;
    if (!ReadField(old.Lines[i], f)) {
      // An instruction without an address (LOAD MQ, LSH, RSH, HALT) or a
      // faulty line: what AC holds is no address any more.
      endChain();
      continue;
    }
    switch (f.Entry->Op) {
      case Opcode::Load:
        endChain();
        chain = TChain{f.Address, {}};
        inChain = true;
        break;
      case Opcode::Add:
        break;
      case Opcode::Subtract:
        if (inChain) chain.Subtracted.push_back(f.Address);
        break;
      case Opcode::Store:
        if (inChain) stored.push_back({f.Address, chain.Lead});
        break;
      case Opcode::StoreLeftAddress:
      case Opcode::StoreRightAddress:
        if (inChain) mark(chain.Lead);
        break;
      case Opcode::LoadMQFromMemory:
      case Opcode::JumpLeft:
      case Opcode::JumpRight:
      case Opcode::JumpPlusLeft:
      case Opcode::JumpPlusRight:
        break;
      default:
        endChain();
        break;
    }
  }
  endChain();
  for (bool grew = true; grew;) {
    grew = false;
    for (const TStored& s : stored)
      if (s.Word < MemorySize && pointers[s.Word]) grew |= mark(s.Lead);
  }
  std::vector<std::uint16_t> bounds;
  for (const TChain& c : compared)
    for (const std::uint16_t sub : c.Subtracted) {
      if (c.Lead < MemorySize && pointers[c.Lead]) bounds.push_back(sub);
      if (sub < MemorySize && pointers[sub]) bounds.push_back(c.Lead);
    }
  for (const std::uint16_t w : bounds) mark(w);
  // Only data words hold values to follow.
  for (std::uint16_t w = 0; w < MemorySize; ++w)
    if (pointers[w]) {
      const std::size_t line = old.LineAt(w, false);
      pointers[w] = line != NoLine && old.IsData(line);
    }
  return pointers;
}

// The places as typed of a data line's last three digits.
std::array<std::size_t, 3> LastDigits(const std::string& line) {
  std::array<std::size_t, 3> at{};
  std::size_t found = 0;
  for (std::size_t i = line.size(); i-- > 0 && found < 3;)
    if (line[i] != ' ') at[2 - found++] = i;
  return at;
}

struct TExpectedWord {
  std::size_t Column = 0;  // the "$"
  std::size_t Length = 0;
  std::uint16_t Address = 0;
  bool LowerCase = false;
};

// The words an expectation line names: "M(" then "$" and three digits,
// blanks allowed between.
std::vector<TExpectedWord> ExpectedWords(const std::string& line) {
  std::vector<TExpectedWord> words;
  const auto skip = [&line](std::size_t i) {
    while (i < line.size() && line[i] == ' ') ++i;
    return i;
  };
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != 'M' && line[i] != 'm') continue;
    std::size_t k = skip(i + 1);
    if (k >= line.size() || line[k] != '(') continue;
    k = skip(k + 1);
    if (k >= line.size() || line[k] != '$') continue;
    const std::size_t dollar = k;
    std::string digits;
    std::size_t end = k + 1;
    for (; end < line.size() && digits.size() < 3; ++end) {
      if (line[end] == ' ') continue;
      const char u = line[end] >= 'a' && line[end] <= 'f'
                         ? static_cast<char>(line[end] - 'a' + 'A') : line[end];
      if (!IsHexDigit(u)) break;
      digits += line[end];
    }
    if (digits.size() != 3) continue;
    const std::size_t close = skip(end);
    if (close >= line.size() || line[close] != ')') continue;
    words.push_back({dollar, end - dollar, HexValue(digits), HasLowerHex(digits)});
    i = end;
  }
  return words;
}

// Whether the intent's program runs into a data word other than by a jump:
// its first word is data, or an instruction other than an unconditional
// jump or HALT stands right before a data line.
std::size_t DataRunAsCode(const TLayout& old) {
  bool flowing = true;  // the start flows into word 0
  for (std::size_t i = 0; i < old.Lines.size(); ++i) {
    const TPlaceKind kind = old.Places[i].Kind;
    if (kind == TPlaceKind::None) continue;
    if (kind == TPlaceKind::Word) {
      if (flowing) return i;
      continue;
    }
    const std::string s = NormalizeLine(old.Lines[i]);
    flowing = !(s == "HALT" || s.rfind("JUMPM(", 0) == 0);
  }
  return NoLine;
}

}  // namespace

TAddressFollow FollowAddresses(std::span<const std::string> intent,
                               std::span<const std::string> current) {
  TAddressFollow result;
  const TFollower follower(intent, current);
  const TLayout& old = follower.Old;
  const TLayout& now = follower.New;
  const TCorrespondence& match = follower.Match;

  // An address field of the current text, named as the tooltip names it,
  // and where it goes: replacement is what the mend writes in its place,
  // shown the new address as the tooltip shows it.
  const auto note = [&result, &now](std::size_t line, std::size_t column, std::size_t length,
                                    std::uint16_t oldAddress, std::string_view name,
                                    const TFollowed& f, std::string replacement,
                                    std::string_view shown) {
    if (f.Kind == TFollowed::Kept) return;
    if (f.Kind == TFollowed::Cannot) {
      InsertInOrder(result.Unmendable, {line + 1, column, length, Join({name, " ", f.Reason})});
      return;
    }
    result.Stale.push_back({line + 1, column, length, oldAddress, f.Word, f.Line + 1,
                            std::move(replacement),
                            Join({name, " named ", LineNamed(f.Line, now.Lines[f.Line]),
                                  ", which now goes to ", shown})});
  };

  const std::vector<std::uint8_t> pointers = PointerWords(old);
  for (std::size_t j = 0; j < current.size(); ++j) {
    if (!match.Same[j]) continue;
    const std::string& line = current[j];
    if (IsExpectationLine(line)) {
      if (!IsAscii(line)) continue;
      for (const TExpectedWord& w : ExpectedWords(line)) {
        const TFollowed f = follower.FollowWord(w.Address, false);
        const std::string to = "$" + Hex3(f.Word, w.LowerCase);
        note(j, w.Column, w.Length, w.Address, Join({"M(", AddressText(w.Address), ")"}), f, to, to);
      }
      continue;
    }
    if (now.Places[j].Kind == TPlaceKind::Word) {
      const std::size_t oldLine = match.OldOf[j];
      const std::uint16_t word = static_cast<std::uint16_t>(old.Places[oldLine].Word);
      if (word >= MemorySize || !pointers[word] || CheckLine(line) != NoError) continue;
      const TWord value = FromHexText(NormalizeLine(line));
      std::uint8_t op = 0;
      std::uint16_t address = 0;
      DecodeHalf(value, true, op, address);
      const std::array<std::size_t, 3> digits = LastDigits(line);
      // A bound one past a word that a line places follows that word.
      const bool pastWord = address > 0 && address < MemorySize && !old.Placed(address) &&
                            old.Placed(static_cast<std::uint16_t>(address - 1));
      TFollowed f = follower.FollowWord(
          static_cast<std::uint16_t>(pastWord ? address - 1 : address), true);
      if (pastWord) f.Word = static_cast<std::uint16_t>(f.Word + 1);
      if (pastWord && f.Kind == TFollowed::Moved && f.Word == address) f.Kind = TFollowed::Kept;
      std::string replacement = line.substr(digits.front(), digits.back() + 1 - digits.front());
      const std::string hex = Hex3(f.Word, HasLowerHex(replacement));
      for (std::size_t d = 0; d < 3; ++d) replacement[digits[d] - digits.front()] = hex[d];
      const std::size_t length = replacement.size();
      note(j, digits.front(), length, address,
           Join({AddressText(address), " (the address in this word)"}), f,
           std::move(replacement), AddressText(f.Word));
      continue;
    }
    TField field;
    if (!ReadField(line, field)) continue;
    const TAddressRole role = field.Entry->Role;
    const bool halfStore = field.Entry->Op == Opcode::StoreLeftAddress ||
                           field.Entry->Op == Opcode::StoreRightAddress;
    if (role == TAddressRole::JumpTarget || halfStore) {
      const bool right = field.Entry->Op == Opcode::JumpRight ||
                         field.Entry->Op == Opcode::JumpPlusRight ||
                         field.Entry->Op == Opcode::StoreRightAddress;
      const TFollowed f = follower.FollowHalf(field.Address, right);
      const std::string_view range = halfStore ? (f.Right ? "28:39" : "8:19")
                                               : (f.Right ? "20:39" : "0:19");
      const std::string_view oldRange =
          halfStore ? (right ? "28:39" : "8:19") : (right ? "20:39" : "0:19");
      const std::string oldName = Join({"M(", AddressText(field.Address), ",", oldRange, ")"});
      const std::string to = f.Right == right ? "$" + Hex3(f.Word, field.LowerCase)
                                              : Join({"$", Hex3(f.Word, field.LowerCase), ",", range});
      note(j, field.Column, f.Right == right ? field.Length : field.RangeLength, field.Address,
           oldName, f, to, to);
    } else if (role == TAddressRole::Operand || role == TAddressRole::Changed) {
      const TFollowed f = follower.FollowWord(field.Address, false);
      const std::string to = "$" + Hex3(f.Word, field.LowerCase);
      note(j, field.Column, field.Length, field.Address,
           Join({"M(", AddressText(field.Address), ")"}), f, to, to);
    }
  }

  const std::size_t code = DataRunAsCode(old);
  if (code != NoLine && (!result.Stale.empty() || match.NewOf[code] == NoLine ||
                         now.Places[match.NewOf[code]].Word != old.Places[code].Word)) {
    const std::size_t at = match.NewOf[code];
    if (at != NoLine)
      InsertInOrder(result.Unmendable,
                    {at + 1, current[at].find_first_not_of(' '), Trimmed(current[at]).size(),
                     Join({LineNamed(at, current[at]),
                           " is run as machine code: the addresses it holds cannot be followed"})});
  }
  return result;
}

std::vector<std::string> MendAddresses(std::span<const std::string> current,
                                       const TAddressFollow& follow) {
  std::vector<std::string> lines(current.begin(), current.end());
  if (!follow.CanMend()) return lines;
  // From the last field of each line to the first, so that a replacement of
  // another length moves no field still to be rewritten.
  for (auto it = follow.Stale.rbegin(); it != follow.Stale.rend(); ++it)
    if (it->Line >= 1 && it->Line <= lines.size() &&
        it->Column + it->Length <= lines[it->Line - 1].size())
      lines[it->Line - 1].replace(it->Column, it->Length, it->Replacement);
  return lines;
}

}  // namespace kestrin
