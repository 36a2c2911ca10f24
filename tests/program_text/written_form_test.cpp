#include <gtest/gtest.h>

#include "machine/instructions.h"
#include "program_text/checker.h"
#include "program_text/loader.h"

namespace {

using kestrin::WrittenForm;

// The checker and the loader are the judges of a written form: it must be a
// valid line, and loading it must give back the very half it came from.
TEST(WrittenForm, EveryInstructionReadsBackAsTheSameHalf) {
  for (const kestrin::TInstruction& entry : kestrin::InstructionTable) {
    const bool hasField = entry.Role != kestrin::TAddressRole::None;
    for (std::uint16_t address : {0x000, 0x00A, 0x3FF, 0xFFF}) {
      const std::string text = WrittenForm(kestrin::Code(entry.Op), address);
      SCOPED_TRACE(text);
      EXPECT_EQ(kestrin::CheckLine(text), kestrin::NoError);
      kestrin::TWord word;
      kestrin::EncodeInstruction(word, kestrin::NormalizeLine(text), true);
      std::uint8_t opcode = 0;
      std::uint16_t decoded = 0;
      kestrin::DecodeHalf(word, true, opcode, decoded);
      EXPECT_EQ(opcode, kestrin::Code(entry.Op));
      EXPECT_EQ(decoded, hasField ? address : 0);
    }
  }
}

// A row's example is a line of its own instruction, and the row describes
// it in words and in register-transfer notation.
TEST(WrittenForm, EveryExampleIsALineOfItsInstruction) {
  for (const kestrin::TInstruction& entry : kestrin::InstructionTable) {
    SCOPED_TRACE(entry.Written);
    EXPECT_EQ(kestrin::CheckLine(entry.Example), kestrin::NoError);
    kestrin::TWord word;
    kestrin::EncodeInstruction(word, kestrin::NormalizeLine(entry.Example), false);
    std::uint8_t opcode = 0;
    std::uint16_t address = 0;
    kestrin::DecodeHalf(word, false, opcode, address);
    EXPECT_EQ(opcode, kestrin::Code(entry.Op));
    EXPECT_FALSE(entry.Does.empty());
    EXPECT_FALSE(entry.Transfer.empty());
  }
}

// The matched form is the written form as the checker sees it: normalised,
// the X cut out, the comma before a bit range turned into ")".
TEST(WrittenForm, NormalisedIsTheMatchedForm) {
  for (const kestrin::TInstruction& entry : kestrin::InstructionTable) {
    std::string form = kestrin::NormalizeLine(entry.Written);
    if (const auto x = form.find('X'); x != std::string::npos) form.erase(x, 1);
    EXPECT_TRUE(kestrin::RewriteRangeComma(form)) << entry.Written;
    EXPECT_EQ(form, entry.Form) << entry.Written;
    EXPECT_EQ(entry.Role == kestrin::TAddressRole::None, entry.Written.find('X') == std::string::npos)
        << entry.Written;
  }
}

struct TFormCase {
  std::uint8_t Opcode;
  std::uint16_t Address;
  const char* Text;
};
void PrintTo(const TFormCase& c, std::ostream* os) { *os << c.Text; }

class WrittenFormText : public testing::TestWithParam<TFormCase> {};

// Where the blank goes, and what a half that is no instruction reads.
TEST_P(WrittenFormText, IsWrittenAsAProgrammerWouldWriteIt) {
  EXPECT_EQ(WrittenForm(GetParam().Opcode, GetParam().Address), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, WrittenFormText,
    testing::Values(TFormCase{7, 0x00A, "ADD |M($00A)|"}, TFormCase{4, 0x001, "LOAD -|M($001)|"},
                    TFormCase{11, 0x123, "MUL M($123)"}, TFormCase{15, 0x010, "JUMP+ M($010,0:19)"},
                    TFormCase{14, 0xFFF, "JUMP M($FFF,20:39)"},
                    TFormCase{18, 0x020, "STOR M($020,8:19)"}, TFormCase{9, 0x003, "LOAD MQ,M($003)"},
                    TFormCase{10, 0x000, "LOAD MQ"}, TFormCase{21, 0x000, "RSH"},
                    TFormCase{255, 0x000, "HALT"}, TFormCase{0x11, 0x005, "opcode $11 address $005"},
                    TFormCase{0x00, 0x000, "opcode $00 address $000"},
                    TFormCase{0xFE, 0xABC, "opcode $FE address $ABC"}));

}  // namespace
