// What a sample program's header says of its end, as a teacher writes it:
//
//   ; expect AC = 00 00 00 00 2A        a word, read by kestrin-run's own
//   ; expect PC = 400:L                 reader of "; expect WHAT=WORD" lines
//   ; expect error DIVISION_BY_ZERO     the run ends with that error
//   ; expect stop                       the run stops at the step limit
//
// A sample with neither an error nor a stop line finishes at its HALT.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/grade.h"

namespace kestrin::test {

struct TSampleHeader {
  std::vector<TExpectation> Expectations;
  std::vector<TExpectationResult> Invalid;  // WHAT=WORD lines that do not parse
  std::string Error;                        // "DIVISION_BY_ZERO", or empty
  bool Stop = false;
  std::vector<std::string> Unknown;  // expect lines of no known shape
};

inline TSampleHeader ReadSampleHeader(const std::vector<std::string>& lines) {
  TSampleHeader header;
  FileExpectations(lines, header.Expectations, header.Invalid);
  for (const std::string& line : lines) {
    std::string_view rest = line;
    const auto skipBlanks = [&rest] {
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
    };
    skipBlanks();
    if (!rest.starts_with(';')) continue;
    rest.remove_prefix(1);
    skipBlanks();
    if (!rest.starts_with("expect ")) continue;
    rest.remove_prefix(7);
    skipBlanks();
    if (rest.find('=') != std::string_view::npos) continue;  // a word: read above
    if (rest == "stop") {
      header.Stop = true;
    } else if (rest.starts_with("error ")) {
      header.Error = rest.substr(6);
    } else {
      header.Unknown.push_back(line);
    }
  }
  return header;
}

}  // namespace kestrin::test
