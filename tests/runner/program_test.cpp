// kestrin-run as a user runs it: program files and arguments in, the report
// and the exit status out.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "program_text/checker.h"
#include "tests/support/programs.h"
#include "run_program.h"

namespace {

using kestrin::test::RunProgram;
using kestrin::test::TRunResult;
using kestrin::test::TScratchDir;


// 000 LOAD M($001) | DIV M($002), 001 42, 002 0: fails in 000:R.
constexpr const char* DivideByZero =
    "LOAD M($001)\n"
    "DIV M($002)\n"
    "$00 00 00 00 2A\n"
    "$00 00 00 00 00\n";

constexpr const char* Faulty =
    "LOAD M($002)\n"
    "MOVE M($001)\n"
    "\n"
    "HALT\n";

// A plain substring search, so a part may begin in mid-line. A part made of several lines also
// fixes that these lines follow each other directly, which is how the tests below check the order
// of the report.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The whole report is compared here, not parts of it, so a line added to, dropped from or moved in
// the text output shows up in this test first. The sum is 5 + 7 = 12, or 0C, stored into M($004).
// After the HALT the cell is 400:L, the first half beyond the 1024 words of memory.
TEST(Runner, FinishingProgramShowsItsEndState) {
  TScratchDir dir;
  const std::string file = dir.Write("sum.txt", kestrin::test::SumText());
  const TRunResult run = RunProgram({file});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out,
            "== " + file + "\n"
            "outcome: finished at the HALT in 001:R\n"
            "steps:   4\n"
            "AC:      00 00 00 00 0C  12\n"
            "MQ:      00 00 00 00 00  0\n"
            "cell:    400:L\n"
            "changed: M($004) 00 00 00 00 00 -> 00 00 00 00 0C\n"
            "status:  0\n");
  // A run that finishes leaves the error stream empty; the report goes to standard output alone.
  EXPECT_EQ(run.Err, "");
}

// The sum with its ADD one word off, onto the result word: it finishes as
// before, with the same status, and the warning is listed with its line, in
// the text and in the JSON.
TEST(Runner, ListsAddressWarningsWithoutChangingTheStatus) {
  TScratchDir dir;
  // A copy, so that the lines shared with other tests keep their ADD.
  std::vector<std::string> lines = kestrin::test::SumLines;
  lines[2] = "ADD M($004)";
  std::string text;
  // The parentheses make both appends go to text: first the line, then its line end. Without them
  // the line end would be appended to line, which is const.
  for (const std::string& line : lines) (text += line) += '\n';
  const std::string file = dir.Write("slip.txt", text);

  const TRunResult run = RunProgram({file});
  EXPECT_EQ(run.Status, 0);
  // One part from the change to the status, so it also fixes the place of the warning: after the
  // changed words and directly before the status.
  EXPECT_TRUE(Contains(run.Out,
                       "changed: M($004) 00 00 00 00 00 -> 00 00 00 00 05\n"
                       "warning: line 7: no instruction names the data word $003, no run reaches it and "
                       "no address modification can reach it\n"
                       "status:  0\n"))
      << run.Out;

  // The slipped program and the good one go into one call, to show that a warning stays with its
  // own file.
  const TRunResult json = RunProgram({"--json", file, dir.Write("sum.txt", kestrin::test::SumText())});
  EXPECT_EQ(json.Status, 0);
  // A copy and not a reference: the parsed document is a temporary that is gone after this
  // statement.
  const nlohmann::json files = nlohmann::json::parse(json.Out)["files"];
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[0]["status"], 0);
  ASSERT_EQ(files[0]["warnings"].size(), 1U);
  // The two sides are compared as JSON values, so spacing and the order of the keys do not matter.
  EXPECT_EQ(files[0]["warnings"][0], nlohmann::json::parse(R"j({"line": 7, "reason":
      "no instruction names the data word $003, no run reaches it and no address modification can reach it"})j"));
  // A file without warnings has an empty array here; a missing or null entry would not be equal to
  // it.
  EXPECT_EQ(files[1]["warnings"], nlohmann::json::array());
}

// 000 LOAD M($002) | ADD M($003), 001 STOR M($002) | JUMP M($000,20:39): a
// count that grows for ever and so never repeats the state.
constexpr const char* Counting =
    "LOAD M($002)\nADD M($003)\nSTOR M($002)\nJUMP M($000,20:39)\n"
    "$00 00 00 00 00\n$00 00 00 00 01\n";

// 000 LOAD M($010) twice, then a round of 8 halves from 001:L to 004:R that
// adds, stores, subtracts and stores again, and jumps back to 001:L: from
// step 3 the state repeats every 8 steps.
constexpr const char* Period8 =
    "LOAD M($010)\nLOAD M($010)\nADD M($011)\nSTOR M($012)\nLOAD M($010)\nSUB M($011)\n"
    "STOR M($012)\nLOAD M($012)\nLOAD M($010)\nJUMP M($001,0:19)\n";

// A count down from 50,000 in M($003), 4 steps a round, 200,004 steps in
// all, and then in 002:L the given end.
std::string CountDown(const std::string& end) {
  // JUMP+ is also taken at AC 0, so the rounds go on until the count is -1: 50,001 rounds of 4
  // steps make the 200,004. The given end is then step 200,005, in 002:L. C3 50 is 50,000 and
  // lands in word 003, after the six instructions that fill words 000 to 002.
  return "LOAD M($003)\nSUB M($004)\nSTOR M($003)\nJUMP+ M($000,0:19)\n" + end +
         "\nLSH\n$00 00 00 C3 50\n$00 00 00 00 01\n";
}

// 000 LOAD M($002) | STOR M($3FF), 001 LOAD M($003) | JUMP M($3FF,20:39):
// the word into the last word of memory, AC := M($003), and on to 3FF:R.
std::string LastHalf(const std::string& last, const std::string& ac) {
  // The "$" is added here, so callers give the bytes alone. Each half of a word is five
  // hexadecimal digits, two of opcode and three of address: in 00 00 00 F4 00 the right half is
  // 0F400, a JUMP+ to word $400. AC is loaded after the STOR, and its sign then decides whether
  // that JUMP+ is taken.
  return "LOAD M($002)\nSTOR M($3FF)\nLOAD M($003)\nJUMP M($3FF,20:39)\n$" + last + "\n$" + ac +
         "\n";
}

// One program with the report it must give. Name also becomes the name of the test, so it has to
// be unique and made of letters, digits and underscores.
struct TOutcomeCase {
  const char* Name;
  std::string Text;
  int Status;
  std::vector<std::string> Parts;  // each must appear in the report
  // Options placed before the file name. The default lets a case that needs none leave them out.
  std::vector<std::string> Args = {};
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. It makes a failing case print its name and not the bytes of the struct.
void PrintTo(const TOutcomeCase& c, std::ostream* os) { *os << c.Name; }

class RunnerOutcome : public testing::TestWithParam<TOutcomeCase> {};

// Writes the text of the case to a file, runs it and checks the exit status together with the
// report. The parts are looked up one by one, so their order among themselves is free; only the
// lines inside one part are tied together.
TEST_P(RunnerOutcome, IsReportedWithItsStatus) {
  TScratchDir dir;
  std::vector<std::string> args = GetParam().Args;
  args.push_back(dir.Write("program.txt", GetParam().Text));
  const TRunResult run = RunProgram(args);
  EXPECT_EQ(run.Status, GetParam().Status) << run.Out;
  for (const std::string& part : GetParam().Parts) EXPECT_TRUE(Contains(run.Out, part)) << part;
  // The report must give the same status as the process. The line end belongs to the part: without
  // it a 6 would also be found in a report that says 66.
  EXPECT_TRUE(Contains(run.Out, "status:  " + std::to_string(GetParam().Status) + "\n"));
  // No carriage return may get into the report, not even from crlf_lines, whose text has one at
  // each line end.
  EXPECT_FALSE(Contains(run.Out, "\r"));
  // Only a run has an end state to show.
  EXPECT_EQ(Contains(run.Out, "steps:"), GetParam().Status != 1) << run.Out;
}

// After a stop at the limit the cell is the half that would run next. Counting takes 4 steps a
// round and 65535 = 4 x 16383 + 3, so the last step is the STOR in 001:L and the cell 001:R. After
// a run-time error it is the half that failed, and that half counts as a step: the DIV in 000:R is
// step 2, with AC still 42. An empty text steps through all 1024 words of two halves, hence 2048
// steps.
INSTANTIATE_TEST_SUITE_P(
    Programs, RunnerOutcome,
    testing::Values(
        TOutcomeCase{"faulty_text", Faulty, 1,
                     {"outcome: faulty text, not run\n"
                      "The text of program is incorrect - 2 error(s)\n"
                      "\n"
                      "The error INVALID_COMMAND_FORMAT has been found on the line 2 - \"MOVE M($001)\"\n"
                      "The error INVALID_COMMAND_FORMAT has been found on the line 3 - \"\"\n",
                      "fault:   line 2: " + kestrin::FaultReason("MOVE M($001)", 2) + "\n"
                      "fault:   line 3: " + kestrin::FaultReason("", 2) + "\n"}},
        TOutcomeCase{"bad_fields",
                     "LOAD M($0G1)\n$00 00 00 00 0\n",
                     1,
                     {"The text of program is incorrect - 2 error(s)\n",
                      "The error INVALID_COMMAND_FORMAT has been found on the line 1 - \"LOAD M($0G1)\"\n",
                      "The error INVALID_HEX_FORMAT has been found on the line 2 - \"$00 00 00 00 0\"\n"}},
        TOutcomeCase{"too_large_to_load", [] {
                       std::string text;
                       for (int i = 0; i < 2049; ++i) text += "LSH\n";
                       return text;
                     }(),
                     1,
                     {"outcome: faulty text, not run\n"
                      "The text of program is incorrect - 1 error(s)\n"
                      "\n"
                      "The program does not fit in memory: line 2049 needs word 1024.\n"}},
        TOutcomeCase{"division_by_zero", DivideByZero, 2,
                     {"outcome: run-time error\n"
                      "Runtime error DIVISION_BY_ZERO has been found in the cell $000:R. "
                      "The execution will be terminated!\n"
                      "steps:   2\n"
                      "AC:      00 00 00 00 2A  42\n",
                      "cell:    000:R\n"}},
        TOutcomeCase{"access_violation", "LOAD M($400)\n", 2,
                     {"Runtime error ACCESS_VIOLATION has been found in the cell $000:L."}},
        TOutcomeCase{"step_limit", Counting, 3,
                     {"outcome: stopped at the step limit\n"
                      "The run was stopped after 65535 steps without reaching its end.\n"
                      "steps:   65535\n",
                      "cell:    001:R\n"}},
        TOutcomeCase{"step_limit_given", Counting, 3,
                     {"The run was stopped after 1000 steps", "steps:   1000\n"},
                     {"--max-steps", "1000"}},
        // An endless run is judged at the step limit, as the window shows it:
        // its state there is worked out from the repeat.
        TOutcomeCase{"jump_to_itself_is_endless_at_once", "JUMP M($000,0:19)\n", 6,
                     {"outcome: endless: from step 1 the program repeats every step, cell 000:L\n"
                      "steps:   65535\n",
                      "cell:    000:L\n"}},
        TOutcomeCase{"jump_to_itself_fails_every_step_count", "LOAD M($002)\nSTOR M($004)\nJUMP M($001,0:19)\n"
                     "$00 00 00 00 2A\n", 4,
                     {"expect:  M($004) = 42  passed\n"
                      "expect:  steps <= 10  FAILED, found 65535 steps without an end\n"
                      "expect:  steps <= 65535  FAILED, found 65535 steps without an end\n"},
                     {"--expect", "M($004) = 42", "--expect", "steps <= 10", "--expect", "steps <= 65535"}},
        // 000 LOAD M($004) | ADD M($004), 001 STOR M($005) | LSH, 002 RSH |
        // LOAD M($005), 003 LOAD M($005) | JUMP M($003,0:19), 004 3: from
        // step 7 the LOAD and the JUMP of word 003 change nothing more.
        TOutcomeCase{"endless_with_period_2",
                     "LOAD M($004)\nADD M($004)\nSTOR M($005)\nLSH\nRSH\nLOAD M($005)\n"
                     "LOAD M($005)\nJUMP M($003,0:19)\n$00 00 00 00 03\n",
                     6,
                     {"outcome: endless: from step 7 the program repeats every 2 steps, "
                      "cells 003:L\u2013003:R\n"
                      "steps:   65535\n",
                      "cell:    003:R\n"}},
        // From step 3 a round of 8 steps, 001:L to 004:R: step 65535 is the
        // fifth of a round (65535 = 2 + 8 x 8191 + 5), step 100 the second.
        TOutcomeCase{"endless_with_period_8", Period8, 4,
                     {"outcome: endless: from step 3 the program repeats every 8 steps, "
                      "cells 001:L\u2013004:R\n"
                      "steps:   65535\n",
                      "cell:    003:R\n", "expect:  PC = 003:R  passed\n",
                      "expect:  steps <= 70000  FAILED, found 65535 steps without an end\n"},
                     {"--expect", "PC = 003:R", "--expect", "steps <= 70000"}},
        TOutcomeCase{"endless_with_period_8_and_a_limit", Period8, 4,
                     {"steps:   100\n", "cell:    002:L\n", "expect:  PC = 003:R  FAILED, found 002:L\n"},
                     {"--max-steps", "100", "--expect", "PC = 003:R"}},
        TOutcomeCase{"endless_after_a_long_count", CountDown("JUMP M($002,0:19)"), 6,
                     {"outcome: endless: from step 200005 the program repeats every step, "
                      "cell 002:L\n"
                      "steps:   1000000\n", "cell:    002:L\n"},
                     {"--max-steps", "1000000"}},
        TOutcomeCase{"long_count_beyond_the_limit", CountDown("JUMP M($002,0:19)"), 3,
                     {"outcome: stopped at the step limit\n", "steps:   65535\n"}},
        TOutcomeCase{"slow_program_finishes", CountDown("HALT"), 0,
                     {"outcome: finished at the HALT in 002:L\n"
                      "steps:   200005\n"},
                     {"--max-steps", "1000000"}},
        TOutcomeCase{"empty_text_runs_past_memory", "", 5,
                     {"outcome: ran past the end of memory without a HALT\n"
                      "steps:   2048\n",
                      "cell:    400:L\n", "changed: none\n"}},
        TOutcomeCase{"program_without_halt_runs_past_memory", "LOAD M($002)\nADD M($002)\n", 5,
                     {"outcome: ran past the end of memory without a HALT\n"}},
        TOutcomeCase{"jump_beyond_memory_ends_the_run", "JUMP M($7D0,20:39)\n", 0,
                     {"outcome: finished by the jump beyond memory in 000:L\n",
                      "cell:    7D0:R\n"}},
        TOutcomeCase{"crlf_lines", "LOAD M($001)\r\nHALT\r\n$80 00 00 00 09\r\n", 0,
                     {"AC:      80 00 00 00 09  -9\n"}},
        // The last half of memory, 3FF:R, given a jump to 400:L and then
        // reached with AC -1 or 1: an untaken JUMP+ there runs past memory,
        // a taken one, or a plain JUMP, jumps beyond it, to the same 400:L.
        TOutcomeCase{"untaken_jump_plus_in_the_last_half_runs_past_memory",
                     LastHalf("00 00 00 F4 00", "80 00 00 00 01"), 5,
                     {"outcome: ran past the end of memory without a HALT\n", "cell:    400:L\n"}},
        TOutcomeCase{"taken_jump_plus_in_the_last_half_ends_the_run",
                     LastHalf("00 00 00 F4 00", "00 00 00 00 01"), 0,
                     {"outcome: finished by the jump beyond memory in 3FF:R\n", "cell:    400:L\n"}},
        TOutcomeCase{"jump_in_the_last_half_ends_the_run",
                     LastHalf("00 00 00 D4 00", "80 00 00 00 01"), 0,
                     {"outcome: finished by the jump beyond memory in 3FF:R\n"}}),
    [](const testing::TestParamInfo<TOutcomeCase>& info) { return std::string(info.param.Name); });

// Runs the same sum twice, once with expectations that hold and once with some that do not. Each
// --expect is judged by itself and listed in the order given, with its text as the user wrote it.
TEST(Runner, ExpectationsAreComparedAndFailuresShowWhatWasFound) {
  TScratchDir dir;
  const std::string file = dir.Write("sum.txt", kestrin::test::SumText());
  // The three kinds of right-hand side: a decimal number, the five bytes of a word, here with a
  // small c, and a cell. Blanks around the "=" are optional.
  const TRunResult held = RunProgram(
      {"--expect", "AC=12", "--expect", "M($004)=00 00 00 00 0c", "--expect", "PC = 400:L", file});
  EXPECT_EQ(held.Status, 0);
  EXPECT_TRUE(Contains(held.Out,
                       "expect:  AC=12  passed\n"
                       "expect:  M($004)=00 00 00 00 0c  passed\n"
                       "expect:  PC = 400:L  passed\n"
                       "status:  0\n"))
      << held.Out;

  // MQ=0 holds between expectations that fail, which shows that the check goes on after a miss.
  // The word for M($003) is written without blanks this time.
  const TRunResult failed = RunProgram({"--expect", "AC=-12", "--expect", "MQ=0", "--expect",
                                        "M($003)=$0000000008", "--expect", "PC=001:R", file});
  // The program itself finishes, which alone would be status 0; the missed expectations raise it
  // to 4.
  EXPECT_EQ(failed.Status, 4);
  // A missed register or memory word is followed by a line saying which step set it, or that the
  // run never wrote it. A missed PC has no such line.
  EXPECT_TRUE(Contains(failed.Out,
                       "expect:  AC=-12  FAILED, found 00 00 00 00 0C (12)\n"
                       "where:   AC was set at step 2 by ADD M($003) (line 3) to 12; expected -12\n"
                       "expect:  MQ=0  passed\n"
                       "expect:  M($003)=$0000000008  FAILED, found 00 00 00 00 07 (7)\n"
                       "where:   M($003) was not written by the run; expected 00 00 00 00 08\n"
                       "expect:  PC=001:R  FAILED, found 400:L\n"
                       "status:  4\n"))
      << failed.Out;
}

// Gives the same two expectations to a text that cannot run and to a run that fails, because only
// the second leaves a state to compare.
TEST(Runner, ExpectationsAreCheckedOnlyWhereThereIsAnEndState) {
  TScratchDir dir;
  const TRunResult run = RunProgram({"--expect", "AC=42", "--expect", "PC=000:L",
                                     dir.Write("faulty.txt", Faulty),
                                     dir.Write("divide.txt", DivideByZero)});
  EXPECT_EQ(run.Status, 4);
  // An expectation that could not be checked is not a missed one: the faulty file keeps its status
  // 1 and is not raised to 4.
  EXPECT_TRUE(Contains(run.Out,
                       "expect:  AC=42  not checked\n"
                       "expect:  PC=000:L  not checked\n"
                       "status:  1\n"));
  // The failed run's state is compared; the missed cell outweighs the error.
  EXPECT_TRUE(Contains(run.Out,
                       "expect:  AC=42  passed\n"
                       "expect:  PC=000:L  FAILED, found 000:R\n"
                       "warning: line 2: the run goes on from here into the data word $001 (line 3), "
                       "which does not run as instructions on to an instruction line\n"
                       "status:  4\n"));
}

// One call with several files. An entry of Files is either a key of the texts in the test below or
// the name of a file that is not there. Status is that of the whole call.
struct TFilesCase {
  const char* Name;
  std::vector<std::string> Files;
  std::vector<std::string> Args;
  int Status;
};
void PrintTo(const TFilesCase& c, std::ostream* os) { *os << c.Name; }

class RunnerFiles : public testing::TestWithParam<TFilesCase> {};

// Every file gets its own report, in order, and the call the largest status.
TEST_P(RunnerFiles, GiveTheLargestStatus) {
  TScratchDir dir;
  // Run without expectations, these end in order with the statuses 0, 1, 2, 6, 3 and 5.
  const std::map<std::string, std::string> texts{{"sum", kestrin::test::SumText()},
                                                 {"faulty", Faulty},
                                                 {"divide", DivideByZero},
                                                 {"loop", "JUMP M($000,0:19)\n"},
                                                 {"count", Counting},
                                                 {"empty", ""}};
  std::vector<std::string> args = GetParam().Args;
  for (const std::string& name : GetParam().Files) {
    const auto text = texts.find(name);
    // A name without a text is passed on as a path in the scratch folder without being written,
    // which is how missing.txt comes to be unreadable.
    args.push_back(text == texts.end() ? (dir.Path / name).string()
                                       : dir.Write(name + ".txt", text->second));
  }
  const TRunResult run = RunProgram(args);
  EXPECT_EQ(run.Status, GetParam().Status);
  std::size_t at = 0;
  for (const std::string& name : GetParam().Files) {
    // The name is looked for without its ".txt", as a prefix of the path in the heading, and the
    // search starts at the heading found before, so a report that comes too early is not found.
    // Once a name is missing, at is npos and the names after it are reported as missing too.
    at = run.Out.find("== " + (dir.Path / name).string(), at);
    EXPECT_NE(at, std::string::npos) << name << " missing or out of order";
  }
  // The closing line counts the files as given, not the different ones: all_finish names the sum
  // twice and expects 2 files.
  if (GetParam().Files.size() > 1) {
    EXPECT_TRUE(Contains(run.Out, "== " + std::to_string(GetParam().Files.size()) +
                                      " files, status " + std::to_string(GetParam().Status) +
                                      "\n"));
  }
}

// The status of a call goes by rank and not by number: in error_beats_endless the 2 of the
// division wins over the 6 of the loop and the 5 of the empty text. In
// missed_expectation_beats_endless the loop itself ends with AC 0 and not 12, so its own report
// already has 4 in place of 6. The file that decides stands first, last or in the middle, so its
// place must not matter.
INSTANTIATE_TEST_SUITE_P(
    Calls, RunnerFiles,
    testing::Values(TFilesCase{"all_finish", {"sum", "sum"}, {}, 0},
                    TFilesCase{"error_beats_faulty", {"sum", "faulty", "divide"}, {}, 2},
                    TFilesCase{"stop_beats_error", {"divide", "count", "sum"}, {}, 3},
                    TFilesCase{"error_beats_endless", {"loop", "divide", "empty"}, {}, 2},
                    TFilesCase{"endless_beats_running_past_memory", {"empty", "loop", "sum"}, {}, 6},
                    TFilesCase{"missed_expectation_beats_endless", {"loop", "sum"},
                               {"--expect", "AC=12"}, 4},
                    TFilesCase{"missed_expectation", {"sum", "divide"}, {"--expect", "AC=12"}, 4},
                    TFilesCase{"unreadable_beats_all", {"faulty", "missing.txt", "sum"}, {}, 66}),
    [](const testing::TestParamInfo<TFilesCase>& info) { return std::string(info.param.Name); });

// A missing file and a folder come before a good file. The call ends with 66, but each file still
// has its own report with its own cause.
TEST(Runner, UnreadableFilesAreNamedWithTheCause) {
  TScratchDir dir;
  const std::string missing = (dir.Path / "missing.txt").string();
  const std::string sum = dir.Write("sum.txt", kestrin::test::SumText());
  const TRunResult run = RunProgram({missing, dir.Path.string(), sum});
  EXPECT_EQ(run.Status, 66);
  // The end of the message is the system's own text for a file that does not exist.
  EXPECT_TRUE(Contains(run.Out, "== " + missing +
                                    "\noutcome: unreadable file\n"
                                    "Cannot read '" + missing + "': No such file or directory\n"
                                    "status:  66\n"));
  EXPECT_TRUE(Contains(run.Out, "Cannot read '" + dir.Path.string() + "': It is a folder, not a file\n"));
  // The files after them are still graded.
  EXPECT_TRUE(Contains(run.Out, "== " + sum + "\noutcome: finished at the HALT in 001:R\n"));
}

// Nothing a program could be read from stops the call: a pipe without a
// writer, an endless device, a folder and a file far beyond any program are
// each refused with the reason, and the files around them are graded.
TEST(Runner, FilesThatAreNoProgramTextsAreRefusedAndTheOthersGraded) {
  TScratchDir dir;
  const std::string pipe = (dir.Path / "pipe.txt").string();
  // Stops the test if the pipe cannot be made, since the path would then be a missing file with
  // another message. Opening a pipe for reading normally waits for a writer, and none comes here,
  // so a runner that just opened it would hang.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string huge = (dir.Path / "huge.txt").string();
  // Writes an empty file and then only sets its length, so the 100,000,000 bytes take next to no
  // disk space and no time to write. The size is far above the 1048576 characters the message
  // gives as the limit.
  std::filesystem::resize_file(dir.Write("huge.txt", ""), 100'000'000);  // sparse
  const std::string sum = dir.Write("sum.txt", kestrin::test::SumText());
  // The sum stands first and last, around the four refused files, so both reports are needed to
  // show that grading went on.
  const TRunResult run = RunProgram({sum, pipe, "/dev/zero", dir.Path.string(), huge, sum});
  EXPECT_EQ(run.Status, 66);
  const std::pair<std::string, std::string> refused[] = {
      {pipe, "It is not a regular file"},
      {"/dev/zero", "It is not a regular file"},
      {dir.Path.string(), "It is a folder, not a file"},
      {huge, "It is too large for a program text (100000000 bytes, at most 1048576 characters)"},
  };
  // Each refused file has a complete report of its own, from the heading to status 66.
  for (const auto& [path, reason] : refused)
    EXPECT_TRUE(Contains(run.Out, "== " + path + "\noutcome: unreadable file\nCannot read '" + path +
                                      "': " + reason + "\nstatus:  66\n"))
        << path;
  // Found at position 0, so the output begins with the report of the first sum and nothing is
  // printed before it.
  EXPECT_EQ(run.Out.find("== " + sum + "\noutcome: finished at the HALT in 001:R\n"), 0u);
  // The status 0 directly before the closing line belongs to the last file, the second sum, so it
  // was still graded after the four refusals.
  EXPECT_TRUE(Contains(run.Out, "status:  0\n== 6 files, status 66\n"));
}

// A command line that must be refused. The argument SUM stands for the path of a good program,
// which is known only when the test has made its folder.
struct TUsageCase {
  const char* Name;
  std::vector<std::string> Args;
  // A piece of the error message, chosen so that it shows which argument was refused or what is
  // wrong with it.
  const char* Message;
};
void PrintTo(const TUsageCase& c, std::ostream* os) { *os << c.Name; }

class RunnerUsage : public testing::TestWithParam<TUsageCase> {};

// SUM is a program that would run and finish, so status 64 can only come from the command line.
// The message has to name the program at its start and point to --help.
TEST_P(RunnerUsage, IsRefusedBeforeAnyFileRuns) {
  TScratchDir dir;
  std::vector<std::string> args = GetParam().Args;
  // By reference, because the placeholder is replaced in place; args is a copy, as the parameters
  // of the test are const.
  for (std::string& a : args) {
    if (a == "SUM") a = dir.Write("sum.txt", kestrin::test::SumText());
  }
  const TRunResult run = RunProgram(args);
  EXPECT_EQ(run.Status, 64);
  // No report at all, not even a heading: the arguments are checked before the first file is run.
  EXPECT_EQ(run.Out, "");
  // With 0 as its position rfind tries only the start of the text, so this asks whether the
  // message begins with the program's name.
  EXPECT_EQ(run.Err.rfind("kestrin-run: ", 0), 0U) << run.Err;
  EXPECT_TRUE(Contains(run.Err, GetParam().Message)) << run.Err;
  EXPECT_TRUE(Contains(run.Err, "--help"));
}

// For --max-steps, text that is no plain decimal number and a number outside the range have
// different messages: 0x10 and -5 are "not a number", while 000 and a number of 23 digits, too
// long for 64 bits, are "out of range". The two escape cases hold control characters, which must
// come back spelled out as \x1B and \x07 and not reach the terminal as they are. The last three
// cases are pairs of options that exclude each other, given in either order.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RunnerUsage,
    testing::Values(
        TUsageCase{"nothing", {}, "FILE"}, TUsageCase{"no_file", {"--trace"}, "FILE"},
        TUsageCase{"unknown_option", {"--bogus", "SUM"}, "--bogus"},
        TUsageCase{"expect_without_value", {"SUM", "--expect"}, "--expect"},
        TUsageCase{"expect_without_word", {"--expect", "AC", "SUM"},
                   "--expect 'AC': expected WHAT = WORD, finished, halt"},
        TUsageCase{"expect_short_word", {"--expect", "M($5)=0", "SUM"}, "three hexadecimal digits"},
        TUsageCase{"expect_beyond_memory", {"--expect", "M($400)=0", "SUM"}, "no word $400"},
        TUsageCase{"expect_no_number", {"--expect", "AC=twelve", "SUM"},
                   "'twelve' is neither a word"},
        TUsageCase{"no_steps", {"--max-steps", "0", "SUM"}, "--max-steps"},
        TUsageCase{"steps_no_number", {"--max-steps", "many", "SUM"}, "--max-steps"},
        TUsageCase{"steps_beyond_range", {"--max-steps", "1000000000001", "SUM"}, "--max-steps"},
        TUsageCase{"steps_not_a_number", {"--max-steps", "abc", "SUM"}, "'abc' is not a number"},
        TUsageCase{"steps_hexadecimal", {"--max-steps", "0x10", "SUM"}, "'0x10' is not a number"},
        TUsageCase{"steps_negative", {"--max-steps", "-5", "SUM"}, "'-5' is not a number"},
        TUsageCase{"steps_zero", {"--max-steps", "000", "SUM"}, "000 is out of range; give 1 to"},
        TUsageCase{"steps_huge", {"--max-steps", "99999999999999999999999", "SUM"}, "is out of range"},
        // A file named like an option is refused, saying how to grade it.
        TUsageCase{"option_like_file", {"SUM", "-x.txt"},
                   "'-x.txt' is no option of kestrin-run; a file whose name begins with \"-\" is "
                   "given after \"--\""},
        TUsageCase{"escape_in_name", {"-\x1B]0;owned\x07.txt"}, "'-\\x1B]0;owned\\x07.txt' is no option"},
        TUsageCase{"escape_in_expectation", {"--expect", "AC=\x1B[2J", "SUM"}, "'\\x1B[2J' is neither"},
        TUsageCase{"csv_and_json", {"--csv", "--json", "SUM"}, "--json"},
        TUsageCase{"summary_and_trace", {"--summary", "--trace", "SUM"}, "--trace"},
        TUsageCase{"summary_and_memory", {"--memory", "--summary", "SUM"}, "--memory"}),
    [](const testing::TestParamInfo<TUsageCase>& info) { return std::string(info.param.Name); });

TEST(Runner, HelpAndVersion) {
  const TRunResult help = RunProgram({"--help"});
  EXPECT_EQ(help.Status, 0);
  // Looks for the options and a choice of the exit statuses with their meaning, not for the whole
  // text, so the wording around them may change.
  for (const char* part : {"Usage: kestrin-run", "--expect", "--expect-from-file", "--max-steps",
                           "--summary", "--trace", "--json", "--memory", "--version",
                           "5   ran past the end of memory", "6   an endless loop", "65  a \"; expect\" line that is no expectation",
                           "66  a file that cannot be read", "64  a wrong command line: nothing is run",
                           "74  the report cannot be written", "warning: line N: reason"}) {
    EXPECT_TRUE(Contains(help.Out, part)) << part;
  }
  const TRunResult version = RunProgram({"--version"});
  EXPECT_EQ(version.Status, 0);
  // Compared in full: one line with the name and the version, and nothing else.
  EXPECT_EQ(version.Out, std::string("kestrin-run ") + KESTRIN_VERSION + "\n");
}

// Traces a loop that runs to its HALT and a data word that fails at its first step. Each line
// shows AC and MQ as they are after the step, and a STOR adds the word it changed with its old and
// new content.
TEST(Runner, TraceShowsEveryStepBeforeTheEndState) {
  TScratchDir dir;
  // A count down from 1: 000 LOAD M($003) | SUB M($004), 001 STOR M($003) |
  // JUMP+ M($000,0:19), 002 HALT, 003 1, 004 1.
  const std::string loop = dir.Write("loop.txt",
                                     "LOAD M($003)\nSUB M($004)\nSTOR M($003)\n"
                                     "JUMP+ M($000,0:19)\nHALT\n$0000000001\n$0000000001\n");
  // A data word reached as an instruction.
  const std::string data = dir.Write("data.txt", "$11 00 50 00 00\n");
  const TRunResult run = RunProgram({"--trace", loop, data});
  // The loop finishes with 0 and the data word gives 2, the status of the call.
  EXPECT_EQ(run.Status, 2);
  // None of the instructions here touches MQ, so this part is the same on each line.
  const std::string zero = "MQ 00 00 00 00 00";
  // The two rounds show both sides of JUMP+: at step 4 AC is 0 and the jump is taken, at step 8 AC
  // is -1 and the run goes on to the HALT in 002:L. The -1 is 80 00 00 00 01, a sign bit and the
  // amount, not a two's complement.
  EXPECT_TRUE(Contains(
      run.Out,
      "== " + loop + "\n"
      "step     1  000:L  LOAD M($003)             AC 00 00 00 00 01  " + zero + "\n"
      "step     2  000:R  SUB M($004)              AC 00 00 00 00 00  " + zero + "\n"
      "step     3  001:L  STOR M($003)             AC 00 00 00 00 00  " + zero +
      "  M($003) 00 00 00 00 01 -> 00 00 00 00 00\n"
      "step     4  001:R  JUMP+ M($000,0:19)       AC 00 00 00 00 00  " + zero + "\n"
      "step     5  000:L  LOAD M($003)             AC 00 00 00 00 00  " + zero + "\n"
      "step     6  000:R  SUB M($004)              AC 80 00 00 00 01  " + zero + "\n"
      "step     7  001:L  STOR M($003)             AC 80 00 00 00 01  " + zero +
      "  M($003) 00 00 00 00 00 -> 80 00 00 00 01\n"
      "step     8  001:R  JUMP+ M($000,0:19)       AC 80 00 00 00 01  " + zero + "\n"
      "step     9  002:L  HALT                     AC 80 00 00 00 01  " + zero + "\n"
      "outcome: finished at the HALT in 002:L\n"
      "steps:   9\n"))
      << run.Out;
  // The left half of 11 00 50 00 00 is 11005: opcode $11, address $005. There is no command with
  // that opcode, so the trace shows the two numbers in place of an instruction, and the failed
  // step is still listed, with its error.
  EXPECT_TRUE(Contains(run.Out,
                       "== " + data + "\n"
                       "step     1  000:L  opcode $11 address $005  AC 00 00 00 00 00  " + zero +
                       "  error UNKNOWN_COMMAND\n"
                       "outcome: run-time error\n"))
      << run.Out;
}

// The grid has four columns of 256 rows. The column is the first digit of the address and the row
// the other two, so words next to each other in memory stand below each other.
TEST(Runner, MemoryIsShownAsTheWindowsGrid) {
  TScratchDir dir;
  // 000 LOAD M($002) | STOR M($21A), 001 HALT, 002 42.
  const TRunResult run = RunProgram(
      {"--memory", dir.Write("store.txt", "LOAD M($002)\nSTOR M($21A)\nHALT\n$00 00 00 00 2A\n")});
  EXPECT_EQ(run.Status, 0);
  const std::string empty = "00 00 00 00 00";
  const auto grid = run.Out.find("memory:\n");
  ASSERT_NE(grid, std::string::npos) << run.Out;
  // Skips the 8 characters of "memory:" and its line end, so the text begins with the column
  // heads.
  const std::string text = run.Out.substr(grid + 8);
  // The start of the grid must match exactly. Word 000 packs both instructions: 01002 is the LOAD
  // from $002 and 2121A the STOR to $21A, together 01 00 22 12 1A. The HALT has word 001 to
  // itself, with zeros in the right half.
  EXPECT_EQ(text.rfind("    0               1               2               3\n"
                       "00  01 00 22 12 1A  " + empty + "  " + empty + "  " + empty + "\n"
                       "01  FF 00 00 00 00  " + empty + "  " + empty + "  " + empty + "\n"
                       "02  00 00 00 00 2A  " + empty + "  " + empty + "  " + empty + "\n",
                       0),
            0U)
      << text;
  // Word $21A sits in column 2, row 1A; the grid ends with row FF.
  EXPECT_TRUE(Contains(text, "\n1A  " + empty + "  " + empty + "  00 00 00 00 2A  " + empty + "\n"));
  // The status follows row FF directly, so nothing stands between the grid and the end of the
  // report.
  EXPECT_TRUE(Contains(text, "\nFF  " + empty + "  " + empty + "  " + empty + "  " + empty +
                                 "\nstatus:  0\n"));
}

// One call with a file for each kind of result: finished, faulty, failed, missing, and one with an
// odd name. The checks below go through them in that order, as files[0] to files[4].
TEST(Runner, JsonHoldsTheSameResults) {
  TScratchDir dir;
  const std::string sum = dir.Write("sum.txt", kestrin::test::SumText());
  const std::string faulty = dir.Write("faulty.txt", Faulty);
  const std::string divide = dir.Write("divide.txt", DivideByZero);
  const std::string missing = (dir.Path / "missing.txt").string();
  // A file name that is no UTF-8 must not break the document.
  const std::string latin1 = dir.Write("gr\xFC\xDF.txt", "HALT\n");
  // AC=12 is given for all the files and has a different fate in the first three: it holds for the
  // sum, is not checked for the faulty text and is missed by the division, which has 42. The
  // missing file sets the status of the call to 66.
  const TRunResult run = RunProgram(
      {"--json", "--trace", "--memory", "--expect", "AC=12", sum, faulty, divide, missing, latin1});
  EXPECT_EQ(run.Status, 66);
  // This is a check too: parse throws on a malformed document and on bytes that are no UTF-8, and
  // the test then fails.
  const nlohmann::json doc = nlohmann::json::parse(run.Out);
  EXPECT_EQ(doc["status"], 66);
  // A reference is enough here, as doc lives to the end of the test.
  const nlohmann::json& files = doc["files"];
  // Stops the test at a wrong count, because the indexes below would otherwise go past the end of
  // the array.
  ASSERT_EQ(files.size(), 5U);

  const nlohmann::json& s = files[0];
  EXPECT_EQ(s["file"], sum);
  EXPECT_EQ(s["outcome"], "finished");
  EXPECT_EQ(s["status"], 0);
  EXPECT_EQ(s["steps"], 4);
  // The parentheses around the object are needed: a macro would take the commas between the braces
  // as the ends of its arguments.
  EXPECT_EQ(s["ac"], (nlohmann::json{{"word", "00 00 00 00 0C"}, {"value", 12}}));
  EXPECT_EQ(s["mq"]["value"], 0);
  EXPECT_EQ(s["cell"], "400:L");
  // The raw strings have the delimiter j because the text in them contains a ")" followed by a
  // quote, after M($004, which would end a plain raw string too early.
  EXPECT_EQ(s["changed"], nlohmann::json::parse(R"j([{"address": 4, "cell": "M($004)",
      "before": "00 00 00 00 00", "after": "00 00 00 00 0C"}])j"));
  EXPECT_EQ(s["expectations"], nlohmann::json::parse(R"j([{"expect": "AC=12",
      "result": "passed", "found": {"word": "00 00 00 00 0C", "value": 12}}])j"));
  ASSERT_EQ(s["trace"].size(), 4U);
  // Entry 1 is step 2: the array counts from 0, the steps from 1. A step that writes no memory has
  // no "changed" entry, as the comparison is of the whole object.
  EXPECT_EQ(s["trace"][1], nlohmann::json::parse(R"j({"step": 2, "cell": "000:R",
      "instruction": "ADD M($003)", "ac": "00 00 00 00 0C", "mq": "00 00 00 00 00"})j"));
  // Step 3 is the STOR, the one step of the sum that changes a word.
  EXPECT_EQ(s["trace"][2]["changed"]["address"], 4);
  // The whole memory is listed, a word for each address, so the index is the address: 5 at $002
  // and the stored sum at $004.
  ASSERT_EQ(s["memory"].size(), 1024U);
  EXPECT_EQ(s["memory"][2], "00 00 00 00 05");
  EXPECT_EQ(s["memory"][4], "00 00 00 00 0C");

  const nlohmann::json& f = files[1];
  EXPECT_EQ(f["outcome"], "faulty_text");
  EXPECT_EQ(f["status"], 1);
  // The message has bare line feeds, with the empty line between the count and the first error.
  EXPECT_TRUE(Contains(f["message"], "error(s)\n\nThe error INVALID_COMMAND_FORMAT"));
  EXPECT_FALSE(Contains(f["message"], "\r"));
  // The entry is left out, not set to 0, since a faulty text is never run.
  EXPECT_FALSE(f.contains("steps"));
  EXPECT_EQ(f["expectations"][0]["result"], "not_checked");
  // Each fault with its reason in plain words, as the window gives it.
  ASSERT_EQ(f["faults"].size(), 2U);
  EXPECT_EQ(f["faults"][0]["line"], 2);
  EXPECT_EQ(f["faults"][0]["code"], 2);
  EXPECT_EQ(f["faults"][0]["name"], "INVALID_COMMAND_FORMAT");
  EXPECT_EQ(f["faults"][0]["text"], "MOVE M($001)");
  // The reason must be the one FaultReason gives for the same line and the same code 2, so the
  // test does not repeat its wording.
  EXPECT_EQ(f["faults"][0]["reason"], kestrin::FaultReason("MOVE M($001)", 2));
  // Turned into a std::string first, because empty() on a JSON value is false for a string even
  // when the string has no characters.
  EXPECT_FALSE(f["faults"][1]["reason"].get<std::string>().empty());

  const nlohmann::json& d = files[2];
  EXPECT_EQ(d["outcome"], "runtime_error");
  EXPECT_EQ(d["error"], "DIVISION_BY_ZERO");
  EXPECT_EQ(d["status"], 4);  // AC holds 42, not 12
  EXPECT_EQ(d["cell"], "000:R");
  // The failing step is the last entry of the trace and carries the error itself.
  EXPECT_EQ(d["trace"].back()["error"], "DIVISION_BY_ZERO");

  EXPECT_EQ(files[3]["outcome"], "unreadable");
  EXPECT_EQ(files[3]["status"], 66);
  EXPECT_EQ(files[3]["message"], "Cannot read '" + missing + "': No such file or directory");

  // The odd bytes matter only for printing: the file was opened under its real name and ran to its
  // HALT.
  EXPECT_EQ(files[4]["outcome"], "finished");
  EXPECT_TRUE(Contains(files[4]["file"], "\xEF\xBF\xBD"));  // U+FFFD for each stray byte
}

}  // namespace
