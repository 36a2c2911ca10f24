#include "program_text/checker.h"

#include <algorithm>

#include <charconv>

#include "machine/instructions.h"
#include "machine/word.h"

namespace kestrin {
namespace {

constexpr std::uint8_t DataLineLength = 11;     // "$" and ten digits
constexpr std::uint8_t AddressFieldLength = 4;  // "$" and three digits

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

bool CheckHexField(std::string_view text, std::uint8_t n) {
  if (text.size() != n) return true;
  for (std::size_t i = 1; i < text.size(); ++i)
    if (!IsHexDigit(text[i])) return true;
  return false;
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

namespace {

// A piece of the line for a message: at most a few characters, so that a
// megabyte of nonsense gives a short reason.
std::string Excerpt(std::string_view text) {
  constexpr std::size_t MaxShown = 16;
  // Appended piece by piece: GCC 12 warns wrongly of an overread on the
  // std::string + literal of the same, once the link optimises across files.
  std::string shown(text.substr(0, std::min(text.size(), MaxShown)));
  if (text.size() > MaxShown) shown.append("...");
  return shown;
}

// The mnemonic of a written form: its text up to the first blank.
std::string_view Mnemonic(const TInstruction& instruction) {
  return instruction.Written.substr(0, instruction.Written.find(' '));
}

// The longest mnemonic that begins the normalised line, or empty.
std::string_view MnemonicOf(std::string_view normalizedLine) {
  std::string_view found;
  for (const TInstruction& instruction : InstructionTable) {
    const std::string_view mnemonic = Mnemonic(instruction);
    if (normalizedLine.starts_with(mnemonic) && mnemonic.size() > found.size()) found = mnemonic;
  }
  return found;
}

// "LOAD is written LOAD M(X), ... or LOAD MQ"
std::string FormsOf(std::string_view mnemonic) {
  std::vector<std::string_view> forms;
  for (const TInstruction& instruction : InstructionTable)
    if (Mnemonic(instruction) == mnemonic) forms.push_back(instruction.Written);
  std::string text = std::string(mnemonic) + " is written ";
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (i > 0) text += i + 1 == forms.size() ? " or " : ", ";
    text += forms[i];
  }
  text += ", X standing for \"$\" and three hexadecimal digits";
  if (forms.size() == 1 && forms[0].find('X') == std::string_view::npos)
    text = std::string(mnemonic) + " is written alone, without an address";
  return text;
}

std::string DataReason(std::string_view normalizedLine) {
  std::string reason = "a data word must be \"$\" and ten hexadecimal digits";
  const std::string_view digits = normalizedLine.substr(1);
  for (const char c : digits) {
    if (IsHexDigit(c)) continue;
    if (c == '\t') return reason + "; a tab is not a blank";
    return reason + "; \"" + Excerpt(std::string_view(&c, 1)) + "\" is no hexadecimal digit";
  }
  return reason + "; this one has " + std::to_string(digits.size());
}

std::string InstructionReason(std::string_view line, std::string normalized) {
  if (line.find('\t') != std::string_view::npos) return "a tab is not a blank: write spaces instead";
  if (line.find(';') != std::string_view::npos) return "a comment must stand on a line of its own";
  const std::string_view mnemonic = MnemonicOf(normalized);
  if (mnemonic.empty()) {
    const std::size_t start = line.find_first_not_of(' ');
    const std::size_t end = line.find_first_of(" ($|-", start);
    return "unknown instruction \"" + Excerpt(line.substr(start, end - start)) + "\"";
  }
  if (!RewriteRangeComma(normalized))
    return "a bit range follows the address after a comma, as in JUMP M($010,0:19)";
  const TAddressField field = FindAddressField(normalized);
  if (field.Found) {
    if (normalized.find(')', field.Open) == std::string::npos)
      return "a \")\" is missing after the address";
    const std::string_view text = std::string_view(normalized).substr(field.Open + 1, field.Length);
    if (CheckHexField(text, AddressFieldLength) || text[0] != '$') {
      std::string reason = "the address must be \"$\" and three hexadecimal digits";
      if (text.empty()) return reason + ", as in M($00A)";
      return reason + ", not \"" + Excerpt(text) + "\"";
    }
  }
  return FormsOf(mnemonic);
}

}  // namespace

std::string FaultReason(std::string_view line, ErrorCode code) {
  if (code == NoError) return {};
  std::string normalized;
  NormalizeInto(normalized, line);
  if (normalized.empty()) return "an empty line: write \";\" for a blank line";
  if (line.find("\xE2\x80\xA8") != std::string_view::npos)
    return "a line break made with Shift+Enter: press Enter alone to begin a new line";
  if (code == InvalidHexFormat) return DataReason(normalized);
  return InstructionReason(line, std::move(normalized));
}

std::vector<TFaultyLine> FindFaultyLines(std::span<const std::string> lines) {
  std::vector<TFaultyLine> faults;
  std::string s;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    NormalizeInto(s, lines[i]);
    const ErrorCode code = CheckNormalized(s);
    if (code == NoError) continue;
    faults.push_back({i + 1, code, lines[i], FaultReason(lines[i], code)});
  }
  return faults;
}

TTextCheck CheckText(std::span<const std::string> lines) {
  return {FindFaultyLines(lines), FindOverflow(PlaceLines(lines))};
}

std::string CheckReport(const TTextCheck& result) {
  if (result.Correct()) return "The text of program is correct";
  const std::size_t errors = result.Faults.size() + (result.Overflow.Line != 0 ? 1 : 0);
  std::string report = "The text of program is incorrect - ";
  AppendNumber(report, errors);
  report += " error(s)";
  report += LineBreak;
  for (const TFaultyLine& fault : result.Faults) {
    report += LineBreak;
    report += "The error ";
    report += ErrorName(fault.Code);
    report += " has been found on the line ";
    AppendNumber(report, fault.Number);
    report += " - \"";
    report += fault.Text;
    report += '"';
  }
  if (result.Overflow.Line != 0) {
    report += LineBreak;
    report += DoesNotFitMessage(result.Overflow);
    report += '.';
  }
  return report;
}

std::string CheckProgram(std::span<const std::string> lines) { return CheckReport(CheckText(lines)); }

}  // namespace kestrin
