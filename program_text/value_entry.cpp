#include "program_text/value_entry.h"

#include <algorithm>
#include <cstdint>

#include "machine/instructions.h"
#include "machine/readings.h"
#include "machine/word.h"
#include "program_text/checker.h"
#include "program_text/language.h"
#include "program_text/loader.h"

namespace kestrin {
namespace {

constexpr std::string_view Kinds =
    "a signed decimal (-12), a fraction (-0.375) or instructions (LOAD M($005) | ADD M($006))";
constexpr std::string_view Minus = "\xE2\x88\x92";  // U+2212, the minus sign
// Digits of a fraction beyond these cannot change the word it rounds to:
// any tie between two words has 40 digits or fewer.
constexpr std::size_t FractionDigits = 40;

std::string_view Trimmed(std::string_view text) {
  const std::size_t from = text.find_first_not_of(" \t");
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

bool IsDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TValueLines Failed(std::string error) { return {{}, {}, std::move(error)}; }

TValueLines Written(TWord word, bool negative, std::string value) {
  if (negative) word.Bytes[0] |= SignBit;
  std::string data = "$";
  for (const std::uint8_t b : word.Bytes) data += ByteToHex(b);
  return {"; " + value, std::move(data), {}};
}

TValueLines WholeNumber(bool negative, std::string_view digits) {
  digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size()));
  std::uint64_t magnitude = 0;
  // The largest magnitude has 12 digits; more cannot fit.
  for (const char c : digits.substr(0, 13)) magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
  if (magnitude > static_cast<std::uint64_t>(MaxMagnitude))
    return Failed("The number does not fit in a word: a whole number lies between -549755813887 and 549755813887.");
  const TWord word = FromInt64(static_cast<std::int64_t>(magnitude));
  return Written(word, negative, (negative ? "-" : "") + DecimalText(word));
}

// 0.digits: its magnitude times 2^39, to the nearest whole number.
TValueLines Fraction(bool negative, std::string_view whole, std::string_view digits) {
  // Doubled as decimal digits, 40 times: each carry out of the first digit
  // is the next bit, the 40th for the rounding.
  std::string rest(digits.substr(0, FractionDigits));
  bool exact = digits.find_first_not_of('0', FractionDigits) == std::string_view::npos;
  std::uint64_t bits = 0;
  for (int bit = 0; bit < 40; ++bit) {
    int carry = 0;
    for (std::size_t i = rest.size(); i-- > 0;) {
      const int doubled = (rest[i] - '0') * 2 + carry;
      rest[i] = static_cast<char>('0' + doubled % 10);
      carry = doubled / 10;
    }
    bits = bits * 2 + static_cast<std::uint64_t>(carry);
  }
  exact = exact && (bits & 1) == 0 && rest.find_first_not_of('0') == std::string::npos;
  const std::uint64_t magnitude = (bits + 1) >> 1;
  if (whole.find_first_not_of('0') != std::string_view::npos || magnitude > static_cast<std::uint64_t>(MaxMagnitude))
    return Failed("The number does not fit in a word: a fraction lies between -1 and 1.");
  std::string value = negative ? "-0." : "0.";
  (value += digits) += exact ? "" : " (rounded to the nearest word)";
  return Written(FromInt64(static_cast<std::int64_t>(magnitude)), negative, std::move(value));
}

// One half as the checker takes an instruction line.
bool IsInstruction(std::string_view text) {
  const std::string line = NormalizeLine(text);
  return !line.empty() && line[0] != '$' && line[0] != ';' && CheckInstruction(line) == NoError;
}

TValueLines Instructions(std::string_view typed) {
  // Each "|" is tried as the one between the halves, since a form may hold
  // one of its own (LOAD |M(X)|); then the whole as the left half alone.
  std::size_t at = typed.find('|');
  for (;; at = typed.find('|', at + 1)) {
    if (at == std::string_view::npos) {
      if (!IsInstruction(typed)) break;
      at = typed.size();
    } else if (!IsInstruction(typed.substr(0, at)) || !IsInstruction(typed.substr(at + 1))) {
      continue;
    }
    TWord word;
    EncodeInstruction(word, NormalizeLine(typed.substr(0, at)), false);
    if (at < typed.size()) EncodeInstruction(word, NormalizeLine(typed.substr(at + 1)), true);
    return Written(word, false, InstructionsText(word));
  }
  // The reason of the half that fails, the halves split at " | ".
  std::string_view faulty = typed;
  std::string half = "The instruction: ";
  if (const std::size_t bar = typed.find(" | "); bar != std::string_view::npos) {
    const std::string_view left = Trimmed(typed.substr(0, bar));
    const bool leftFails = !IsInstruction(left);
    faulty = leftFails ? left : Trimmed(typed.substr(bar + 3));
    half = leftFails ? "The left instruction: " : "The right instruction: ";
  }
  const std::string reason = FaultReason(faulty, CheckLine(faulty));
  return Failed(half + (reason.empty() ? "no instruction" : reason) + ".");
}

}  // namespace

TValueLines ValueLines(std::string_view typed) {
  typed = Trimmed(typed);
  const char first = typed.empty() ? ' ' : typed[0];
  if ((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z')) return Instructions(typed);
  std::string_view number = typed;
  const bool negative = number.starts_with('-') || number.starts_with(Minus);
  if (negative || number.starts_with('+')) number.remove_prefix(number.starts_with(Minus) ? Minus.size() : 1);
  number = Trimmed(number);
  const std::size_t point = number.find('.');
  const std::string_view whole = number.substr(0, point);
  if (point == std::string_view::npos && !number.empty() && IsDigits(number)) return WholeNumber(negative, number);
  if (point != std::string_view::npos && point + 1 < number.size() && IsDigits(whole) &&
      IsDigits(number.substr(point + 1)))
    return Fraction(negative, whole, number.substr(point + 1));
  return Failed("Type " + std::string(Kinds) + ".");
}

}  // namespace kestrin
