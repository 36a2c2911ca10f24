// Every program in Samples/ is handed to students, so each must pass the
// checker, load, and end exactly as its header says (tests/support/
// sample_header.h), in the window's Run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/instructions.h"
#include "program_text/checker.h"
#include "program_text/loader.h"
#include "program_text/text_file.h"
#include "tests/support/sample_header.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;

// Runs while the parameterized tests are being registered, before any test body, and again in
// SampleSet. A directory that can't be opened gives an empty list, which SampleSet then fails for
// having fewer than ten files.
std::vector<fs::path> SampleFiles() {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(KESTRIN_SAMPLES_DIR, ec))
    if (entry.is_regular_file() && entry.path().extension() == ".txt")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Binary mode keeps each CR and LF as stored, which EndsLinesInCrLf depends on.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The opcode the loader gives each instruction line of a text.
std::set<std::uint8_t> OpcodesUsed(const std::vector<std::string>& lines) {
  std::set<std::uint8_t> opcodes;
  for (const std::string& line : lines) {
    const std::string s = NormalizeLine(line);
    // Blank lines, "$" words and ";" comments hold no instruction to encode.
    if (s.empty() || s[0] == '$' || s[0] == ';') continue;
    TWord word;
    // Encoding and decoding take the same false flag, so the opcode is read back from the half
    // just written.
    EncodeInstruction(word, s, false);
    std::uint8_t opcode = 0;
    std::uint16_t address = 0;
    DecodeHalf(word, false, opcode, address);
    opcodes.insert(opcode);
  }
  return opcodes;
}

// GoogleTest wants parameter names that are unique and free of punctuation: "a-b.txt" becomes
// "a_b", so a second file "a_b.txt" would clash with it.
std::string ParamName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

class Sample : public testing::TestWithParam<fs::path> {};

// Checks the pairing from both sides, so neither a lone LF nor a lone CR gets through, and the
// last line must be ended too.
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

  const test::TSampleHeader expected = test::ReadSampleHeader(lines);
  EXPECT_THAT(expected.Other, testing::IsEmpty());
  EXPECT_THAT(expected.Faulty, testing::IsEmpty());
  ASSERT_FALSE(expected.Expectations.empty()) << "the header names no result";
  // A header may announce an error or a stop, not both; the branches below test Error first and
  // would otherwise ignore Stop.
  ASSERT_FALSE(!expected.Error.empty() && expected.Stop);

  TIAS machine;
  ASSERT_NO_THROW(LoadProgram(machine, lines));
  // A copy taken before the run, so that Judge can be given the memory as loaded beside the
  // machine as it ended.
  const std::array<TWord, MemorySize> loaded = machine.Memory;
  ErrorCode error = NoError;
  kestrin::Run(machine, error);

  if (!expected.Error.empty()) {
    EXPECT_EQ(ErrorNames.at(error), expected.Error);
  } else if (expected.Stop) {
    // A stop at the step limit is no error: it shows as a PC still inside memory and a history
    // filled to MaxHistory.
    EXPECT_EQ(ErrorNames.at(error), ErrorNames[NoError]);
    EXPECT_LT(machine.PC, MemorySize) << "the program finished";
    EXPECT_EQ(machine.History.Count, MaxHistory);
  } else {
    EXPECT_EQ(ErrorNames.at(error), ErrorNames[NoError]);
    // A finished program is known by a PC at or past MemorySize.
    EXPECT_GE(machine.PC, MemorySize) << "the program did not finish";
  }
  TEndOfRun end;
  end.Machine = &machine;
  end.Loaded = &loaded;
  // Expectations are judged after all three kinds of ending, errors included.
  for (const TExpectation& e : expected.Expectations) {
    const TVerdict verdict = Judge(e, end);
    EXPECT_TRUE(verdict.Holds) << e.Given << ", found " << verdict.Found.Text;
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, Sample, testing::ValuesIn(SampleFiles()), ParamName);

TEST(SampleSet, HasTenProgramsThatTogetherUseEveryInstruction) {
  const std::vector<fs::path> files = SampleFiles();
  // Ten is the least allowed; more samples are fine.
  EXPECT_GE(files.size(), 10u);
  std::set<std::uint8_t> used;
  for (const fs::path& file : files)
    used.merge(OpcodesUsed(ReadProgramLines(ReadBytes(file))));
  // Gathering the forms first lets one failure name every instruction that no sample uses.
  std::vector<std::string_view> missing;
  for (const TInstruction& instruction : InstructionTable)
    if (!used.contains(Code(instruction.Op))) missing.push_back(instruction.Form);
  EXPECT_THAT(missing, testing::IsEmpty());
}

}  // namespace
}  // namespace kestrin
