// How the position of an instruction is named to the user: the current-cell
// label ("000:L", "400:L", "7D0:R") and the run-time error message that names
// the failing cell. Shared by the window and kestrin-run.
#pragma once

#include <cstdint>
#include <string>

#include "machine/word.h"

namespace kestrin {

// PC in upper-case hexadecimal, at least three digits, then ":L" or ":R".
std::string CellText(std::uint16_t pc, bool rightHalf);

// "Runtime error <NAME> has been found in the cell $<cell>. The execution
// will be terminated!"
std::string RuntimeErrorMessage(ErrorCode error, std::uint16_t pc, bool rightHalf);

}  // namespace kestrin
