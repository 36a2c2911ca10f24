/*
 * Names data words after the one-word comments directly above them: PlaceLines tells which memory
 * word a line fills, and CommentName turns the line before it into a name, or into an empty string
 * when it does not qualify.
 */
#include "program_text/word_names.h"

#include <string_view>

#include "machine/ias.h"
#include "program_text/placement.h"

namespace kestrin {
namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsWordCharacter(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

// The one word of a comment line, or empty.
std::string CommentName(std::string_view line) {
  const std::size_t mark = line.find(';');
  if (mark == std::string_view::npos) return {};
  std::string_view rest = line.substr(mark + 1);
  const std::size_t first = rest.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  rest = rest.substr(first, rest.find_last_not_of(' ') - first + 1);
  if (!IsLetter(rest.front())) return {};
  // A blank inside the text fails here too, so "; loop count" names nothing while "; count_2"
  // gives count_2.
  for (const char c : rest)
    if (!IsWordCharacter(c)) return {};
  std::string lower(rest);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Compared in lower case, so "; Expect" is refused as well; an accepted name keeps its own
  // letter case.
  if (lower == "expect" || lower == "case" || lower == "given") return {};
  return std::string(rest);
}

}  // namespace

std::vector<std::string> WordNames(std::span<const std::string> lines) {
  std::vector<std::string> names(MemorySize);
  const std::vector<TLinePlace> places = PlaceLines(lines);
  // Starts at 1 because the first line has no line above it to read.
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (places[i].Kind == TPlaceKind::Word && places[i].Word < MemorySize &&
        KindOfLine(lines[i - 1]) == TLineKind::Comment)
      names[places[i].Word] = CommentName(lines[i - 1]);
  return names;
}

}  // namespace kestrin
