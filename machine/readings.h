// What the front-ends show of a word and of a step beyond the raw state: a
// word read in every way (hexadecimal, signed decimal, as two instructions),
// and the last step, or the failing one, told in decimal numbers.
//
// The texts are built here once, so that the window and the web page show the
// same words. Explanations come in two parts, the instruction with its cell
// and its effect, so that each front-end lays them out alike:
//
//   ADD M($003)  at 000:R      AC 5 + 7 = 12
//   DIV M($007)  at 005:L      AC 100 ÷ 0: division by zero
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "machine/ias.h"

namespace kestrin {

// The signed value in decimal: "12", "-5"; the negative zero reads "-0", so
// that it is told apart from 0.
std::string DecimalText(const TWord& word);

// The names the program text gives words, by address ("count" for the word
// a "; count" comment stands above); empty for none, and the list may be
// shorter than memory.
using TWordNames = std::span<const std::string>;

// WrittenForm, and the name of the word the instruction's address names
// when it has one: "ADD M($005) (count)".
std::string NamedForm(std::uint8_t opcode, std::uint16_t address, TWordNames names);

// Both halves in written form, left first, joined by " | ":
// "LOAD M($00A) | ADD M($123)"; a half that is no instruction reads as
// WrittenForm gives it ("opcode $00 address $000").
// Each half names its word as NamedForm does.
std::string InstructionsText(const TWord& word, TWordNames names = {});

// The signed value as a fraction, the magnitude over 2^39: "-0.375";
// exact up to 12 digits after the point, beyond them rounded to 12 and
// marked: "≈ 0.100000000000". The negative zero reads "-0".
std::string FractionText(const TWord& word);

// The 40 bits in the fields of the two halves: the sign bit, the rest of the
// left opcode, the left address, then the right opcode and address:
// "0 0000001 000000000101 | 00000101 000000000110".
std::string BitsText(const TWord& word);

// Every reading of a register or memory word, one per line, lines joined by
// LineBreak:
//   AC  or  Word $00A
//   Hex: 00 00 00 00 0C
//   Decimal: 12
//   Fraction: 0.000000000022          (in full only)
//   Instructions: opcode $00 address $000 | opcode $00 address $00C
//   Bits (sign, left opcode and address, right opcode and address):
//     0 0000000 000000000000 | 00000000 000000001100   (in full only, one line)
//   Placed by line 7
// name is "AC", "MQ" or "Word " and the address. leftLine and rightLine are
// the program lines (from 1) that placed the word's halves, 0 for none; a
// data word's line placed both. The last line reads "Placed by line 3
// (left) and line 4 (right)" for two lines, "Placed by line 3 (left)" for
// one half, and is left out when no line placed the word.
std::string WordReading(std::string_view name, const TWord& word, std::uint32_t leftLine = 0,
                        std::uint32_t rightLine = 0, TWordNames names = {}, bool inFull = false);
// The name of memory word address in its reading: "Word $00A".
std::string WordName(std::uint16_t address);

struct TStepExplanation {
  std::string Instruction;  // the written form: "ADD M($003)"
  std::string Cell;         // where it stood: "000:R"
  std::string Effect;       // in decimal numbers: "AC 5 + 7 = 12"
};

// The step from the state recorded in before to the machine after it: the
// instruction at before.PC and before.RightHalf (as that word was before the
// step, even when the step stored into it) and what it did. A step that
// failed, and so changed nothing, reads as ExplainFailure tells it.
// The instruction names its word as NamedForm does.
TStepExplanation ExplainStep(const THistoryItem& before, const TIAS& after, TWordNames names = {});

// The step that failed with error, the machine still on the failing
// instruction and unchanged by it: why it could not execute, in numbers.
TStepExplanation ExplainFailure(const TIAS& machine, ErrorCode error, TWordNames names = {});

// The explanation as one text: "ADD M($003) at 000:R", LineBreak, the effect.
std::string ExplanationText(const TStepExplanation& explanation);

}  // namespace kestrin
