// Program texts that tests of more than one part run.
#pragma once

#include <string>
#include <vector>

namespace kestrin::test {

// Words 000 LOAD M($002) | ADD M($003), 001 STOR M($004) | HALT, 002 5, 003 7:
// it ends with 12 in M($004). One line a string, as the editor gives them.
inline const std::vector<std::string> SumLines{
    "; the sum of two numbers", "LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT",
    "$00 00 00 00 05", "$00 00 00 00 07"};

// The same as the text of a file, every line followed by "\n".
inline std::string SumText() {
  std::string text;
  for (const std::string& line : SumLines) (text += line) += '\n';
  return text;
}

}  // namespace kestrin::test
