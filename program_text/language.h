// The reading of a program line that the checker and the loader share: the
// normalised line (blanks removed, a-z made upper case), the rewriting of a
// range's comma, and where the address field stands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrin {

// Removes every blank (character 32) and makes a-z upper case; nothing else.
std::string NormalizeLine(std::string_view line);

// NormalizeLine into a buffer the caller keeps, so that reading a long text
// does not allocate a string for every line.
void NormalizeInto(std::string& out, std::string_view line);

// The rewriting that the checker and the loader share: in a line that holds
// a colon, the first comma becomes ")". Returns false for a line with a colon
// and no comma (left unchanged).
bool RewriteRangeComma(std::string& normalizedLine);

// Where the address field of a normalised (and rewritten) instruction line
// stands: after the first "(" and before the first ")" when that comes
// later. Found is false for a line without "(".
struct TAddressField {
  bool Found = false;      // the line holds a "("
  std::size_t Open = 0;    // index of the first "("
  std::size_t Length = 0;  // characters between it and the first ")" of the
                           // line; 0 when that ")" comes before the "(" or
                           // there is none
};
TAddressField FindAddressField(std::string_view normalizedLine);

}  // namespace kestrin
