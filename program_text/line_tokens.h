// A program line split into the kinds of text it holds, as the editor
// colours them: the instruction's name, its address and the half its bit
// range selects; a data word's sign digit and its other digits; a comment,
// and the "; expect" line among comments. Read as the checker reads the
// line: a faulty line holds no tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kestrin {

enum class TTokenKind : std::uint8_t {
  Name,         // LOAD, JUMP+, HALT: the instruction's mnemonic
  Address,      // $00A inside M(...)
  Half,         // 0:19, 20:39, 8:19, 28:39 after the address
  Sign,         // a data word's first digit, which holds its sign bit
  Data,         // the "$" and the other nine digits of a data word
  Comment,      // a comment line from its ";"
  Expectation,  // a comment line of the checks and cases: "; expect", "; case", "; given", ...
};

// Bytes From to From + Length of the line as typed. Blanks inside a token
// belong to it ("$80 00 00 00 0C" is one data token after its sign).
struct TToken {
  std::size_t From = 0;
  std::size_t Length = 0;
  TTokenKind Kind = TTokenKind::Name;
  friend bool operator==(const TToken&, const TToken&) = default;
};

// The tokens of one line as typed (without its line break), in order and
// apart; none for an empty or faulty line.
std::vector<TToken> LineTokens(std::string_view line);

// The name of a kind, as the page's classes take it: "name", "address",
// "half", "sign", "data", "comment", "expectation".
std::string_view TokenKindName(TTokenKind kind);

}  // namespace kestrin
