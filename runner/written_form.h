// Instruction halves turned back into the text a programmer would write, for
// the trace of kestrin-run.
#pragma once

#include <cstdint>
#include <string>

namespace kestrin {

// The written form of opcode and address, derived from the matched form of
// the instruction table: "ADD |M($00A)|", "JUMP+ M($010,0:19)", "LOAD MQ",
// "HALT". A half that is no instruction (opcode 0 included) reads
// "opcode $11 address $005".
std::string WrittenForm(std::uint8_t opcode, std::uint16_t address);

// "$" and the address in three upper-case hexadecimal digits ("$00A").
std::string AddressText(std::uint16_t address);

}  // namespace kestrin
