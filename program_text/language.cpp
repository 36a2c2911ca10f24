#include "program_text/language.h"

namespace kestrin {

void NormalizeInto(std::string& out, std::string_view line) {
  // Written in place and cut to length: far faster than a push_back a
  // character where the standard library is built for size.
  out.resize(line.size());
  char* const written = out.data();
  std::size_t length = 0;
  for (const char c : line) {
    if (c == ' ') continue;
    written[length++] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  out.resize(length);
}

std::string NormalizeLine(std::string_view line) {
  std::string s;
  NormalizeInto(s, line);
  return s;
}

bool RewriteRangeComma(std::string& normalizedLine) {
  if (normalizedLine.find(':') == std::string::npos) return true;
  const std::size_t comma = normalizedLine.find(',');
  if (comma == std::string::npos) return false;
  normalizedLine[comma] = ')';
  return true;
}

TAddressField FindAddressField(std::string_view normalizedLine) {
  TAddressField field;
  const std::size_t open = normalizedLine.find('(');
  if (open == std::string_view::npos) return field;
  field.Found = true;
  field.Open = open;
  const std::size_t close = normalizedLine.find(')');
  if (close != std::string_view::npos && close > open) field.Length = close - open - 1;
  return field;
}

}  // namespace kestrin
