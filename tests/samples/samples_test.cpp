// Every program in Samples/ is handed to students, so each must pass the
// checker, load, and end exactly as its header says. The header states the
// outcome in lines the test reads:
//
//   ; expect AC = 00 00 00 00 2A        (also MQ)
//   ; expect M($005) = 00 00 00 00 0C
//   ; expect PC = 400:L
//   ; expect error DIVISION_BY_ZERO     the run ends with that error
//   ; expect stop                       the run stops at the step limit
//
// A sample with neither an error nor a stop line must finish (PC >= 1024).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine/cell_text.h"
#include "machine/ias.h"
#include "machine/instructions.h"
#include "program_text/checker.h"
#include "program_text/loader.h"
#include "program_text/text_file.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> SampleFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(KESTRIN_SAMPLES_DIR, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".txt")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct TWordExpectation {
  std::string Where;  // "AC", "MQ" or "M($xyz)"
  std::string Hex;    // "XX XX XX XX XX"
};

struct TExpectations {
  std::vector<TWordExpectation> Words;
  std::optional<std::string> Cell;   // "400:L"
  std::optional<std::string> Error;  // "DIVISION_BY_ZERO"
  bool Stop = false;
  std::vector<std::string> Unreadable;  // expect lines of no known shape
};

TExpectations ReadExpectations(const std::vector<std::string>& lines) {
  static const std::regex expectLine(R"(^\s*;\s*expect\b\s*(.*?)\s*$)");
  static const std::regex word(
      R"(^(AC|MQ|M\(\$[0-9A-F]{3}\))\s*=\s*((?:[0-9A-F]{2} ){4}[0-9A-F]{2})$)");
  static const std::regex cell(R"(^PC\s*=\s*([0-9A-F]{3,}:[LR])$)");
  static const std::regex error(R"(^error\s+([A-Z_]+)$)");
  TExpectations result;
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, expectLine)) continue;
    const std::string rest = m[1];
    if (std::regex_match(rest, m, word))
      result.Words.push_back({m[1], m[2]});
    else if (std::regex_match(rest, m, cell))
      result.Cell = m[1];
    else if (std::regex_match(rest, m, error))
      result.Error = m[1];
    else if (rest == "stop")
      result.Stop = true;
    else
      result.Unreadable.push_back(line);
  }
  return result;
}

const TWord& WordAt(const TIAS& machine, const std::string& where) {
  if (where == "AC") return machine.AC;
  if (where == "MQ") return machine.MQ;
  // "M($xyz)"
  return machine.Memory.at(std::stoul(where.substr(3, 3), nullptr, 16));
}

// The opcode the loader gives each instruction line of a text.
std::set<std::uint8_t> OpcodesUsed(const std::vector<std::string>& lines) {
  std::set<std::uint8_t> opcodes;
  for (const std::string& line : lines) {
    const std::string s = NormalizeLine(line);
    if (s.empty() || s[0] == '$' || s[0] == ';') continue;
    TWord word;
    EncodeInstruction(word, s, false);
    std::uint8_t opcode = 0;
    std::uint16_t address = 0;
    DecodeHalf(word, false, opcode, address);
    opcodes.insert(opcode);
  }
  return opcodes;
}

std::string ParamName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class Sample : public testing::TestWithParam<fs::path> {};

TEST_P(Sample, EndsLinesInCrLf) {
  const std::string bytes = ReadBytes(GetParam());
  ASSERT_FALSE(bytes.empty());
  EXPECT_TRUE(bytes.ends_with("\r\n"));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF alone at byte " << i;
    }
    if (bytes[i] == '\r') {
      EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR alone at byte " << i;
    }
  }
}

TEST_P(Sample, RunsAsItsHeaderSays) {
  const std::vector<std::string> lines = ReadProgramLines(ReadBytes(GetParam()));
  ASSERT_EQ(CheckProgram(lines), "The text of program is correct");

  const TExpectations expected = ReadExpectations(lines);
  EXPECT_THAT(expected.Unreadable, testing::IsEmpty());
  ASSERT_FALSE(expected.Words.empty()) << "the header names no result";
  ASSERT_FALSE(expected.Error && expected.Stop);

  TIAS machine;
  ASSERT_NO_THROW(LoadProgram(machine, lines));
  ErrorCode error = NoError;
  kestrin::Run(machine, error);

  if (expected.Error) {
    EXPECT_EQ(ErrorNames.at(error), *expected.Error);
  } else if (expected.Stop) {
    EXPECT_EQ(ErrorNames.at(error), ErrorNames[NoError]);
    EXPECT_LT(machine.PC, MemorySize) << "the program finished";
    EXPECT_EQ(machine.History.Count, MaxHistory);
  } else {
    EXPECT_EQ(ErrorNames.at(error), ErrorNames[NoError]);
    EXPECT_GE(machine.PC, MemorySize) << "the program did not finish";
  }
  if (expected.Cell) {
    EXPECT_EQ(CellText(machine.PC, machine.RightHalf), *expected.Cell);
  }
  for (const TWordExpectation& word : expected.Words) {
    EXPECT_EQ(ToHexText(WordAt(machine, word.Where)), word.Hex) << word.Where;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, Sample, testing::ValuesIn(SampleFiles()), ParamName);

TEST(SampleSet, HasTenProgramsThatTogetherUseEveryInstruction) {
  const std::vector<fs::path> files = SampleFiles();
  EXPECT_GE(files.size(), 10u);
  std::set<std::uint8_t> used;
  for (const fs::path& file : files)
    used.merge(OpcodesUsed(ReadProgramLines(ReadBytes(file))));
  std::vector<std::string_view> missing;
  for (const TInstruction& instruction : InstructionTable)
    if (!used.contains(Code(instruction.Op))) missing.push_back(instruction.Form);
  EXPECT_THAT(missing, testing::IsEmpty());
}

}  // namespace
}  // namespace kestrin
