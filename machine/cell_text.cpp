#include "machine/cell_text.h"

#include <cstdio>

namespace kestrin {

std::string CellText(std::uint16_t pc, bool rightHalf) {
  char text[16];
  std::snprintf(text, sizeof text, "%03X:%c", static_cast<unsigned>(pc),
                rightHalf ? 'R' : 'L');
  return text;
}

std::string RuntimeErrorMessage(ErrorCode error, std::uint16_t pc, bool rightHalf) {
  return "Runtime error " + std::string(ErrorName(error)) + " has been found in the cell $" +
         CellText(pc, rightHalf) + ". The execution will be terminated!";
}

}  // namespace kestrin
