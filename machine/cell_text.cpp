/*
 * Formats an instruction's position as text, which the run-time error message then embeds after a
 * "$".
 */
#include "machine/cell_text.h"

#include "machine/word.h"

namespace kestrin {

std::string CellText(std::uint16_t pc, bool rightHalf) {
  // Padding is only a minimum: PC 10, right half, gives "00A:R".
  return HexText(pc, 3) + (rightHalf ? ":R" : ":L");
}

std::string RuntimeErrorMessage(ErrorCode error, std::uint16_t pc, bool rightHalf) {
  return "Runtime error " + std::string(ErrorName(error)) + " has been found in the cell $" +
         CellText(pc, rightHalf) + ". The execution will be terminated!";
}

}  // namespace kestrin
