// The program language and its line-by-line checker.
//
// A line is, after normalisation (blanks removed, a-z made upper case):
//   empty              invalid (INVALID_COMMAND_FORMAT)
//   "$" + 10 hex digits a data word (else INVALID_HEX_FORMAT)
//   ";" ...            a comment
//   anything else      an instruction: one of the matched forms of the
//                      instruction table once its "$XYZ" address field is cut
//                      out (else INVALID_COMMAND_FORMAT)
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/word.h"

namespace kestrin {

// Removes every blank (character 32) and makes a-z upper case; nothing else.
std::string NormalizeLine(std::string_view line);

// True when the text fails: its length is not n, or one of its characters
// 2 to n is not 0-9 or A-F. Character 1 is never examined.
bool CheckHexField(std::string_view text, std::uint8_t n);

// A normalised instruction line: 0, or INVALID_COMMAND_FORMAT.
ErrorCode CheckInstruction(std::string_view normalizedLine);

// One line as typed: 0, INVALID_HEX_FORMAT or INVALID_COMMAND_FORMAT.
ErrorCode CheckLine(std::string_view line);

// The report the Check command shows: "The text of program is correct", or
// the count of faulty lines followed by one entry for each, LF CR between.
std::string CheckProgram(std::span<const std::string> lines);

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
