// How kestrin-run shows its results: a plain-text report for people and one
// JSON document for scripts.
//
// The text report of one file:
//
//   == sum.txt
//   step     1  000:L  LOAD M($002)             AC 00 00 00 00 05  MQ 00 00 00 00 00
//   ...                                          (--trace: one line a step)
//   outcome: finished
//   steps:   4
//   AC:      00 00 00 00 0C  12
//   MQ:      00 00 00 00 00  0
//   cell:    400:L
//   changed: M($004) 00 00 00 00 00 -> 00 00 00 00 0C
//   expect:  AC=12  passed                    (a faulty text: fault: lines)
//   memory:                                      (--memory: the grid)
//   status:  0
//
// The outcome line of a finished run names the half that ended it ("outcome:
// finished at the HALT in 001:R"), that of an endless loop its repeat
// ("outcome: endless: from step 7 the program repeats every 2 steps, cells
// 003:L–003:R"). A faulty text, a failed load, a run-time error, a stop at
// the step limit and an unreadable file add their message after it.
//
// What comes from the files (names, quoted lines, expectations) is shown
// through EscapedText, so that no byte of theirs can drive the terminal.
//
// With --summary, one line a file and a last one with the counts:
//
//   sum.txt: finished, 4 steps, status 0
//   divide.txt: runtime_error, 2 steps, status 4, failed AC=12
//   typo.txt: faulty_text, not run, status 1, not checked AC=12
//   == 3 files: 1 finished, 1 faulty_text, 1 runtime_error; 2 failed (an
//   expectation failed or was not checked); status 4
#pragma once

#include <nlohmann/json.hpp>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "program_text/similarity.h"
#include "runner/grade.h"

namespace kestrin {

// Appends the "== FILE" line that heads a file's text report; a trace
// (AppendTraceLine, a line a step) may follow it before the rest.
void AppendReportHead(std::string& out, std::string_view file);
// Appends the rest of the text report of one file: with cases, a "case:"
// line each (its checks, where a failed one went wrong, and its hint when
// it did not pass), then "grade:   3 of 5 points".
void AppendTextReport(std::string& out, const TFileResult& result, const TRunOptions& options);
// The report a student gets (--report-dir): the head, the outcome of a
// text without cases or that did not run, the checks and each visible case
// as in the text report; a hidden case only as "case:    hidden case:
// FAILED, 0 of 2 points" with its hint.
void AppendStudentReport(std::string& out, const TFileResult& result);
// One step of a trace, in the text report and as a JSON object on one line.
void AppendTraceLine(std::string& out, const TTraceStep& step);
void AppendTraceJson(std::string& out, const TTraceStep& step);

// The memory as the window's grid: a heading row with the columns "0" to
// "3", then the rows "00" to "FF"; column c of row r holds word c*256+r.
void AppendMemoryGrid(std::string& out, const std::vector<TWord>& memory);

// The JSON object of one file, its trace aside (AppendTraceJson).
nlohmann::ordered_json ToJson(const TFileResult& result, const TRunOptions& options);
// The JSON text of an object, pretty with indent blanks a level, every
// control character in its strings escaped: the C0 controls, DEL and the
// C1 controls alike. File names and lines need not be UTF-8; what is not is
// replaced rather than failing.
std::string JsonText(const nlohmann::ordered_json& object, int indent);

// The summary: a line (or JSON object) a file, then the counts.
struct TSummary {
  std::size_t Files = 0;
  std::array<std::size_t, static_cast<std::size_t>(TOutcome::Unreadable) + 1> Outcomes{};
  // Files that a grader must not count as passed (Missed).
  std::size_t Failed = 0;
  void Add(const TFileResult& result);
};
void AppendSummaryLine(std::string& out, const TFileResult& result);
void AppendSummaryEnd(std::string& out, const TSummary& summary, int status);
nlohmann::ordered_json SummaryJson(const TFileResult& result);
nlohmann::ordered_json SummaryCountsJson(const TSummary& summary);

// The grade book: a row a file with its outcome, status, steps and the
// result of each expectation (each case's points, and the grade, when there
// are cases), a column for each expectation (in the order
// first met, headed as the guide writes checks, so that one written two ways
// is one column; a file without it leaves its cell empty).
struct TCsvRow {
  std::string File;
  TOutcome Outcome;
  int Status;
  bool Ran;
  std::uint64_t Steps;
  std::vector<std::pair<std::string, TCheckResult>> Checks;
  // With cases: a column a case ("case NAME"), its cell the points earned
  // (empty when the text did not run), then the points and their total.
  std::vector<std::pair<std::string, std::uint64_t>> Cases;
  std::uint64_t Points = 0, TotalPoints = 0;
};
TCsvRow CsvRow(const TFileResult& result);
void AppendCsv(std::string& out, const std::vector<TCsvRow>& rows);

// The name of a file's student report (--report-dir), safe on any file
// system: the path as given, every byte but letters, digits, "." "-" and
// "_" as "_" (so "alice/sum.txt" gives "alice_sum.txt.report.txt"), never
// beginning with "." or "-", no device name of Windows, at most 150 bytes
// before ".report.txt"; taken names (given in lower case, as a file system
// that ignores case would see them) get "-2", "-3", ... The name is added
// to taken.
std::string ReportFileName(std::string_view path, std::vector<std::string>& taken);

// The copies among the files (FindSimilar), in the text report after the
// files and as the JSON's "similar":
//   same:    a.txt, b.txt
//   near:    a.txt, c.txt: 1 instruction apart
void AppendSimilar(std::string& out, std::span<const std::string> files, const TSimilarity& similarity);
nlohmann::ordered_json SimilarJson(std::span<const std::string> files, const TSimilarity& similarity);

// The text with every byte that could act on a terminal written out:
// LF as \n (kept as it is with keepLineBreaks), CR as \r, the other C0
// controls but TAB, DEL, the C1 controls (U+0080 to U+009F) and bytes of no
// valid UTF-8 character as \xHH (ESC as \x1B, NUL as \x00). Other text,
// UTF-8 included, stays as it is; a backslash is doubled only before n, r,
// x, a backslash or an escape, where it could be misread.
std::string EscapedText(std::string_view text, bool keepLineBreaks = false);

}  // namespace kestrin
