// Grading a class against an exercise file: its cases in place of the
// files' own, the grade in every report, hidden cases kept from the
// students' reports, a report file each, and copies found.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_text/text_file.h"
#include "run_program.h"
#include "runner/grade.h"
#include "session/checks.h"
#include "runner/report.h"

namespace {

using kestrin::test::ReadAll;
using kestrin::test::RunProgram;
using kestrin::test::TRunResult;
using kestrin::test::TScratchDir;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// The five words from $010 summed into $015; the array 17, -5, 100, 250, -12.
const std::string Array = "$00 00 00 00 11\n$80 00 00 00 05\n$00 00 00 00 64\n$00 00 00 00 FA\n$80 00 00 00 0C\n"
                          "$00 00 00 00 00\n";
// Two instructions share a word, so these seven fill $000 to $003 and the twelve zero words reach
// $00F, which puts Array at $010 and its last word at $015. HardCoded has three instructions,
// hence fourteen zero words, and its 350 lands at $016. Change the number of instructions and the
// padding must change too. Array must stay above both texts, as these globals are built in order.
const std::string Correct = "; sum the array\nLOAD M($010)\nADD M($011)\nADD M($012)\nADD M($013)\n"
                            "ADD M($014)\nSTOR M($015)\nHALT\n" +
                            Repeated("$00 00 00 00 00\n", 12) + Array;
// The answer for the file's own array copied in: 350 at $016.
const std::string HardCoded =
    "LOAD M($016)\nSTOR M($015)\nHALT\n" + Repeated("$00 00 00 00 00\n", 14) + Array + "$00 00 00 01 5E\n" +
    "; case mine\n; expect M($015) = 350\n";
// The first case has no points line and counts 1, the second counts 2: the total of 3 in the tests
// below. The last hidden word is -5 in hex, sign bit and magnitude, so that sum is -15.
const std::string Exercise =
    "; Sum the five words from $010 into $015.\n"
    "; expect halt\n"
    "; case five small numbers\n"
    "; given M($010) = 1, 2, 3, 4, 5\n"
    "; expect M($015) = 15\n"
    "; hint Add all five words.\n"
    "; case negative numbers\n"
    "; points 2\n"
    "; hidden\n"
    "; given M($010) = -1, -2, -3, -4, $80 00 00 00 05\n"
    "; expect M($015) = -15\n"
    "; hint Some words are negative.\n";

// The strings hold the paths of the written files, not their texts. Dir must be declared first,
// since members are initialised in order of declaration and the others call Dir.Write. The leading
// :: is needed because the plain names mean the members here.
struct TClass {
  TScratchDir Dir;
  std::string Exercise, Correct, HardCoded;
  TClass()
      : Exercise(Dir.Write("exercise.txt", ::Exercise)),
        Correct(Dir.Write("alice.txt", ::Correct)),
        HardCoded(Dir.Write("bob.txt", ::HardCoded)) {}
};

TEST(Exercise, TheHardCodedAnswerFailsACaseWithOtherData) {
  TClass c;
  const TRunResult run = RunProgram({"--exercise", c.Exercise, c.Correct, c.HardCoded});
  EXPECT_EQ(run.Status, 4) << run.Out << run.Err;
  // The given words replace $010 to $014 but leave the 350 at $016, which the copied answer loads
  // and stores. The passed halt earns nothing by itself: one failed check costs the case its
  // points.
  EXPECT_TRUE(Contains(run.Out,
                       "case:    five small numbers: FAILED, 0 of 1 point\n"
                       "expect:  halt  passed\n"
                       "expect:  M($015) = 15  FAILED, found 00 00 00 01 5E (350)\n"
                       "where:   M($015) was written at step 2 by STOR M($015) (line 2) with 350; expected 15\n"
                       "hint:    Add all five words.\n"))
      << run.Out;
  EXPECT_TRUE(Contains(run.Out, "grade:   3 of 3 points\nstatus:  0\n")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "grade:   0 of 3 points\nstatus:  4\n")) << run.Out;
  // The submission's own case is neither run nor counted as not asked for.
  EXPECT_FALSE(Contains(run.Out, "mine")) << run.Out;
  EXPECT_FALSE(Contains(run.Err, "not checked")) << run.Err;

  // A hidden case is held back only from the students' report files; the summary, the CSV and the
  // JSON still name it.
  const TRunResult summary = RunProgram({"--exercise", c.Exercise, "--summary", c.HardCoded});
  EXPECT_TRUE(Contains(summary.Out, "status 4, grade 0 of 3 points, cases not passed: five small numbers, "
                                    "negative numbers\n"))
      << summary.Out;
  const TRunResult csv = RunProgram({"--exercise", c.Exercise, "--csv", c.Correct, c.HardCoded});
  EXPECT_TRUE(Contains(csv.Out, "steps,case five small numbers,case negative numbers,points,total\r\n"))
      << csv.Out;
  // After status and steps come the points of each case, their sum and the total: 7 steps, 1 + 2 =
  // 3 of 3.
  EXPECT_TRUE(Contains(csv.Out, ",0,7,1,2,3,3\r\n")) << csv.Out;
  EXPECT_TRUE(Contains(csv.Out, ",4,3,0,0,0,3\r\n")) << csv.Out;
  const nlohmann::json json = nlohmann::json::parse(RunProgram({"--exercise", c.Exercise, "--json", c.HardCoded}).Out);
  const nlohmann::json& file = json["files"][0];
  EXPECT_EQ(file["points"], 0);
  EXPECT_EQ(file["total_points"], 3);
  EXPECT_EQ(file["cases"][1]["case"], "negative numbers");
  EXPECT_EQ(file["cases"][1]["hidden"], true);
  EXPECT_EQ(file["cases"][0]["expectations"][1]["where"],
            "M($015) was written at step 2 by STOR M($015) (line 2) with 350; expected 15");
}

// A report file for each submission, written whole, in which a hidden case
// is only a verdict and a hint.
TEST(Exercise, EachStudentGetsAReportWithoutTheHiddenCases) {
  TClass c;
  const std::filesystem::path reports = c.Dir.Path / "reports";
  const std::string odd = c.Dir.Write("-odd name.txt", ::Correct);
  std::vector<std::string> taken;
  // The names are worked out in the order the files are passed below, since a name already in
  // taken can change the next one.
  const std::string aliceName = kestrin::ReportFileName(c.Correct, taken);
  const std::string bobName = kestrin::ReportFileName(c.HardCoded, taken);
  const std::string oddName = kestrin::ReportFileName(odd, taken);
  std::filesystem::create_directories(reports);
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the program runs and has to be replaced.
  std::ofstream(reports / bobName) << "an old report";
  const TRunResult run = RunProgram({"--exercise", c.Exercise, "--report-dir", reports.string(), "--",
                                     c.Correct, c.HardCoded, odd});
  EXPECT_EQ(run.Status, 4) << run.Err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(reports)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::vector<std::string> want{aliceName, bobName, oddName};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names, want);  // no temporary file left behind
  EXPECT_TRUE(Contains(ReadAll(reports / aliceName), "grade:   3 of 3 points\n"));
  EXPECT_TRUE(Contains(ReadAll(reports / oddName), "grade:   3 of 3 points\n"));
  const std::string report = ReadAll(reports / bobName);
  EXPECT_TRUE(report.starts_with("== " + c.HardCoded + "\ncase:    five small numbers: FAILED, 0 of 1 point\n"))
      << report;
  EXPECT_TRUE(Contains(report, "where:   M($015) was written at step 2 by STOR M($015) (line 2) with 350; "
                               "expected 15\nhint:    Add all five words.\n"))
      << report;
  EXPECT_TRUE(Contains(report, "case:    hidden case: FAILED, 0 of 2 points\nhint:    Some words are negative.\n"))
      << report;
  EXPECT_TRUE(Contains(report, "grade:   0 of 3 points\n")) << report;
  // The hidden case's name, its expected sum and its given words in decimal and in hex: with these
  // a student could write an answer to fit.
  for (const char* secret : {"negative numbers", "-15", "-1, -2", "80 00 00 00 05", "given"})
    EXPECT_FALSE(Contains(report, secret)) << secret << " in\n" << report;

  // A folder that cannot be made grades nothing.
  const TRunResult blocked =
      RunProgram({"--exercise", c.Exercise, "--report-dir", (reports / bobName / "x").string(), c.Correct});
  // The report for bob is a plain file, so no folder can be made beneath it.
  EXPECT_EQ(blocked.Status, 74);
  EXPECT_TRUE(blocked.Out.empty());
}

// One taken list serves all rows, so their order matters: Bob.txt gets -2 because bob.txt came
// first and letter case is ignored. A leading dot or dash, or a Windows device name, gets an
// underscore in front, and an empty path still yields a name.
TEST(Exercise, ReportNamesAreSafeAndDistinct) {
  std::vector<std::string> taken;
  const std::pair<const char*, const char*> names[] = {
      {"alice/sum.txt", "alice_sum.txt.report.txt"},
      {"./bob.txt", "bob.txt.report.txt"},
      {"Bob.txt", "Bob.txt-2.report.txt"},
      {".hidden", "_.hidden.report.txt"},
      {"-x", "_-x.report.txt"},
      {"con.txt", "_con.txt.report.txt"},
      {"LPT1", "_LPT1.report.txt"},
      {"a b\n:*?\"<>|\\c.txt", "a_b_________c.txt.report.txt"},
      {"", "_.report.txt"},
  };
  for (const auto& [path, want] : names) EXPECT_EQ(kestrin::ReportFileName(path, taken), want) << path;
  // The 400 letters are cut to 150 before the suffix is added, so the ending survives.
  EXPECT_EQ(kestrin::ReportFileName(std::string(400, 'x'), taken).size(), 150 + std::string(".report.txt").size());
}

// An exercise that cannot be read, or one of whose lines reads as nothing,
// grades nothing.
TEST(Exercise, AFaultyExerciseGradesNothing) {
  TClass c;
  const std::string typo = c.Dir.Write("typo.txt", "; case one\n; given M($010) = 1, x\n; expect halt\n");
  const TRunResult faulty = RunProgram({"--exercise", typo, c.Correct});
  EXPECT_EQ(faulty.Status, 65);
  EXPECT_TRUE(faulty.Out.empty()) << faulty.Out;
  EXPECT_TRUE(Contains(faulty.Err, "typo.txt line 2: given M($010) = 1, x: 'x' is no word")) << faulty.Err;
  // A readable file without a single check is refused with the same 65. A missing one gives 66,
  // and asking for checks from both the exercise and the submissions is a wrong call, 64.
  const std::string empty = c.Dir.Write("empty.txt", "; nothing to check\n");
  EXPECT_EQ(RunProgram({"--exercise", empty, c.Correct}).Status, 65);
  EXPECT_EQ(RunProgram({"--exercise", (c.Dir.Path / "missing.txt").string(), c.Correct}).Status, 66);
  EXPECT_EQ(RunProgram({"--exercise", c.Exercise, "--expect-from-file", c.Correct}).Status, 64);
}

// With --expect-from-file a file's own cases are graded, and a line of
// them that reads as nothing is reported like a faulty "; expect" line.
TEST(Exercise, AFilesOwnCasesAreGradedWithExpectFromFile) {
  TClass c;
  const std::string own = c.Dir.Write("own.txt", ::Correct + "; case mine\n; points 4\n; expect M($015) = 350\n"
                                                             "; case typo\n; points many\n");
  const TRunResult run = RunProgram({"--expect-from-file", own});
  EXPECT_EQ(run.Status, 65) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "expect:  points many  INVALID, line 31: write the case's points")) << run.Out;
  EXPECT_TRUE(Contains(run.Out, "case:    mine: passed, 4 of 4 points\n")) << run.Out;
  // With its points unreadable, the case counts 1 and earns none; the case before it is still
  // graded.
  EXPECT_TRUE(Contains(run.Out, "case:    typo: INVALID, 0 of 1 point\n")) << run.Out;
  const TRunResult unasked = RunProgram({own});
  EXPECT_TRUE(Contains(unasked.Err, "1 file holds")) << unasked.Err;
}

// Copies: the same instructions whatever the comments and data say, and a
// copy with one instruction changed.
TEST(Exercise, SimilarFindsACopyWithItsCommentsRenamed) {
  TClass c;
  std::string renamed = ::Correct;
  // The counts given to replace are the lengths of the old text: 15 for the comment and for the
  // data word, 11 for the instruction below. They must change with the text searched for.
  renamed.replace(renamed.find("; sum the array"), 15, "; my very own work\n;\n; load the first");
  renamed.replace(renamed.find("$00 00 00 00 11"), 15, "$00 00 00 00 99");
  const std::string copy = c.Dir.Write("carol.txt", renamed);
  std::string changed = ::Correct;
  changed.replace(changed.find("ADD M($013)"), 11, "SUB M($013)");
  const std::string near = c.Dir.Write("dave.txt", changed);
  const TRunResult run = RunProgram({"--similar", "--summary", c.Correct, c.HardCoded, copy, near});
  // The text in dave.txt is one instruction from carol.txt as well, yet one pair is expected: a
  // group of equal files is represented by its first.
  EXPECT_TRUE(Contains(run.Out, "== similar: 1 group with the same instructions, 1 pair nearly the same\n"
                                "same:    " + c.Correct + ", " + copy + "\n"
                                "near:    " + c.Correct + ", " + near + ": 1 instruction apart\n"))
      << run.Out;
  const nlohmann::json json = nlohmann::json::parse(RunProgram({"--similar", "--json", c.Correct, copy}).Out);
  EXPECT_EQ(json["similar"]["same"][0][1], copy);
}

// The window's Ctrl+E (and the page's panel, which shows the same session
// verdicts) and kestrin-run say the same of the same text, case by case.
TEST(Exercise, TheWindowsChecksAgreeWithKestrinRun) {
  // The submission's own case is cut off so that exactly four remain: two from the exercise, one
  // that expects the 350 the copied answer does store, and one with an unreadable points line.
  const std::string text = ::HardCoded.substr(0, ::HardCoded.find("; case mine")) + ::Exercise +
                           "; case own data\n; expect M($015) = 350\n; case typo\n; points x\n";
  kestrin::TIAS machine;
  kestrin::TRunOptions options;
  options.ExpectFromFile = true;
  const kestrin::TFileResult graded = kestrin::GradeText(machine, "bob.txt", text, options);
  const kestrin::TCaseVerdicts shown = kestrin::RunTextCases(kestrin::ReadProgramBytes(text).Lines);
  // These must be ASSERT: the loop indexes both lists by the same number, and a shorter one would
  // be read past its end.
  ASSERT_EQ(graded.Cases.size(), 4u);
  ASSERT_EQ(shown.Cases.size(), graded.Cases.size());
  for (std::size_t i = 0; i < graded.Cases.size(); ++i) {
    const kestrin::TCaseReport& g = graded.Cases[i];
    const kestrin::TCaseVerdict& s = shown.Cases[i];
    SCOPED_TRACE(g.Name);
    EXPECT_EQ(s.Name, g.Name);
    EXPECT_EQ(s.Verdict, g.Verdict);
    // The window's verdict leaves the hint empty for a passed case, while the runner's report may
    // still hold it.
    EXPECT_EQ(s.Hint, g.Result == kestrin::TCheckResult::Passed ? "" : g.Hint);
    ASSERT_EQ(s.Checks.size(), g.Checks.size());
    for (std::size_t k = 0; k < g.Checks.size(); ++k) {
      const kestrin::TExpectationResult& e = g.Checks[k];
      // The two sides keep a check's result in different types, so the wording shown to the user
      // is compared.
      EXPECT_EQ(kestrin::CheckVerdictText(s.Checks[k]), kestrin::CheckResultText(e.Result, e.Found.Text, e.Problem));
      EXPECT_EQ(s.Checks[k].Where, e.Where);
    }
  }
  EXPECT_EQ(shown.Points, graded.Points);
  EXPECT_EQ(shown.TotalPoints, graded.TotalPoints);
  EXPECT_EQ(shown.Unreadable.size(), 1u);
  // Cases fail here too, which alone would give 4; the unreadable line takes precedence.
  EXPECT_EQ(graded.Status, 65);
}

}  // namespace
