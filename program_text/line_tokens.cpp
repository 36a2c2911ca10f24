/*
 * Turns one typed line into coloured spans by working in two coordinate systems. LineTokens first
 * asks CheckLine and gives up on a faulty line, so the later steps can rely on its shape. Read
 * then strips the blanks but remembers where each kept character stood. The branches pick ranges
 * by index in the stripped text, and Add maps these back to positions in the typed line.
 */
#include "program_text/line_tokens.h"

#include <string>

#include "machine/instructions.h"
#include "program_text/checker.h"
#include "program_text/expectations.h"
#include "program_text/language.h"

namespace kestrin {
namespace {

// The line without blanks, upper case, and where each of its characters
// stands in the line as typed.
struct TReadLine {
  std::string Normalized;
  // At[i] is the typed position of Normalized[i], so both must have the same length.
  std::vector<std::size_t> At;
};

TReadLine Read(std::string_view line) {
  TReadLine read;
  NormalizeInto(read.Normalized, line);
  read.At.reserve(read.Normalized.size());
  // Must skip exactly what NormalizeInto skips, or every later position shifts.
  for (std::size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ') read.At.push_back(i);
  return read;
}

// Characters first to last (inclusive, of the normalised line) as a token.
void Add(std::vector<TToken>& tokens, const TReadLine& read, std::size_t first, std::size_t last,
         TTokenKind kind) {
  // Drops empty ranges, such as the address of "M()", where first is one more than last.
  if (first > last || last >= read.At.size()) return;
  tokens.push_back({read.At[first], read.At[last] - read.At[first] + 1, kind});
}

void InstructionTokens(std::vector<TToken>& tokens, const TReadLine& read) {
  // The lookup form is a copy, since cutting out the address would break the indices into read.
  // Swapping the comma for ")" keeps the length, so field fits both texts. In "JUMPM($010,0:19)"
  // Open is 5 and Length 4: the address is 6 to 9, the comma 10 and the half 11 to 14.
  std::string form = read.Normalized;
  RewriteRangeComma(form);
  const TAddressField field = FindAddressField(form);
  if (field.Found) form.erase(field.Open + 1, field.Length);
  const TInstruction* instruction = FindByForm(form);
  if (instruction == nullptr) return;
  const std::string_view written = instruction->Written;
  const std::size_t name = written.substr(0, written.find(' ')).size();
  Add(tokens, read, 0, name - 1, TTokenKind::Name);
  if (!field.Found) return;
  Add(tokens, read, field.Open + 1, field.Open + field.Length, TTokenKind::Address);
  // A bit range stands between the comma after the address and the last ")".
  const std::size_t comma = field.Open + field.Length + 1;
  // Looks in read.Normalized because form has a ")" in place of this comma.
  if (comma < read.Normalized.size() && read.Normalized[comma] == ',')
    Add(tokens, read, comma + 1, read.Normalized.size() - 2, TTokenKind::Half);
}

}  // namespace

std::vector<TToken> LineTokens(std::string_view line) {
  std::vector<TToken> tokens;
  if (CheckLine(line) != NoError) return tokens;
  const TReadLine read = Read(line);
  const std::string& s = read.Normalized;
  // On an empty string s[0] is the terminating NUL, so neither of the first two branches is taken.
  if (s[0] == ';') {
    // Runs to the end of the typed line, trailing blanks included, which Add would leave out.
    const std::size_t from = read.At[0];
    tokens.push_back({from, line.size() - from,
                      IsCaseLine(line) ? TTokenKind::Expectation : TTokenKind::Comment});
  } else if (s[0] == '$') {
    Add(tokens, read, 0, 0, TTokenKind::Data);
    Add(tokens, read, 1, 1, TTokenKind::Sign);
    Add(tokens, read, 2, s.size() - 1, TTokenKind::Data);
  } else {
    InstructionTokens(tokens, read);
  }
  return tokens;
}

std::string_view TokenKindName(TTokenKind kind) {
  switch (kind) {
    case TTokenKind::Name: return "name";
    case TTokenKind::Address: return "address";
    case TTokenKind::Half: return "half";
    case TTokenKind::Sign: return "sign";
    case TTokenKind::Data: return "data";
    case TTokenKind::Comment: return "comment";
    case TTokenKind::Expectation: return "expectation";
  }
  return "";
}

}  // namespace kestrin
