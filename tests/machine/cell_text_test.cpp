/*
 * Checks the two texts that name a position in a program: the cell, written as a hex address with
 * its half, and the runtime error message that contains such a cell. Both are compared in full
 * with fixed strings, so a change of wording, padding or letter case fails here.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine/cell_text.h"

namespace kestrin {
namespace {

struct CellCase {
  std::uint16_t pc;
  bool right;
  const char* text;
};

class CellTextTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellTextTest, ThreeUpperCaseDigitsAtLeastAndTheHalf) {
  EXPECT_EQ(CellText(GetParam().pc, GetParam().right), GetParam().text);
}

// The address is padded to three digits, so 0x01A gives "01A", but a longer one is not cut: 0xABCD
// keeps all four. Decimal 2000 is 7D0 in hex.
INSTANTIATE_TEST_SUITE_P(Positions, CellTextTest,
                         ::testing::Values(CellCase{0, false, "000:L"}, CellCase{0, true, "000:R"},
                                           CellCase{0x01A, true, "01A:R"},
                                           CellCase{1024, false, "400:L"},
                                           CellCase{2000, true, "7D0:R"},
                                           CellCase{4095, true, "FFF:R"},
                                           CellCase{0xABCD, false, "ABCD:L"}));

struct MessageCase {
  ErrorCode error;
  std::uint16_t pc;
  bool right;
  const char* message;
};

class RuntimeErrorMessageTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(RuntimeErrorMessageTest, NamesTheErrorAndTheCell) {
  // The message puts a dollar sign before the cell, which CellText itself does not add.
  EXPECT_EQ(RuntimeErrorMessage(GetParam().error, GetParam().pc, GetParam().right),
            GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, RuntimeErrorMessageTest,
    ::testing::Values(
        MessageCase{DivisionByZero, 5, false,
                    "Runtime error DIVISION_BY_ZERO has been found in the cell $005:L. "
                    "The execution will be terminated!"},
        MessageCase{AccessViolation, 0x3FF, true,
                    "Runtime error ACCESS_VIOLATION has been found in the cell $3FF:R. "
                    "The execution will be terminated!"},
        MessageCase{UnknownCommand, 0x0B0, false,
                    "Runtime error UNKNOWN_COMMAND has been found in the cell $0B0:L. "
                    "The execution will be terminated!"}));

}  // namespace
}  // namespace kestrin
