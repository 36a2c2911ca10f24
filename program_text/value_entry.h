// A data word entered by its value, as the page's command for it takes one:
// a signed decimal ("-12"), a fraction ("-0.375"), or instructions, one or
// two joined by "|" ("LOAD M($005) | ADD M($006)"; a lone one is the left
// half, the right left empty). The word is written as the language writes a
// data line, with the value in a comment line above it, since a comment
// stands on a line of its own:
//   ; -12
//   $800000000C
#pragma once

#include <string>
#include <string_view>

namespace kestrin {

struct TValueLines {
  std::string Comment;  // "; -12"
  std::string Data;     // "$800000000C"
  std::string Error;    // why the text is no value, a sentence; empty when it is one
};

TValueLines ValueLines(std::string_view typed);

}  // namespace kestrin
