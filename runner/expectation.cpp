/*
 * Parses one WHAT=WORD expectation and compares it with a machine's state. ParseExpectation splits
 * the text at the first equals sign, normalises both sides, lets ParseTarget choose the target and
 * then sends the value to ParseCell for PC or to ParseWord for the rest. ExpectationHolds and
 * FoundText depend on the fields set there: Target picks the place to look, and ByValue picks
 * between comparing numbers and comparing bits.
 */
#include "runner/expectation.h"

#include <cctype>
#include <charconv>

#include "machine/cell_text.h"
#include "machine/readings.h"
#include "program_text/checker.h"

namespace kestrin {
namespace {

// Takes capitals only; the targets and values tested with it have been through NormalizeLine
// first.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool AllHex(std::string_view text) {
  for (char c : text) {
    if (!IsHexDigit(c)) return false;
  }
  return !text.empty();
}

// Does not check its digits or guard against overflow: callers test with AllHex and pass at most
// three digits, so the result stays within FFF and fits the 16-bit fields. "3FF" goes 3, 63, 1023.
unsigned HexValue(std::string_view digits) {
  unsigned value = 0;
  for (char c : digits) value = value * 16 + HexDigitValue(c);
  return value;
}

std::string_view WithoutDollar(std::string_view text) {
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  return text;
}

bool ParseTarget(std::string_view what, TExpectation& e) {
  if (what == "AC") {
    e.Target = TTarget::AC;
  } else if (what == "MQ") {
    e.Target = TTarget::MQ;
  } else if (what == "PC") {
    e.Target = TTarget::PC;
  } else if (what.size() >= 5 && what.substr(0, 3) == "M($" && what.back() == ')') {
    // Drops the three characters "M($" and the closing parenthesis: "M($005)" has 7 characters,
    // leaving 3 digits. The minimum size of 5 guarantees at least one. The address may still lie
    // beyond memory, which ParseExpectation checks.
    const std::string_view digits = what.substr(3, what.size() - 4);
    if (digits.size() > 3 || !AllHex(digits)) return false;
    e.Target = TTarget::Memory;
    e.Address = static_cast<std::uint16_t>(HexValue(digits));
  } else {
    return false;
  }
  return true;
}

bool ParseCell(std::string_view value, TExpectation& e) {
  value = WithoutDollar(value);
  const auto colon = value.find(':');
  // The colon may follow at most three digits, and exactly one character must come after it: in
  // "400:L" the colon is at 3 and the size is 5. No upper bound is set by MemorySize, so a cell
  // past memory can be expected.
  if (colon == std::string_view::npos || colon > 3 || colon + 2 != value.size()) return false;
  const std::string_view digits = value.substr(0, colon);
  const char half = value.back();
  if (!AllHex(digits) || (half != 'L' && half != 'R')) return false;
  e.PC = static_cast<std::uint16_t>(HexValue(digits));
  e.RightHalf = half == 'R';
  return true;
}

// written is the value as given, value the same normalised.
bool ParseWord(std::string_view written, std::string_view value, TExpectation& e) {
  if (const std::string_view digits = WithoutDollar(value); digits.size() == 10 && AllHex(digits)) {
    e.ByValue = false;
    std::string text(1, '$');
    text.append(digits);
    e.Word = FromHexText(text);
    return true;
  }
  // Blanks inside can only mean a word text with a digit too many or too
  // few; they never make a decimal.
  const auto first = written.find_first_not_of(' ');
  // Reads written because the normalised value no longer shows the blanks. Blanks at either end
  // are trimmed off first and allowed. Without this test "00 00 00 00 0", with nine digits, would
  // pass as the decimal 0.
  if (first != std::string_view::npos &&
      written.substr(first, written.find_last_not_of(' ') + 1 - first).find(' ') !=
          std::string_view::npos) {
    return false;
  }
  std::string_view digits = value;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  std::int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // A number too long for 64 bits is reported through ec, and one that fits there but not in a
  // word is caught by MaxMagnitude.
  if (ec != std::errc() || end != digits.data() + digits.size() || magnitude > MaxMagnitude) {
    return false;
  }
  e.ByValue = true;
  e.Value = negative ? -magnitude : magnitude;
  return true;
}

// 'text' followed by rest. (Built by appending: GCC 12 warns wrongly of
// overlapping copies on "literal" + std::string chains at -O3.)
std::string Quoted(std::string_view text, std::string_view rest) {
  std::string message(1, '\'');
  message.append(text);
  message += '\'';
  message.append(rest);
  return message;
}

// PC is no word, so callers deal with that target before coming here. For Memory the address must
// be below MemorySize, as ParseExpectation ensures.
const TWord& WordOf(const TExpectation& e, const TIAS& machine) {
  switch (e.Target) {
    case TTarget::AC:
      return machine.AC;
    case TTarget::MQ:
      return machine.MQ;
    case TTarget::Memory:
    case TTarget::PC:
      break;
  }
  return machine.Memory[e.Address];
}

}  // namespace

bool ParseExpectation(std::string_view given, TExpectation& expectation, std::string& problem) {
  // Filled in locally and moved out only at the end, so a failed parse leaves the caller's
  // expectation unchanged.
  TExpectation e;
  e.Given = std::string(given);
  const auto equals = given.find('=');
  if (equals == std::string_view::npos) {
    problem = "expected WHAT=WORD, for example AC=42 or 'M($005)=00 00 00 00 0C'";
    return false;
  }
  const std::string what = NormalizeLine(given.substr(0, equals));
  const std::string value = NormalizeLine(given.substr(equals + 1));
  if (!ParseTarget(what, e)) {
    problem = Quoted(given.substr(0, equals), " names nothing to compare; use AC, MQ, PC or M($XYZ)");
    return false;
  }
  if (e.Target == TTarget::Memory && e.Address >= MemorySize) {
    problem = "memory has no word ";
    // Takes what from its dollar sign up to the closing parenthesis: for "M($7D0)", 4 characters
    // from index 2 give "$7D0".
    problem.append(what, 2, what.size() - 3);
    problem += "; its words are $000 to $3FF";
    return false;
  }
  if (e.Target == TTarget::PC) {
    if (!ParseCell(value, e)) {
      problem = Quoted(given.substr(equals + 1),
                       " is no cell; write it as the current cell shows it, for example 400:L");
      return false;
    }
  } else if (!ParseWord(given.substr(equals + 1), value, e)) {
    problem = Quoted(given.substr(equals + 1),
                     " is neither a word (ten hexadecimal digits, for example 00 00 00 00 0C) "
                     "nor a signed decimal from -549755813887 to 549755813887");
    return false;
  }
  expectation = std::move(e);
  return true;
}

bool ExpectationHolds(const TExpectation& e, const TIAS& machine) {
  if (e.Target == TTarget::PC) return machine.PC == e.PC && machine.RightHalf == e.RightHalf;
  const TWord& found = WordOf(e, machine);
  return e.ByValue ? ToInt64(found) == e.Value : found == e.Word;
}

std::string FoundText(const TExpectation& e, const TIAS& machine) {
  if (e.Target == TTarget::PC) return CellText(machine.PC, machine.RightHalf);
  const TWord& found = WordOf(e, machine);
  return ToHexText(found) + " (" + DecimalText(found) + ")";
}

}  // namespace kestrin
