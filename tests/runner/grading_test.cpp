// Grading a class with kestrin-run: the files' own expectations, the summary,
// a terminal kept safe from what the files hold, a reader that goes away,
// and long runs in flat memory.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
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
                                 "; the results expected are these\n"
                                 "; expect halt\n") +
                             kestrin::test::SumText();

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
                       "expect:  halt  passed\n"
                       "status:  0\n"))
      << own.Out;
  // Without the option the lines are not checked, and how many files hold
  // them is said once, on standard error and in the JSON.
  const TRunResult plain = RunProgram({file});
  EXPECT_FALSE(Contains(plain.Out, "expect:"));
  EXPECT_EQ(plain.Err, "kestrin-run: 1 file holds \"; expect\" lines, not checked without --expect-from-file\n");
  const std::string bare = dir.Write("bare.txt", "HALT\n");
  const TRunResult many = RunProgram({"--json", file, bare, file});
  EXPECT_EQ(many.Err, "kestrin-run: 2 files hold \"; expect\" lines, not checked without --expect-from-file\n");
  EXPECT_EQ(nlohmann::json::parse(many.Out)["files_with_unasked_checks"], 2);
  const TRunResult asked = RunProgram({"--json", "--expect-from-file", file, bare});
  EXPECT_EQ(asked.Err, "");
  EXPECT_EQ(nlohmann::json::parse(asked.Out)["files_with_unasked_checks"], 0);
  EXPECT_EQ(RunProgram({bare}).Err, "");

  // A student's wrong answer fails; a mistyped check makes the file's
  // status 65, with the line and why.
  std::string wrong = Exercise;
  wrong.replace(wrong.find("$00 00 00 00 07"), 15, "$00 00 00 00 08");
  const TRunResult failed = RunProgram({"--expect-from-file", dir.Write("wrong.txt", wrong)});
  EXPECT_EQ(failed.Status, 4);
  EXPECT_TRUE(Contains(failed.Out,
                       "expect:  M($004) = 00 00 00 00 0C  FAILED, found 00 00 00 00 0D (13)\n"))
      << failed.Out;
  wrong.insert(0, "; expect M($004) = 13 decimal\n");
  const TRunResult missed = RunProgram({"--expect-from-file", dir.Write("wrong.txt", wrong)});
  EXPECT_EQ(missed.Status, 65);
  EXPECT_TRUE(Contains(missed.Out, "expect:  M($004) = 13 decimal  INVALID, line 1: '13 decimal' is neither"))
      << missed.Out;
  const nlohmann::json doc = nlohmann::json::parse(
      RunProgram({"--json", "--expect-from-file", dir.Write("wrong.txt", wrong)}).Out);
  const nlohmann::json& invalid = doc["files"][0]["expectations"].back();
  EXPECT_EQ(invalid["result"], "invalid");
  EXPECT_EQ(invalid["line"], 1);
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
  EXPECT_EQ(run.Status, 66);
  EXPECT_EQ(run.Out,
            sum + ": finished, 4 steps, status 0\n" +
            loop + ": endless, 65535 steps, status 4, failed AC=12\n" +
            faulty + ": faulty_text, not run, status 1, not checked AC=12\n" +
            sum + ": finished, 4 steps, status 0\n" +
            empty + ": ran_past_memory, 2048 steps, status 4, failed AC=12\n" +
            missing + ": unreadable, not run, status 66, not checked AC=12\n"
            "== 6 files: 2 finished, 1 ran_past_memory, 1 endless, 1 faulty_text, 1 unreadable; "
            "4 failed (an expectation failed or was not checked); status 66\n");

  args.insert(args.begin(), "--json");
  const nlohmann::json doc = nlohmann::json::parse(RunProgram(args).Out);
  ASSERT_EQ(doc["files"].size(), files.size());
  EXPECT_EQ(doc["files"][1], nlohmann::json::parse(R"j({"file": ")j" + loop + R"j(",
      "outcome": "endless", "steps": 65535, "status": 4, "passed": false, "failed": ["AC=12"],
      "not_checked": []})j"));
  // A faulty text is no pass, though none of its expectations failed.
  EXPECT_FALSE(doc["files"][2].contains("steps"));
  EXPECT_EQ(doc["files"][2]["passed"], false);
  EXPECT_EQ(doc["files"][2]["not_checked"], nlohmann::json::parse(R"j(["AC=12"])j"));
  EXPECT_EQ(doc["files"][0]["passed"], true);
  EXPECT_EQ(doc["counts"], nlohmann::json::parse(R"j({"files": 6, "finished": 2,
      "ran_past_memory": 1, "endless": 1, "faulty_text": 1, "unreadable": 1,
      "failed": 4, "with_failed_expectations": 4})j"));
  EXPECT_EQ(doc["status"], 66);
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
  // Judged at the step limit, as the window shows it: 65535 = 2 + 2 x 32766
  // + 1, one step into a round.
  EXPECT_EQ(loop["steps"], 65535);
  EXPECT_EQ(loop["cell"], "001:R");
  EXPECT_EQ(doc["status"], 6);
}

// One row for EscapedText: the bytes given, the text wanted, and whether line feeds are to pass
// through. Text is a std::string because one row holds a NUL byte, at which a char pointer would
// seem to end.
struct TEscapeCase {
  const char* Name;
  std::string Text;
  std::string Shown;
  bool KeepLineBreaks = false;
};
// gtest finds this overload through the namespace of its argument, so it must stay beside the
// struct. Printing the name keeps the raw control bytes of Text out of the test's own output.
void PrintTo(const TEscapeCase& c, std::ostream* os) { *os << c.Name; }

class Escaping : public testing::TestWithParam<TEscapeCase> {};

TEST_P(Escaping, ShowsEveryByteThatCouldDriveATerminal) {
  EXPECT_EQ(kestrin::EscapedText(GetParam().Text, GetParam().KeepLineBreaks), GetParam().Shown);
}

// Literals are split where a hexadecimal escape would swallow the next character: "\x9B" "2J" is
// one byte and two letters. \xC2\x9B is a C1 control in valid UTF-8 and is shown as its two bytes,
// while \xC2\xA0, a no-break space, passes. The not_utf8 row holds stray bytes, a cut-off
// sequence, an overlong form and a surrogate. In the last row \t stays as it is, since a tab is
// not written as an escape, but \x and \n get a second backslash.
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
    EXPECT_EQ(run.Status, 65);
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
  EXPECT_TRUE(Contains(run.Out, "expect:  AC=\\x1B[31m  INVALID, line 4: '\\x1B[31m' is neither"))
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
  EXPECT_TRUE(run.Err.ends_with("kestrin-run: cannot write the report: Broken pipe\n")) << run.Err;
}

// 200,005 steps, far more than the history holds, in the memory of a run of
// 5: no step leaves a record behind.
TEST(Grading, LongRunsKeepToFlatMemory) {
  TScratchDir dir;
  // A round is LOAD, SUB, STOR and JUMP+, and the jump is still taken at 0. From N there are N + 1
  // rounds and the HALT, so 4 * (N + 1) + 1 steps: 5 for 0, and 200,005 for C3 50, which is
  // 50,000. The LSH fills 002:R, so that the counter lands in word 003 and the 1 in word 004.
  const auto countDown = [&](const std::string& name, const std::string& from) {
    return dir.Write(name, "LOAD M($003)\nSUB M($004)\nSTOR M($003)\nJUMP+ M($000,0:19)\nHALT\n"
                           "LSH\n$00 00 00 " + from + "\n$00 00 00 00 01\n");
  };
  const TRunResult shortRun = RunProgram({"--max-steps", "1000000", countDown("short.txt", "00 00")});
  // The limit has to be raised, because the default of 65535 steps would stop the long run before
  // its HALT.
  const TRunResult longRun = RunProgram({"--max-steps", "1000000", countDown("long.txt", "C3 50")});
  EXPECT_EQ(shortRun.Status, 0);
  EXPECT_TRUE(Contains(shortRun.Out, "steps:   5\n")) << shortRun.Out;
  EXPECT_EQ(longRun.Status, 0);
  EXPECT_TRUE(Contains(longRun.Out, "steps:   200005\n")) << longRun.Out;
  // Both runs have the same program and options and differ in the start value. The margin of 1 MB
  // is about 5 bytes for each of the 200,005 steps, so even a tiny record per step would go over
  // it.
  EXPECT_LT(longRun.MaxResidentKb, shortRun.MaxResidentKb + 1024)
      << longRun.MaxResidentKb << " kB against " << shortRun.MaxResidentKb << " kB";
}

// A trace is written as the run goes: a traced run of 200,005 steps, as text
// and as JSON, in the memory of a traced run of 5, and beyond the steps a
// trace once was limited to.
TEST(Grading, LongTracesKeepToFlatMemory) {
  TScratchDir dir;
  const auto countDown = [&](const std::string& name, const std::string& from) {
    return dir.Write(name, "LOAD M($003)\nSUB M($004)\nSTOR M($003)\nJUMP+ M($000,0:19)\nHALT\n"
                           "LSH\n$00 00 00 " + from + "\n$00 00 00 00 01\n");
  };
  const std::string shortFile = countDown("short.txt", "00 00");
  const std::string longFile = countDown("long.txt", "C3 50");
  for (const bool json : {false, true}) {
    SCOPED_TRACE(json ? "json" : "text");
    std::vector<std::string> args{"--trace", "--max-steps", "2000000"};
    if (json) args.push_back("--json");
    args.push_back(shortFile);
    const TRunResult shortRun = RunProgram(args);
    // The file is swapped while the options stay, which works as long as it is the last argument.
    args.back() = longFile;
    const TRunResult longRun = RunProgram(args);
    EXPECT_EQ(shortRun.Status, 0);
    EXPECT_EQ(longRun.Status, 0);
    // A trace kept whole took some 230 MB here. The margin leaves room for
    // what AddressSanitizer keeps of freed memory, a few megabytes.
    EXPECT_LT(longRun.MaxResidentKb, shortRun.MaxResidentKb + 32 * 1024)
        << longRun.MaxResidentKb << " kB against " << shortRun.MaxResidentKb << " kB";
    if (json) {
      const nlohmann::json doc = nlohmann::json::parse(longRun.Out);
      const nlohmann::json& trace = doc["files"][0]["trace"];
      // ASSERT and not EXPECT, because back() on an empty array would be undefined.
      ASSERT_EQ(trace.size(), 200005U);
      // The last round takes 0 to -1, and AC shows it as sign and magnitude: 80 for the sign, then
      // a 1. The HALT changed no word, so its step has no "changed" key.
      EXPECT_EQ(trace.back(), nlohmann::json::parse(R"j({"step": 200005, "cell": "002:L",
          "instruction": "HALT", "ac": "80 00 00 00 01", "mq": "00 00 00 00 00"})j"));
      EXPECT_EQ(doc["files"][0]["steps"], 200005);
    } else {
      // The line feed in front ties the match to the start of a line. The failure message is cut
      // to 200 characters, as the trace has a line for each of the 200,005 steps.
      EXPECT_TRUE(Contains(longRun.Out, "\nstep 200005  002:L  HALT ")) << longRun.Out.substr(0, 200);
    }
  }
}

// The run's end as an expectation: a run that ends as expected gives 0
// whatever its end, one that ends otherwise 4, with what happened.
TEST(Grading, TheRunsEndIsAnExpectation) {
  TScratchDir dir;
  const std::string sum = dir.Write("sum.txt", kestrin::test::SumText());
  const std::string divide = dir.Write("divide.txt", "LOAD M($001)\nDIV M($002)\n$00 00 00 00 2A\n$00 00 00 00 00\n");
  const std::string loop = dir.Write("loop.txt", "JUMP M($000,0:19)\n");
  // The jump goes back to the ADD in 000:R and not to the LOAD, and the sum grows with each round.
  // No state comes back, so this run ends at the step limit and is not called endless.
  const std::string counting = dir.Write(
      "count.txt", "LOAD M($002)\nADD M($003)\nSTOR M($002)\nJUMP M($000,20:39)\n$00 00 00 00 00\n$00 00 00 00 01\n");
  const std::string empty = dir.Write("empty.txt", "");
  const std::string jump = dir.Write("jump.txt", "JUMP M($7D0,20:39)\n");
  // Status is the exit status wanted and also picks the line looked for: with 0 the check must
  // read passed, otherwise FAILED followed by Found.
  struct TCase {
    std::string File;
    std::string Expect;
    int Status;
    std::string Found;  // for a failed one
  };
  // "finished" is the wider word: it holds for a HALT and for a jump beyond memory, while "halt"
  // holds for the HALT alone. An end that was expected gives 0 even where the run by itself would
  // give 2, 3, 5 or 6.
  for (const TCase& c : {TCase{sum, "halt", 0, ""}, TCase{sum, "finished", 0, ""},
                         TCase{jump, "finished", 0, ""},
                         TCase{jump, "halt", 4, "finished by a jump beyond memory"},
                         TCase{divide, "error DIVISION_BY_ZERO", 0, ""},
                         TCase{divide, "error ACCESS_VIOLATION", 4, "error DIVISION_BY_ZERO"},
                         TCase{divide, "halt", 4, "error DIVISION_BY_ZERO"},
                         TCase{loop, "endless", 0, ""}, TCase{loop, "stop", 4, "endless"},
                         TCase{counting, "stop", 0, ""}, TCase{counting, "finished", 4, "stop"},
                         TCase{empty, "ran past memory", 0, ""}, TCase{empty, "finished", 4, "ran past memory"},
                         TCase{sum, "steps <= 4", 0, ""}, TCase{sum, "steps <= 3", 4, "4 steps"},
                         TCase{sum, "only M($004) change", 0, ""},
                         TCase{sum, "only M($005), M($006) change", 4, "M($004) changed too"}}) {
    SCOPED_TRACE(c.File + ": " + c.Expect);
    const TRunResult run = RunProgram({"--expect", c.Expect, c.File});
    EXPECT_EQ(run.Status, c.Status) << run.Out;
    EXPECT_TRUE(Contains(run.Out, "expect:  " + c.Expect + "  " +
                                      (c.Status == 0 ? std::string("passed") : "FAILED, found " + c.Found) + "\n"))
        << run.Out;
  }
  // In the file too; and with the end expected, a failed word still fails.
  const std::string own = dir.Write("own.txt", std::string("; EXPECT error DIVISION_BY_ZERO\n; expect AC = 42\n") +
                                                   "LOAD M($001)\nDIV M($002)\n$00 00 00 00 2A\n$00 00 00 00 00\n");
  // The division fails as expected and leaves 42 in AC, so both checks of the file pass. Adding
  // MQ=1 must bring 4 although the end is still the expected one.
  EXPECT_EQ(RunProgram({"--expect-from-file", own}).Status, 0);
  EXPECT_EQ(RunProgram({"--expect-from-file", "--expect", "MQ=1", own}).Status, 4);
  // Without it, the statuses stay those of the ends, and a failed run is no
  // pass in the summary.
  EXPECT_EQ(RunProgram({own}).Status, 2);
  EXPECT_EQ(nlohmann::json::parse(RunProgram({"--json", "--summary", own}).Out)["files"][0]["passed"], false);
  EXPECT_EQ(nlohmann::json::parse(RunProgram({"--json", "--summary", "--expect-from-file", own}).Out)["files"][0]["passed"],
            true);
}

// Every kind of unreadable "; expect" line is reported with its file, line
// and why; the file is no pass (65) and the others are still graded.
TEST(Grading, UnreadableExpectLinesAreReported) {
  TScratchDir dir;
  const std::string bad = dir.Write("bad.txt", std::string("; expect AC = 12\n; Expect M($4) = 12\n"
                                                           "; expect finish\n; expect steps < 5\n"
                                                           "; expect only AC change\n; expectation: 12\n") +
                                                   kestrin::test::SumText());
  const std::string good = dir.Write("good.txt", std::string("; expect AC = 12\n") + kestrin::test::SumText());
  const TRunResult run = RunProgram({"--expect-from-file", bad, good});
  EXPECT_EQ(run.Status, 65);
  for (const char* part : {"expect:  AC = 12  passed\n", "expect:  M($4) = 12  INVALID, line 2: ",
                           "expect:  finish  INVALID, line 3: ", "expect:  steps < 5  INVALID, line 4: ",
                           "expect:  only AC change  INVALID, line 5: ",
                           "expect:  expectation: 12  INVALID, line 6: ", "== " /* the second file */}) {
    EXPECT_TRUE(Contains(run.Out, part)) << part << "\n" << run.Out;
  }
  EXPECT_TRUE(Contains(run.Out, "== " + good + "\n")) << run.Out;
  const nlohmann::json doc = nlohmann::json::parse(RunProgram({"--json", "--expect-from-file", bad, good}).Out);
  EXPECT_EQ(doc["files"][0]["status"], 65);
  EXPECT_EQ(doc["files"][1]["status"], 0);
  EXPECT_EQ(doc["files"][0]["expectations"][1]["line"], 2);
  EXPECT_EQ(doc["files"][0]["expectations"][1]["result"], "invalid");
}

// The grade book: a row a file, a column an expectation; quoted where a
// spreadsheet needs it.
TEST(Grading, CsvIsAGradeBook) {
  // Expectations with the same text share a column: the given one comes first, then those of the
  // files. AC = 12 stands in all three files and has one column. halt stands in sum.txt alone, so
  // the other rows leave that field empty. The faulty text was not run, so its steps are empty too
  // and its checks read "not checked".
  TScratchDir dir;
  const std::string sum = dir.Write("sum.txt", std::string("; expect AC = 12\n; expect halt\n") + kestrin::test::SumText());
  const std::string faulty = dir.Write("faulty, \"1\".txt", "; expect AC = 12\nMOVE M($001)\n");
  const std::string wrong = dir.Write("=wrong.txt", "; expect AC = 12\nHALT\n");
  const TRunResult run = RunProgram({"--csv", "--expect-from-file", "--expect", "steps <= 10", sum, faulty, wrong});
  EXPECT_EQ(run.Status, 4);
  // The name holds a comma and quotes, so the field is put in quotes and each quote inside it is
  // doubled. Rows end in CR LF.
  const std::string quoted = "\"" + (dir.Path / "faulty, \"\"1\"\".txt").string() + "\"";
  EXPECT_EQ(run.Out, "file,outcome,status,steps,steps <= 10,AC = 12,halt\r\n" + sum +
                         ",finished,0,4,passed,passed,passed\r\n" + quoted +
                         ",faulty_text,1,,not checked,not checked,\r\n" + (dir.Path / "=wrong.txt").string() +
                         ",finished,4,1,passed,failed,\r\n");
  EXPECT_EQ(RunProgram({"--csv", "--trace", sum}).Status, 64);
}

// A name that begins with a TAB is guarded as a formula is; a name with a
// line break is written as it is, quoted; a check written two ways is one
// column, headed as the guide writes it.
TEST(Grading, CsvGuardsAndJoinsItsColumns) {
  TScratchDir dir;
  std::filesystem::current_path(dir.Path);
  dir.Write("\t=1+1.txt", std::string("; expect M($004) = 12\n") + kestrin::test::SumText());
  dir.Write("two\nlines.txt", std::string("; expect m ( $004 ) = +12\n; expect Steps<=9\n") +
                                    kestrin::test::SumText());
  const TRunResult run =
      RunProgram({"--csv", "--expect-from-file", "--expect", "steps <= 09", "\t=1+1.txt", "two\nlines.txt"});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out,
            "file,outcome,status,steps,steps <= 9,M($004) = 12\r\n"
            "'\t=1+1.txt,finished,0,4,passed,passed\r\n"
            "\"two\nlines.txt\",finished,0,4,passed,passed\r\n");
  std::filesystem::current_path(std::filesystem::temp_directory_path());
}

// What the JSON escapes as it does the C0 controls: DEL and the C1 controls.
TEST(Grading, JsonEscapesEveryControlInNames) {
  TScratchDir dir;
  const std::string file = dir.Write("a\x7F" "b\xC2\x9B" "c\x01.txt", "HALT\n");
  const TRunResult run = RunProgram({"--json", file});
  EXPECT_EQ(run.Status, 0);
  EXPECT_TRUE(Contains(run.Out, "a\\u007fb\\u009bc\\u0001.txt")) << run.Out;
  EXPECT_FALSE(Contains(run.Out, "\x7F"));
  EXPECT_FALSE(Contains(run.Out, "\xC2\x9B"));
  EXPECT_EQ(nlohmann::json::parse(run.Out)["files"][0]["file"], file);
}

// After "--", a name that begins with "-" is a file like any other.
TEST(Grading, FilesNamedLikeOptionsAreGradedAfterTheSeparator) {
  TScratchDir dir;
  const std::string sum = dir.Write("sum.txt", kestrin::test::SumText());
  std::filesystem::current_path(dir.Path);
  dir.Write("--json", kestrin::test::SumText());
  dir.Write("-x.txt", kestrin::test::SumText());
  const TRunResult run = RunProgram({"--summary", "--", "--json", "-x.txt", sum});
  EXPECT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out, "--json: finished, 4 steps, status 0\n-x.txt: finished, 4 steps, status 0\n" + sum +
                         ": finished, 4 steps, status 0\n== 3 files: 3 finished; 0 failed (an expectation "
                         "failed or was not checked); status 0\n");
  // A flag before "--" takes no value: the name after "--" is still a file.
  std::filesystem::remove(dir.Path / "--json");
  for (const char* flag : {"--summary", "--json", "--csv", "--trace", "--memory", "--expect-from-file"}) {
    const TRunResult flagged = RunProgram({flag, "--", "-x.txt"});
    EXPECT_EQ(flagged.Status, 0) << flag << "\n" << flagged.Err;
    EXPECT_TRUE(Contains(flagged.Out, "-x.txt")) << flag;
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path());
}

// A folder of submissions where a shell's * puts file names among the
// options: before "--" the whole call is refused, nothing graded; after it
// each file is graded exactly as the same text under a plain name.
TEST(Grading, NoFileNameActsAsAnOption) {
  TScratchDir dir;
  std::filesystem::current_path(dir.Path);
  const std::string endless = "LOAD M($002)\nSTOR M($004)\nJUMP M($001,0:19)\n$00 00 00 00 2A\n";
  // In the order of the shell's *: "-" before the letters.
  const std::pair<std::string, std::string> odd[] = {
      {"--expect-from-file", "MOVE M($001)\n"},
      {"--expect=stop", endless},
      {"--max-steps=3", kestrin::test::SumText()},
      {"a01.txt", kestrin::test::SumText()},
  };
  std::vector<std::string> names;
  for (const auto& [name, text] : odd) {
    dir.Write(name, text);
    names.push_back(name);
  }
  std::vector<std::string> args{"--summary", "--expect", "halt"};
  args.insert(args.end(), names.begin(), names.end());
  const TRunResult refused = RunProgram(args);
  EXPECT_EQ(refused.Status, 64);
  EXPECT_EQ(refused.Out, "");
  EXPECT_EQ(refused.Err,
            "kestrin-run: '--expect-from-file' names a file and reads as an option; nothing is run, and "
            "files are given after \"--\": kestrin-run [OPTIONS] -- FILE...\n"
            "Run with --help for more information.\n");

  args.insert(args.begin() + 3, "--");
  const TRunResult graded = RunProgram(args);
  std::vector<std::string> plainArgs{"--summary", "--expect", "halt"};
  for (std::size_t i = 0; i < std::size(odd); ++i)
    plainArgs.push_back(dir.Write("plain" + std::to_string(i) + ".txt", odd[i].second));
  const TRunResult plain = RunProgram(plainArgs);
  std::string expected = plain.Out;
  for (std::size_t i = 0; i < std::size(odd); ++i) {
    const std::string stand = plainArgs[3 + i];
    expected.replace(expected.find(stand), stand.size(), odd[i].first);
  }
  EXPECT_EQ(graded.Out, expected);
  EXPECT_EQ(graded.Status, plain.Status);
  EXPECT_EQ(graded.Status, 4);  // the endless one is no HALT
  EXPECT_TRUE(Contains(graded.Out, "a01.txt: finished, 4 steps, status 0\n")) << graded.Out;
  std::filesystem::current_path(std::filesystem::temp_directory_path());
}

// A report that cannot be written ends the call at once (74), however long
// the run it traces would be: into a full device, or a pipe whose reader has
// read one byte and gone. --help and --version say nothing of the sort.
TEST(Grading, AFailedWriteEndsTheCallAtOnce) {
  TScratchDir dir;
  const std::string count = dir.Write("count.txt",
                                      "LOAD M($002)\nADD M($003)\nSTOR M($002)\nJUMP M($000,20:39)\n"
                                      "$00 00 00 00 00\n$00 00 00 00 01\n");
  using kestrin::test::TOutput;
  for (const TOutput output : {TOutput::Full, TOutput::OneByteReader, TOutput::ClosedPipe}) {
    for (const std::vector<std::string>& form : {std::vector<std::string>{"--trace"}, {"--json", "--trace"}}) {
      std::vector<std::string> args = form;
      args.insert(args.end(), {"--max-steps", "1000000000000", count, count});
      // Tracing the whole run would take hours.
      const TRunResult run = RunProgram(args, output, std::chrono::seconds(10));
      EXPECT_EQ(run.Status, 74) << form.size();
      EXPECT_TRUE(Contains(run.Err, "kestrin-run: cannot write the report: ")) << run.Err;
    }
  }
  EXPECT_EQ(RunProgram({"--help"}, TOutput::Full).Status, 0);
  EXPECT_EQ(RunProgram({"--version"}, TOutput::Full).Status, 0);
}

}  // namespace
