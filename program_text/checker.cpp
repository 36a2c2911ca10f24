#include "program_text/checker.h"

#include <charconv>

#include "machine/instructions.h"

namespace kestrin {
namespace {

constexpr std::uint8_t DataLineLength = 11;     // "$" and ten digits
constexpr std::uint8_t AddressFieldLength = 4;  // "$" and three digits

bool IsUpperHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// NormalizeLine into a buffer the caller keeps, so that checking a long text
// does not allocate a string for every line.
void NormalizeInto(std::string& out, std::string_view line) {
  out.clear();
  out.reserve(line.size());
  for (const char c : line) {
    if (c == ' ') continue;
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
}

// CheckInstruction on a line it may rewrite in place.
ErrorCode CheckInstructionInPlace(std::string& s) {
  if (!RewriteRangeComma(s)) return InvalidCommandFormat;
  const TAddressField field = FindAddressField(s);
  if (field.Found) {
    // A field must be "$" and three hex digits. An empty field ("()", or no
    // ")" after the "(") fails here too; a line left unchanged because its
    // ")" comes first could match no form anyway.
    const std::string_view text = std::string_view(s).substr(field.Open + 1, field.Length);
    if (CheckHexField(text, AddressFieldLength) || text[0] != '$')
      return InvalidCommandFormat;
    s.erase(field.Open + 1, field.Length);
  }
  // Without a "(", a ")" keeps the line from matching any form, as every form
  // that holds a ")" holds "()".
  return FindByForm(s) != nullptr ? NoError : InvalidCommandFormat;
}

ErrorCode CheckNormalized(std::string& s) {
  if (s.empty()) return InvalidCommandFormat;
  if (s[0] == '$') return CheckHexField(s, DataLineLength) ? InvalidHexFormat : NoError;
  if (s[0] == ';') return NoError;
  return CheckInstructionInPlace(s);
}

void AppendNumber(std::string& out, std::size_t n) {
  char digits[24];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), n);
  out.append(digits, result.ptr);
}

}  // namespace

std::string NormalizeLine(std::string_view line) {
  std::string s;
  NormalizeInto(s, line);
  return s;
}

bool CheckHexField(std::string_view text, std::uint8_t n) {
  if (text.size() != n) return true;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!IsUpperHexDigit(text[i])) return true;
  return false;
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

ErrorCode CheckInstruction(std::string_view normalizedLine) {
  std::string s(normalizedLine);
  return CheckInstructionInPlace(s);
}

ErrorCode CheckLine(std::string_view line) {
  std::string s;
  NormalizeInto(s, line);
  return CheckNormalized(s);
}

std::string CheckProgram(std::span<const std::string> lines) {
  std::string entries;
  std::size_t errors = 0;
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    NormalizeInto(s, lines[i]);
    const ErrorCode code = CheckNormalized(s);
    if (code == NoError) continue;
    ++errors;
    entries += LineBreak;
    entries += "The error ";
    entries += ErrorName(code);
    entries += " has been found on the line ";
    AppendNumber(entries, i + 1);
    entries += " - \"";
    entries += lines[i];
    entries += '"';
  }
  if (errors == 0) return "The text of program is correct";
  std::string report = "The text of program is incorrect - ";
  AppendNumber(report, errors);
  report += " error(s)";
  report += LineBreak;
  report += entries;
  return report;
}

}  // namespace kestrin
