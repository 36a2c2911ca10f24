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
//   expect:  AC=12  passed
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
//   == 2 files: 1 finished, 1 runtime_error; 1 with failed expectations; status 4
#pragma once

#include <nlohmann/json.hpp>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "runner/grade.h"

namespace kestrin {

// "finished", "faulty text", ...: the words of the "outcome:" line.
std::string_view OutcomeText(TOutcome outcome);
// "finished", "faulty_text", ...: the values of the JSON "outcome".
std::string_view OutcomeKey(TOutcome outcome);

// Appends the text report of one file.
void AppendTextReport(std::string& out, const TFileResult& result, const TRunOptions& options);

// The memory as the window's grid: a heading row with the columns "0" to
// "3", then the rows "00" to "FF"; column c of row r holds word c*256+r.
void AppendMemoryGrid(std::string& out, const std::vector<TWord>& memory);

// The JSON object of one file.
nlohmann::ordered_json ToJson(const TFileResult& result, const TRunOptions& options);

// The summary: a line (or JSON object) a file, then the counts.
struct TSummary {
  std::size_t Files = 0;
  std::array<std::size_t, static_cast<std::size_t>(TOutcome::Unreadable) + 1> Outcomes{};
  std::size_t WithFailedExpectations = 0;  // failed or invalid
  void Add(const TFileResult& result);
};
void AppendSummaryLine(std::string& out, const TFileResult& result);
void AppendSummaryEnd(std::string& out, const TSummary& summary, int status);
nlohmann::ordered_json SummaryJson(const TFileResult& result);
nlohmann::ordered_json SummaryCountsJson(const TSummary& summary);

// The text with every byte that could act on a terminal written out:
// LF as \n (kept as it is with keepLineBreaks), CR as \r, the other C0
// controls but TAB, DEL, the C1 controls (U+0080 to U+009F) and bytes of no
// valid UTF-8 character as \xHH (ESC as \x1B, NUL as \x00). Other text,
// UTF-8 included, stays as it is; a backslash is doubled only before n, r,
// x, a backslash or an escape, where it could be misread.
std::string EscapedText(std::string_view text, bool keepLineBreaks = false);

}  // namespace kestrin
