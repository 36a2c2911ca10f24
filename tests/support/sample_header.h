// What a sample program's header says of its end, as a teacher writes it,
// read by the expectation reader that kestrin-run and the window share:
//
//   ; expect AC = 00 00 00 00 2A        the end state
//   ; expect PC = 400:L
//   ; expect error DIVISION_BY_ZERO     the run ends with that error
//   ; expect stop                       the run stops at the step limit
//
// A sample with neither an error nor a stop line finishes at its HALT.
#pragma once

#include <string>
#include <vector>

#include "program_text/expectations.h"

namespace kestrin::test {

struct TSampleHeader {
  std::vector<TExpectation> Expectations;  // of the end state
  std::vector<std::string> Faulty;         // expect lines that are no expectation
  std::string Error;                       // "DIVISION_BY_ZERO", or empty
  bool Stop = false;
  std::vector<std::string> Other;  // expectations of other kinds
  std::size_t Lines = 0;           // every expect line
};

inline TSampleHeader ReadSampleHeader(const std::vector<std::string>& lines) {
  TSampleHeader header;
  for (const TExpectationLine& line : ExpectationLines(lines)) {
    ++header.Lines;
    if (!line.Expectation) {
      header.Faulty.push_back(line.Text + ": " + line.Problem);
      continue;
    }
    const TExpectation& e = *line.Expectation;
    if (e.Kind == TExpectationKind::Word) {
      header.Expectations.push_back(e);
    } else if (e.Kind == TExpectationKind::Outcome && e.End == TExpectedEnd::Stop) {
      header.Stop = true;
    } else if (e.Kind == TExpectationKind::Outcome && e.End == TExpectedEnd::Error) {
      header.Error = ErrorName(e.Error);
    } else {
      header.Other.push_back(line.Text);
    }
  }
  return header;
}

}  // namespace kestrin::test
