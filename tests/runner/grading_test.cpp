// Grading a class with kestrin-run: the files' own expectations, the summary,
// a terminal kept safe from what the files hold, a reader that goes away,
// and long runs in flat memory.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "run_program.h"
#include "runner/grade.h"
#include "runner/report.h"

namespace {

using kestrin::test::RunProgram;
using kestrin::test::TRunResult;
using kestrin::test::TScratchDir;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The sum, with its checks inside, as a teacher hands it out.
const std::string Exercise = std::string(
                                 "; expect M($004) = 00 00 00 00 0C\n"
                                 "  ;expect\tAC=12\n"
                                 "; expect PC = 400:L\n"
                                 "; expected results follow: not an expectation line\n"
                                 "; expect stop\n") +
                             kestrin::test::SumText();

TEST(FileExpectations, AreTheExpectLinesWithAnEqualsSign) {
  const std::vector<std::string> lines{"; expect M($004) = 00 00 00 00 0C", "  ;expect\tAC=12  ",
                                       "; expect stop", "; expect error DIVISION_BY_ZERO",
                                       "; expected AC=1", "LOAD M($002)", "; Expect AC=1",
                                       "; expect AC=twelve", "; expect XR=1"};
  std::vector<kestrin::TExpectation> valid;
  std::vector<kestrin::TExpectationResult> invalid;
  kestrin::FileExpectations(lines, valid, invalid);
  ASSERT_EQ(valid.size(), 2U);
  EXPECT_EQ(valid[0].Given, "M($004) = 00 00 00 00 0C");
  EXPECT_EQ(valid[1].Given, "AC=12");
  ASSERT_EQ(invalid.size(), 2U);
  EXPECT_EQ(invalid[0].Given, "AC=twelve");
  EXPECT_EQ(invalid[0].Result, kestrin::TCheckResult::Invalid);
  EXPECT_TRUE(Contains(invalid[0].Found, "'twelve' is neither a word")) << invalid[0].Found;
  EXPECT_EQ(invalid[1].Given, "XR=1");
}

TEST(Grading, FileExpectationsAreCheckedAfterTheGivenOnes) {
  TScratchDir dir;
  const std::string file = dir.Write("exercise.txt", Exercise);
  const TRunResult own = RunProgram({"--expect-from-file", "--expect", "MQ=0", file});
  EXPECT_EQ(own.Status, 0) << own.Out;
  EXPECT_TRUE(Contains(own.Out,
                       "expect:  MQ=0  passed\n"
                       "expect:  M($004) = 00 00 00 00 0C  passed\n"
                       "expect:  AC=12  passed\n"
                       "expect:  PC = 400:L  passed\n"
                       "status:  0\n"))
      << own.Out;
  // Without the option the lines are comments like any other.
  EXPECT_FALSE(Contains(RunProgram({file}).Out, "expect:"));

  // A student's wrong answer, and a mistyped check, both fail.
  std::string wrong = Exercise;
  wrong.replace(wrong.find("$00 00 00 00 07"), 15, "$00 00 00 00 08");
  wrong.insert(0, "; expect M($004) = 13 decimal\n");
  const TRunResult missed = RunProgram({"--expect-from-file", dir.Write("wrong.txt", wrong)});
  EXPECT_EQ(missed.Status, 4);
  EXPECT_TRUE(Contains(missed.Out,
                       "expect:  M($004) = 00 00 00 00 0C  FAILED, found 00 00 00 00 0D (13)\n"))
      << missed.Out;
  EXPECT_TRUE(Contains(missed.Out, "expect:  M($004) = 13 decimal  INVALID, ' 13 decimal' is neither"))
      << missed.Out;
  const nlohmann::json doc = nlohmann::json::parse(
      RunProgram({"--json", "--expect-from-file", dir.Write("wrong.txt", wrong)}).Out);
  const nlohmann::json& invalid = doc["files"][0]["expectations"].back();
  EXPECT_EQ(invalid["result"], "invalid");
  EXPECT_TRUE(Contains(invalid["problem"], "is neither a word"));
}

TEST(Grading, SummaryHasALineAFileAndTheCounts) {
  TScratchDir dir;
  const std::string sum = dir.Write("sum.txt", Exercise);
  const std::string loop = dir.Write("loop.txt", "JUMP M($000,0:19)\n");
  const std::string faulty = dir.Write("faulty.txt", "MOVE M($001)\n");
  const std::string empty = dir.Write("empty.txt", "");
  const std::string missing = (dir.Path / "missing.txt").string();
  const std::vector<std::string> files{sum, loop, faulty, sum, empty, missing};
  std::vector<std::string> args{"--summary", "--expect", "AC=12"};
  args.insert(args.end(), files.begin(), files.end());
  const TRunResult run = RunProgram(args);
  EXPECT_EQ(run.Status, 64);
  EXPECT_EQ(run.Out,
            sum + ": finished, 4 steps, status 0\n" +
            loop + ": endless, 1 steps, status 4, failed AC=12\n" +
            faulty + ": faulty_text, not run, status 1\n" +
            sum + ": finished, 4 steps, status 0\n" +
            empty + ": ran_past_memory, 2048 steps, status 4, failed AC=12\n" +
            missing + ": unreadable, not run, status 64\n"
            "== 6 files: 2 finished, 1 ran_past_memory, 1 endless, 1 faulty_text, 1 unreadable; "
            "2 with failed expectations; status 64\n");

  args.insert(args.begin(), "--json");
  const nlohmann::json doc = nlohmann::json::parse(RunProgram(args).Out);
  ASSERT_EQ(doc["files"].size(), files.size());
  EXPECT_EQ(doc["files"][1], nlohmann::json::parse(R"j({"file": ")j" + loop + R"j(",
      "outcome": "endless", "steps": 1, "status": 4, "failed": ["AC=12"]})j"));
  EXPECT_FALSE(doc["files"][2].contains("steps"));
  EXPECT_EQ(doc["counts"], nlohmann::json::parse(R"j({"files": 6, "finished": 2,
      "ran_past_memory": 1, "endless": 1, "faulty_text": 1, "unreadable": 1,
      "with_failed_expectations": 2})j"));
  EXPECT_EQ(doc["status"], 64);
}

TEST(Grading, JsonTellsHowTheRunEnded) {
  TScratchDir dir;
  const nlohmann::json doc = nlohmann::json::parse(
      RunProgram({"--json", dir.Write("sum.txt", Exercise), dir.Write("jump.txt", "JUMP M($7D0,20:39)\n"),
                  dir.Write("empty.txt", ""),
                  dir.Write("loop.txt", "LSH\nRSH\nLOAD M($003)\nJUMP M($001,0:19)\n$00 00 00 00 01\n")})
          .Out);
  const nlohmann::json& files = doc["files"];
  EXPECT_EQ(files[0]["outcome"], "finished");
  EXPECT_EQ(files[0]["ended_by"], nlohmann::json::parse(R"j({"cell": "001:R", "instruction": "HALT"})j"));
  EXPECT_EQ(files[1]["ended_by"],
            nlohmann::json::parse(R"j({"cell": "000:L", "instruction": "JUMP M($7D0,20:39)"})j"));
  EXPECT_EQ(files[2]["outcome"], "ran_past_memory");
  EXPECT_EQ(files[2]["status"], 5);
  EXPECT_FALSE(files[2].contains("ended_by"));
  // 000 LSH | RSH, 001 LOAD M($003) | JUMP M($001,0:19): AC is 1 from step 3.
  const nlohmann::json& loop = files[3];
  EXPECT_EQ(loop["outcome"], "endless");
  EXPECT_EQ(loop["status"], 6);
  EXPECT_EQ(loop["repeat"], nlohmann::json::parse(R"j({"first_step": 3, "period": 2,
      "lowest_cell": "001:L", "highest_cell": "001:R"})j"));
  EXPECT_EQ(loop["message"], "from step 3 the program repeats every 2 steps, cells 001:L\u2013001:R");
  EXPECT_EQ(loop["steps"], 4);
  EXPECT_EQ(doc["status"], 6);
}

struct TEscapeCase {
  const char* Name;
  std::string Text;
  std::string Shown;
  bool KeepLineBreaks = false;
};
void PrintTo(const TEscapeCase& c, std::ostream* os) { *os << c.Name; }

class Escaping : public testing::TestWithParam<TEscapeCase> {};

TEST_P(Escaping, ShowsEveryByteThatCouldDriveATerminal) {
  EXPECT_EQ(kestrin::EscapedText(GetParam().Text, GetParam().KeepLineBreaks), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Escaping,
    testing::Values(
        TEscapeCase{"plain", "LOAD M($002)  ; sum", "LOAD M($002)  ; sum"},
        TEscapeCase{"utf8_and_tab", "gr\xC3\xBC\xC3\x9F\t\xE2\x80\x93 \xF0\x9F\x98\x80",
                    "gr\xC3\xBC\xC3\x9F\t\xE2\x80\x93 \xF0\x9F\x98\x80"},
        TEscapeCase{"title_sequence", "\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
        TEscapeCase{"clear_screen", "\x1B[2J", "\\x1B[2J"},
        TEscapeCase{"nul_and_del", std::string("a\0b\x7F", 4), "a\\x00b\\x7F"},
        TEscapeCase{"line_breaks", "one\ntwo\rthree", "one\\ntwo\\rthree"},
        TEscapeCase{"line_breaks_kept", "one\ntwo\rthree", "one\ntwo\\rthree", true},
        TEscapeCase{"c1_control", "\xC2\x9B" "2J \xC2\xA0", "\\xC2\\x9B2J \xC2\xA0"},
        TEscapeCase{"not_utf8", "\xFC\x9B\xC3 \xE0\x80\x80 \xED\xA0\x80",
                    "\\xFC\\x9B\\xC3 \\xE0\\x80\\x80 \\xED\\xA0\\x80"},
        // A backslash doubled only where it could be read as an escape.
        TEscapeCase{"backslashes", "C:\\temp\\x \\n \\\\ \\\x1B end\\",
                    "C:\\temp\\\\x \\\\n \\\\\\ \\\\\\x1B end\\"}),
    [](const testing::TestParamInfo<TEscapeCase>& info) { return std::string(info.param.Name); });

TEST(Grading, TheTerminalIsSafeFromTheFilesItGrades) {
  TScratchDir dir;
  const std::string bytes = std::string("LOAD M($002)\n\x1B]0;owned\x07\x1B[2J\n") +
                            std::string("MOVE\0M($001)\n", 13) + "; expect AC=\x1B[31m\n";
  const std::string file = dir.Write("bad\x1B[2J\nname.txt", bytes);
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--expect-from-file"}, {"--expect-from-file", "--summary"}}) {
    std::vector<std::string> args = options;
    args.push_back(file);
    const TRunResult run = RunProgram(args);
    EXPECT_EQ(run.Status, 4);
    EXPECT_FALSE(Contains(run.Out, "\x1B")) << run.Out;
    EXPECT_FALSE(Contains(run.Out, std::string(1, '\0'))) << run.Out;
    EXPECT_FALSE(Contains(run.Out, "\x07")) << run.Out;
    EXPECT_TRUE(Contains(run.Out, "bad\\x1B[2J\\nname.txt")) << run.Out;
  }
  const TRunResult run = RunProgram({"--expect-from-file", file});
  EXPECT_EQ(run.Out.rfind("== " + (dir.Path / "bad\\x1B[2J\\nname.txt").string() + "\n", 0), 0U)
      << run.Out;
  EXPECT_TRUE(Contains(run.Out, "on the line 2 - \"\\x1B]0;owned\\x07\\x1B[2J\"\n")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "on the line 3 - \"MOVE\\x00M($001)\"\n")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "expect:  AC=\\x1B[31m  INVALID, '\\x1B[31m' is neither"))
      << run.Out;
  // The JSON holds the names and lines as they are, in its own escapes.
  const nlohmann::json doc = nlohmann::json::parse(RunProgram({"--json", file}).Out);
  EXPECT_EQ(doc["files"][0]["file"], file);
}

TEST(Grading, AReaderThatGoesAwayIsReported) {
  TScratchDir dir;
  const std::string file = dir.Write("sum.txt", Exercise);
  const TRunResult run = RunProgram({file, file}, kestrin::test::TOutput::ClosedPipe);
  EXPECT_EQ(run.Status, 74);
  EXPECT_EQ(run.Err, "kestrin-run: cannot write the report: Broken pipe\n");
}

// 200,005 steps, far more than the history holds, in the memory of a run of
// 5: no step leaves a record behind.
TEST(Grading, LongRunsKeepToFlatMemory) {
  TScratchDir dir;
  const auto countDown = [&](const std::string& name, const std::string& from) {
    return dir.Write(name, "LOAD M($003)\nSUB M($004)\nSTOR M($003)\nJUMP+ M($000,0:19)\nHALT\n"
                           "LSH\n$00 00 00 " + from + "\n$00 00 00 00 01\n");
  };
  const TRunResult shortRun = RunProgram({"--max-steps", "1000000", countDown("short.txt", "00 00")});
  const TRunResult longRun = RunProgram({"--max-steps", "1000000", countDown("long.txt", "C3 50")});
  EXPECT_EQ(shortRun.Status, 0);
  EXPECT_TRUE(Contains(shortRun.Out, "steps:   5\n")) << shortRun.Out;
  EXPECT_EQ(longRun.Status, 0);
  EXPECT_TRUE(Contains(longRun.Out, "steps:   200005\n")) << longRun.Out;
  EXPECT_LT(longRun.MaxResidentKb, shortRun.MaxResidentKb + 1024)
      << longRun.MaxResidentKb << " kB against " << shortRun.MaxResidentKb << " kB";
}

}  // namespace
