// What a grader expects of the end state of a run: --expect WHAT=WORD.
//
//   WHAT   AC, MQ, PC or M($XYZ) (one to three hexadecimal digits, below $400)
//   WORD   for AC, MQ and M($XYZ):
//            word text  ten hexadecimal digits, optionally after a "$"
//                       ("00 00 00 00 0C", "$000000000C"): all 40 bits must
//                       match, so 80 00 00 00 00 is not 00 00 00 00 00;
//            decimal    an optional sign and digits, no blanks among them
//                       ("-12", "+1234567890"): the values must match, so 0
//                       and -0 both match either zero. Ten digits without a
//                       sign read as word text.
//          for PC: the current-cell label, "400:L", "7D0:R".
// Blanks are ignored elsewhere and letter case does not matter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/ias.h"

namespace kestrin {

enum class TTarget { AC, MQ, PC, Memory };

struct TExpectation {
  std::string Given;  // as given, for the report
  TTarget Target = TTarget::AC;
  std::uint16_t Address = 0;  // the memory word, for TTarget::Memory
  bool ByValue = false;       // a decimal: compare values, not bits
  TWord Word;                 // a word text: compare all 40 bits
  std::int64_t Value = 0;
  std::uint16_t PC = 0;  // for TTarget::PC
  bool RightHalf = false;
};

// False, with the reason in problem, when given is not WHAT=WORD as above.
bool ParseExpectation(std::string_view given, TExpectation& expectation,
                      std::string& problem);

bool ExpectationHolds(const TExpectation& expectation, const TIAS& machine);

// What the machine holds where the expectation looks: "00 00 00 00 2A (42)",
// or the cell text for PC.
std::string FoundText(const TExpectation& expectation, const TIAS& machine);

}  // namespace kestrin
