// The line-by-line checker of the program language (program_text/
// language.h). A line is, after normalisation:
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
#include <vector>

#include "machine/errors.h"
#include "program_text/language.h"
#include "program_text/placement.h"

namespace kestrin {

// True when the text fails: its length is not n, or one of its characters
// 2 to n is not 0-9 or A-F. Character 1 is never examined.
bool CheckHexField(std::string_view text, std::uint8_t n);

// A normalised instruction line: 0, or INVALID_COMMAND_FORMAT.
ErrorCode CheckInstruction(std::string_view normalizedLine);

// One line as typed: 0, INVALID_HEX_FORMAT or INVALID_COMMAND_FORMAT.
ErrorCode CheckLine(std::string_view line);

// A line that Check reports: its number from 1, its code, the line as typed,
// and why it is faulty, in plain words for a student.
struct TFaultyLine {
  std::size_t Number = 0;
  ErrorCode Code = NoError;
  std::string Text;
  std::string Reason;
};

// Every faulty line of a text, in order.
std::vector<TFaultyLine> FindFaultyLines(std::span<const std::string> lines);

// Why a line as typed is faulty ("unknown instruction \"LOD\"", "the address
// must be ..."), given the code CheckLine gives it; empty for a line without
// fault.
std::string FaultReason(std::string_view line, ErrorCode code);

// The result of Check: the faulty lines and, when the text does not fit in
// memory, where it overflows (Overflow.Line 0 when it fits).
struct TTextCheck {
  std::vector<TFaultyLine> Faults;
  TOverflow Overflow;
  bool Correct() const { return Faults.empty() && Overflow.Line == 0; }
};
TTextCheck CheckText(std::span<const std::string> lines);

// The report the Check command shows: "The text of program is correct", or
// the count of errors followed by one entry for each faulty line, LF CR
// between, and last, for a text that Load cannot place, the load's message.
std::string CheckReport(const TTextCheck& result);
// CheckReport of CheckText.
std::string CheckProgram(std::span<const std::string> lines);

}  // namespace kestrin
