// The error codes of the checker and of execution, their names as messages
// show them, and the line break inside every message text.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrin {

// 0 is no error; 1 and 2 come from the checker, 3 to 5 from execution.
using ErrorCode = std::uint8_t;

inline constexpr ErrorCode NoError = 0;
inline constexpr ErrorCode InvalidHexFormat = 1;
inline constexpr ErrorCode InvalidCommandFormat = 2;
inline constexpr ErrorCode UnknownCommand = 3;
inline constexpr ErrorCode AccessViolation = 4;
inline constexpr ErrorCode DivisionByZero = 5;

// Indexed by the codes 1 to 5; entry 0 is the empty name of "no error".
inline constexpr std::array<std::string_view, 6> ErrorNames{
    "",
    "INVALID_HEX_FORMAT",
    "INVALID_COMMAND_FORMAT",
    "UNKNOWN_COMMAND",
    "ACCESS_VIOLATION",
    "DIVISION_BY_ZERO",
};

// The name of a code; the empty name for 0 and for any code without one.
constexpr std::string_view ErrorName(ErrorCode code) {
  return code < ErrorNames.size() ? ErrorNames[code] : std::string_view{};
}

// Message texts join their lines with LF CR, in that order; the front-ends
// show each such pair as one line break.
inline constexpr std::string_view LineBreak = "\n\r";

}  // namespace kestrin
