// The address warnings: each rule firing on a small program, beside the
// correct program it must keep silent on; silence on every sample and on the
// programs of the guide and the README; and the share of one-word slips in
// the samples' addresses that the warnings catch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "program_text/address_warnings.h"
#include "program_text/checker.h"
#include "program_text/language.h"
#include "program_text/text_file.h"

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

std::string Warnings(const std::vector<std::string>& lines) {
  std::string all;
  for (const TAddressWarning& w : FindAddressWarnings(lines))
    all += std::to_string(w.Line) + ": " + w.Reason + "\n";
  return all;
}

struct TRuleCase {
  const char* Name;
  std::vector<std::string> Lines;
  // The line (from 1) and a part of the reason; Line 0: no warning at all.
  std::size_t Line;
  const char* Reason;
};

const TRuleCase RuleCases[] = {
    // A read of a word that holds 0 after a Load.
    {"reads_unplaced_word",
     {"LOAD M($002)", "ADD M($00F)", "STOR M($003)", "HALT", "$0000000005"}, 2,
     "reads M($00F), a word no line places, no instruction writes and no \"; given\" line names: it "
     "holds 0 after a Load"},
    {"reads_word_written_first", {"LOAD M($002)", "STOR M($00F)", "ADD M($00F)", "HALT", "$0000000005"}, 0, ""},
    {"reads_given_word", {"; given M($00F) = 5", "LOAD M($00F)", "HALT"}, 0, ""},
    {"reads_past_memory", {"LOAD M($400)", "HALT"}, 1, "past the last word $3FF"},
    // Into data: by a jump, by running on, from the start.
    {"jumps_into_data", {"LOAD M($001)", "JUMP M($001,0:19)", "$00FF000000", "HALT"}, 2,
     "jumps to the data word $001 (line 3)"},
    {"runs_into_data_without_halt", {"LOAD M($002)", "ADD M($003)", "STOR M($002)", "$0000000005",
                                     "$0000000007"}, 3, "the run goes on from here into the data word $002"},
    {"machine_code_as_data_runs_on",
     {"LOAD M($003)", "$0000000000", "ADD M($003)", "HALT", "$0000000007"}, 0, ""},
    {"machine_code_as_data_halts", {"LOAD M($002)", "$FF00000000", "$0000000007"}, 0, ""},
    {"starts_in_data_that_fails", {"$1100000000", "LOAD M($000)", "HALT"}, 1,
     "the program starts in this data word"},
    {"starts_in_machine_code", {"$0100205003", "$FF00000000", "$0000000002", "$0000000003"}, 0, ""},
    // An instruction word as a number.
    {"adds_instruction_word", {"LOAD M($002)", "ADD M($001)", "STOR M($002)", "HALT", "$0000000005"}, 2,
     "takes as a number the instructions of word $001 (lines 3 and 4)"},
    {"stores_over_instructions", {"LOAD M($002)", "STOR M($000)", "HALT", "$0000000005"}, 2,
     "overwrites the instructions of word $000 (lines 1 and 2)"},
    {"loads_instruction_word", {"LOAD M($001)", "ADD M($002)", "STOR M($002)", "HALT", "$0000000005"}, 1,
     "loads as a number the instructions of word $001 (lines 3 and 4), which no other instruction names"},
    {"loads_instruction_word_another_names",
     {"LOAD M($002)", "$0000000007", "ADD M($002)"}, 0, ""},
    {"address_modification_idiom",
     {"LOAD M($002)", "ADD M($003)", "STOR M($002)", "JUMP M($002,0:19)", "LOAD M($004)", "HALT",
      "$0000000001", "$0000000009"}, 0, ""},
    {"address_modification_by_adding_to_the_instruction",
     {"LOAD M($003)", "ADD M($002)", "STOR M($002)", "JUMP M($002,0:19)", "LOAD M($004)", "HALT",
      "$0000000001", "$0000000009"}, 0, ""},
    // The address stores.
    {"address_store_into_data", {"LOAD M($002)", "STOR M($002,8:19)", "HALT", "$0000000005"}, 2,
     "writes the address of the left instruction of word $002, which holds no instruction: line 4 places "
     "a data word there"},
    {"address_store_into_empty_half", {"LOAD M($002)", "STOR M($001,28:39)", "HALT", "$0000000005"}, 2,
     "writes the address of the right instruction of word $001"},
    {"array_walk",
     {"LOAD M($004)", "ADD M($003)", "STOR M($000,8:19)", "HALT", "$0000000005", "$0000000006",
      "$0000000007"}, 0, ""},
    // A result nothing writes.
    {"expected_word_nothing_writes",
     {"; expect M($003) = 12", "LOAD M($002)", "ADD M($003)", "STOR M($004)", "HALT", "$0000000006",
      "$0000000000"}, 1, "expects M($003) to end other than as loaded, and no instruction writes it"},
    {"expected_word_as_loaded", {"; expect M($001) = 6", "LOAD M($001)", "HALT", "$0000000006"}, 0, ""},
    // A data word nothing names.
    {"unnamed_data_word", {"LOAD M($002)", "ADD M($004)", "STOR M($002)", "HALT", "$0000000005",
                            "$0000000006", "$0000000007"}, 6, "no instruction names the data word $003"},
    {"planted_return_jump_not_followed",
     {"LOAD M($003)", "STOR M($001,8:19)", "JUMP M($002,20:39)", "HALT", "$0000000000", "$0000000001"}, 0,
     ""},
};

void PrintTo(const TRuleCase& c, std::ostream* os) { *os << c.Name; }

class Rule : public testing::TestWithParam<TRuleCase> {};

TEST_P(Rule, FiresOrKeepsSilent) {
  const TRuleCase& c = GetParam();
  ASSERT_TRUE(CheckText(c.Lines).Correct()) << CheckProgram(c.Lines);
  const std::vector<TAddressWarning> warnings = FindAddressWarnings(c.Lines);
  if (c.Line == 0) {
    EXPECT_EQ(Warnings(c.Lines), "");
    return;
  }
  ASSERT_EQ(warnings.size(), 1u) << Warnings(c.Lines);
  EXPECT_EQ(warnings[0].Line, c.Line);
  EXPECT_THAT(warnings[0].Reason, HasSubstr(c.Reason));
}

INSTANTIATE_TEST_SUITE_P(AddressWarnings, Rule, testing::ValuesIn(RuleCases),
                         [](const testing::TestParamInfo<TRuleCase>& info) { return info.param.Name; });

TEST(AddressWarnings, NoneAboutFaultyLinesOrATextThatDoesNotFit) {
  EXPECT_EQ(Warnings({"LOAD M($00F", "JUMP M($001,0:19)", "$12"}), "");
  // The faulty line would have named the data word and read M($00F).
  EXPECT_EQ(Warnings({"LOAD M($002)", "ADD M($003) ; add", "ADD M($00F)", "HALT", "$0000000005",
                      "$0000000006"}),
            "");
  EXPECT_EQ(Warnings({}), "");
  std::vector<std::string> tooLong(1025, "$0000000000");
  tooLong[0] = "LOAD M($FFF)";
  EXPECT_EQ(Warnings(tooLong), "");
}

std::vector<fs::path> SampleFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(KESTRIN_SAMPLES_DIR))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A listing's line as the gutter shows it ("     2 000:L LOAD M($002)"):
// the line after its number and cell column, or nothing when it is none.
std::optional<std::string> ListedLine(const std::string& line) {
  const std::size_t number = line.find_first_not_of(' ');
  if (number == std::string::npos || !std::isdigit(static_cast<unsigned char>(line[number]))) return {};
  const std::size_t end = line.find_first_not_of("0123456789", number);
  if (end == std::string::npos || line[end] != ' ' || line.size() < end + 7) return {};
  return line.substr(end + 7);
}

// The programs a document shows: each block of lines indented by four
// blanks, or such a listing of lines with the gutter beside them, that
// Check calls correct and that holds an instruction.
std::vector<std::vector<std::string>> DocumentPrograms(const fs::path& path) {
  std::vector<std::vector<std::string>> programs;
  std::vector<std::string> block;
  auto close = [&] {
    std::vector<std::string> listed;
    for (const std::string& line : block)
      if (const std::optional<std::string> text = ListedLine(line)) listed.push_back(*text);
    if (!block.empty() && listed.size() == block.size()) block = listed;
    const bool hasInstruction = std::any_of(block.begin(), block.end(), [](const std::string& l) {
      const std::string s = NormalizeLine(l);
      return !s.empty() && s[0] != ';' && s[0] != '$';
    });
    if (!block.empty() && hasInstruction && CheckText(block).Correct()) programs.push_back(block);
    block.clear();
  };
  for (const std::string& line : ReadProgramLines(ReadBytes(path))) {
    if (line.starts_with("    ")) block.push_back(line.substr(4));
    else close();
  }
  close();
  return programs;
}

TEST(AddressWarnings, NoneOnTheSamplesAndTheDocumentsPrograms) {
  std::size_t programs = 0;
  for (const fs::path& file : SampleFiles()) {
    EXPECT_EQ(Warnings(ReadProgramLines(ReadBytes(file))), "") << file;
    ++programs;
  }
  for (const char* document : {KESTRIN_GUIDE, KESTRIN_README})
    for (const std::vector<std::string>& lines : DocumentPrograms(document)) {
      EXPECT_EQ(Warnings(lines), "") << document << ":\n" << lines[0];
      ++programs;
    }
  EXPECT_GE(programs, 18u);
}

// Each sample with one address field moved by one word, up or down, where
// the line stays correct: the share of these slips that some warning
// catches.
TEST(AddressWarnings, CatchSlipsOfOneWordInTheSamples) {
  std::size_t mutants = 0, caught = 0;
  for (const fs::path& file : SampleFiles()) {
    const std::vector<std::string> lines = ReadProgramLines(ReadBytes(file));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t at = lines[i].find("($");
      if (lines[i].starts_with(";") || at == std::string::npos) continue;
      const int address = std::stoi(lines[i].substr(at + 2, 3), nullptr, 16);
      for (const int delta : {-1, 1}) {
        const int moved = address + delta;
        if (moved < 0 || moved > 0xFFF) continue;
        char digits[4];
        std::snprintf(digits, sizeof digits, "%03X", moved);
        std::vector<std::string> mutant = lines;
        mutant[i].replace(at + 2, 3, digits);
        if (!CheckText(mutant).Correct()) continue;
        ++mutants;
        if (!FindAddressWarnings(mutant).empty()) ++caught;
      }
    }
  }
  ASSERT_GT(mutants, 0u);
  const double share = 100.0 * static_cast<double>(caught) / static_cast<double>(mutants);
  std::printf("address warnings catch %zu of %zu one-word slips in the samples' addresses: %.1f%%\n",
              caught, mutants, share);
  EXPECT_GE(share, 45.0) << "the warnings caught fewer slips than they did";
}

}  // namespace
}  // namespace kestrin
