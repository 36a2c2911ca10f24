// Places a program text into the machine: instructions two to a word, left
// half first, from word 0; each data line in a word of its own (after a left
// half, in the next word). Comments, empty lines and lines of blanks take no
// room. The loader does not validate: a line that matches no form is placed
// with opcode 0 and its address.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "machine/ias.h"
#include "program_text/placement.h"

namespace kestrin {

struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the opcode and address of a normalised instruction line into one
// half of word; the other half is unchanged. Throws LoadError for an address
// field that is not a valid integer.
void EncodeInstruction(TWord& word, std::string_view normalizedLine, bool right);

// Resets the machine and places the lines as PlaceLines says, noting in
// origins, when given, which line placed each half. Throws LoadError for an
// address field that is not a valid integer or for a text that does not fit
// in memory; the lines before the failing one stay placed.
void LoadProgram(TIAS& machine, std::span<const std::string> lines,
                 TLoadOrigins* origins = nullptr);

}  // namespace kestrin
