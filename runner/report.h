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
// A faulty text, a failed load, a run-time error, a stop at the step limit
// and an unreadable file add their message, as it is, after "outcome:".
#pragma once

#include <nlohmann/json.hpp>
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

}  // namespace kestrin
