#include "runner/report.h"

#include <algorithm>
#include <cstdio>

#include "machine/cell_text.h"
#include "machine/readings.h"
#include "machine/instructions.h"
#include "program_text/text_file.h"

namespace kestrin {
namespace {

constexpr std::size_t InstructionWidth = 23;  // "opcode $11 address $005"

std::string CellName(std::uint16_t address) { return "M(" + AddressText(address) + ")"; }

std::string ChangeText(std::uint16_t address, const TWord& before, const TWord& after) {
  return CellName(address) + " " + ToHexText(before) + " -> " + ToHexText(after);
}

std::string_view CheckText(TCheckResult result) {
  switch (result) {
    case TCheckResult::Passed:
      return "passed";
    case TCheckResult::Failed:
      return "FAILED";
    case TCheckResult::Invalid:
      return "INVALID";
    case TCheckResult::NotChecked:
      break;
  }
  return "not checked";
}

std::string_view CheckKey(TCheckResult result) {
  switch (result) {
    case TCheckResult::Passed:
      return "passed";
    case TCheckResult::Failed:
      return "failed";
    case TCheckResult::Invalid:
      return "invalid";
    case TCheckResult::NotChecked:
      break;
  }
  return "not_checked";
}

bool Missed(const TExpectationResult& e) {
  return e.Result == TCheckResult::Failed || e.Result == TCheckResult::Invalid;
}

// The outcome line's words: for a finished run also the half that ended it,
// for an endless one the repeat.
std::string OutcomeLine(const TFileResult& r) {
  std::string line(OutcomeText(r.Outcome));
  if (r.Outcome == TOutcome::Finished && r.Ran) {
    line += r.EndOpcode == Code(Opcode::Halt) ? " at the HALT in " : " by the jump beyond memory in ";
    line += CellText(r.EndPC, r.EndRight);
  } else if (r.Outcome == TOutcome::Endless) {
    line += ": ";
    line += r.Message;
  }
  return line;
}

// The message below the outcome line; the endless loop's is on that line.
std::string_view MessageBelow(const TFileResult& r) {
  return r.Outcome == TOutcome::Endless ? std::string_view() : std::string_view(r.Message);
}

void AppendTraceLine(std::string& out, const TTraceStep& step) {
  char number[32];
  std::snprintf(number, sizeof number, "step %5llu  ", static_cast<unsigned long long>(step.Number));
  out += number;
  out += CellText(step.PC, step.RightHalf);
  out += "  ";
  std::string instruction = WrittenForm(step.Opcode, step.Address);
  instruction.resize(std::max(instruction.size(), InstructionWidth), ' ');
  out += instruction;
  out += "  AC ";
  out += ToHexText(step.AC);
  out += "  MQ ";
  out += ToHexText(step.MQ);
  if (step.Stored) {
    out += "  ";
    out += ChangeText(step.CellIndex, step.Before, step.After);
  }
  if (step.Error != NoError) {
    out += "  error ";
    out += ErrorName(step.Error);
  }
  out += '\n';
}

nlohmann::ordered_json WordJson(const TWord& word) {
  return {{"word", ToHexText(word)}, {"value", ToInt64(word)}};
}

nlohmann::ordered_json ChangeJson(std::uint16_t address, const TWord& before, const TWord& after) {
  return {{"address", address},
          {"cell", CellName(address)},
          {"before", ToHexText(before)},
          {"after", ToHexText(after)}};
}

}  // namespace

std::string_view OutcomeText(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Finished:
      return "finished";
    case TOutcome::RanPastMemory:
      return "ran past the end of memory without a HALT";
    case TOutcome::Endless:
      return "endless";
    case TOutcome::FaultyText:
      return "faulty text, not run";
    case TOutcome::LoadFailed:
      return "load failed, not run";
    case TOutcome::RuntimeError:
      return "run-time error";
    case TOutcome::StepLimit:
      return "stopped at the step limit";
    case TOutcome::Unreadable:
      break;
  }
  return "unreadable file";
}

std::string_view OutcomeKey(TOutcome outcome) {
  switch (outcome) {
    case TOutcome::Finished:
      return "finished";
    case TOutcome::RanPastMemory:
      return "ran_past_memory";
    case TOutcome::Endless:
      return "endless";
    case TOutcome::FaultyText:
      return "faulty_text";
    case TOutcome::LoadFailed:
      return "load_failed";
    case TOutcome::RuntimeError:
      return "runtime_error";
    case TOutcome::StepLimit:
      return "step_limit";
    case TOutcome::Unreadable:
      break;
  }
  return "unreadable";
}

void AppendTextReport(std::string& out, const TFileResult& r, const TRunOptions& options) {
  out += "== ";
  out += EscapedText(r.File);
  out += '\n';
  for (const TTraceStep& step : r.Trace) AppendTraceLine(out, step);

  out += "outcome: ";
  out += OutcomeLine(r);
  out += '\n';
  if (const std::string_view message = MessageBelow(r); !message.empty()) {
    // Only the checker's report has lines of its own; every other message is
    // one line, whatever a file name in it holds.
    out += EscapedText(message, r.Outcome == TOutcome::FaultyText);
    out += '\n';
  }
  if (r.Ran) {
    out += "steps:   " + std::to_string(r.Steps) + '\n';
    out += "AC:      " + ToHexText(r.AC) + "  " + DecimalText(r.AC) + '\n';
    out += "MQ:      " + ToHexText(r.MQ) + "  " + DecimalText(r.MQ) + '\n';
    out += "cell:    " + CellText(r.PC, r.RightHalf) + '\n';
    if (r.Changed.empty()) out += "changed: none\n";
    for (std::size_t i = 0; i < r.Changed.size(); ++i) {
      const TChangedWord& c = r.Changed[i];
      out += i == 0 ? "changed: " : "         ";
      out += ChangeText(c.Address, c.Before, c.After);
      out += '\n';
    }
  }
  for (const TExpectationResult& e : r.Expectations) {
    out += "expect:  " + EscapedText(e.Given) + "  ";
    out += CheckText(e.Result);
    if (e.Result == TCheckResult::Failed) out += ", found " + e.Found;
    if (e.Result == TCheckResult::Invalid) out += ", " + EscapedText(e.Found);
    out += '\n';
  }
  if (options.Memory && !r.Memory.empty()) {
    out += "memory:\n";
    AppendMemoryGrid(out, r.Memory);
  }
  out += "status:  " + std::to_string(r.Status) + '\n';
}

void AppendSummaryLine(std::string& out, const TFileResult& r) {
  out += EscapedText(r.File);
  out += ": ";
  out += OutcomeKey(r.Outcome);
  out += r.Ran ? ", " + std::to_string(r.Steps) + " steps" : std::string(", not run");
  out += ", status " + std::to_string(r.Status);
  bool first = true;
  for (const TExpectationResult& e : r.Expectations) {
    if (!Missed(e)) continue;
    out += first ? ", failed " : ", ";
    out += EscapedText(e.Given);
    first = false;
  }
  out += '\n';
}

void TSummary::Add(const TFileResult& r) {
  ++Files;
  ++Outcomes[static_cast<std::size_t>(r.Outcome)];
  for (const TExpectationResult& e : r.Expectations) {
    if (Missed(e)) {
      ++WithFailedExpectations;
      break;
    }
  }
}

void AppendSummaryEnd(std::string& out, const TSummary& summary, int status) {
  out += "== " + std::to_string(summary.Files) + (summary.Files == 1 ? " file:" : " files:");
  const char* separator = " ";
  for (std::size_t i = 0; i < summary.Outcomes.size(); ++i) {
    if (summary.Outcomes[i] == 0) continue;
    out += separator + std::to_string(summary.Outcomes[i]) + " ";
    out += OutcomeKey(static_cast<TOutcome>(i));
    separator = ", ";
  }
  out += "; " + std::to_string(summary.WithFailedExpectations) + " with failed expectations";
  out += "; status " + std::to_string(status) + '\n';
}

nlohmann::ordered_json SummaryJson(const TFileResult& r) {
  nlohmann::ordered_json j;
  j["file"] = r.File;
  j["outcome"] = OutcomeKey(r.Outcome);
  if (r.Ran) j["steps"] = r.Steps;
  j["status"] = r.Status;
  nlohmann::ordered_json failed = nlohmann::ordered_json::array();
  for (const TExpectationResult& e : r.Expectations) {
    if (Missed(e)) failed.push_back(e.Given);
  }
  j["failed"] = std::move(failed);
  return j;
}

nlohmann::ordered_json SummaryCountsJson(const TSummary& summary) {
  nlohmann::ordered_json j;
  j["files"] = summary.Files;
  for (std::size_t i = 0; i < summary.Outcomes.size(); ++i) {
    if (summary.Outcomes[i] != 0) j[std::string(OutcomeKey(static_cast<TOutcome>(i)))] = summary.Outcomes[i];
  }
  j["with_failed_expectations"] = summary.WithFailedExpectations;
  return j;
}

std::string EscapedText(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  // A backslash is doubled only where what follows it would read as an
  // escape: before n, r, x, a backslash, or an escaped byte.
  bool pendingBackslash = false;
  const auto emit = [&](std::string_view piece) {
    if (pendingBackslash) {
      const char next = piece.empty() ? '\0' : piece.front();
      out += (next == 'n' || next == 'r' || next == 'x' || next == '\\') ? "\\\\" : "\\";
      pendingBackslash = false;
    }
    out.append(piece);
  };
  const auto hex = [&](unsigned char byte) {
    const char digits[] = {'\\', 'x', HexDigit(byte / 16), HexDigit(byte % 16)};
    emit(std::string_view(digits, sizeof digits));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      if (pendingBackslash) out += "\\\\";  // the one before, followed by this one
      pendingBackslash = true;
      ++i;
    } else if (byte == '\n') {
      emit(keepLineBreaks ? "\n" : "\\n");
      ++i;
    } else if (byte == '\r') {
      emit("\\r");
      ++i;
    } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      hex(byte);
      ++i;
    } else if (byte < 0x80) {
      emit(text.substr(i, 1));
      ++i;
    } else {
      const std::size_t length = Utf8CharLength(text.substr(i));
      // A C1 control (U+0080 to U+009F) acts on a terminal as its ESC pair
      // does; it and every byte of no valid character are shown as bytes.
      if (length == 0 || (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
        const std::size_t n = length == 0 ? 1 : 2;
        for (std::size_t k = 0; k < n; ++k) hex(static_cast<unsigned char>(text[i + k]));
        i += n;
      } else {
        emit(text.substr(i, length));
        i += length;
      }
    }
  }
  emit({});
  return out;
}

void AppendMemoryGrid(std::string& out, const std::vector<TWord>& memory) {
  constexpr int Rows = 256;
  // Each column is two blanks and a 14-character word wide.
  std::string heading = "  ";
  for (int c = 0; c < 4; ++c) heading += "  " + std::to_string(c) + std::string(13, ' ');
  heading.erase(heading.find_last_not_of(' ') + 1);
  out += heading;
  out += '\n';
  for (int r = 0; r < Rows; ++r) {
    out += ByteToHex(static_cast<std::uint8_t>(r));
    for (int c = 0; c < 4; ++c) {
      const auto address = static_cast<std::size_t>(c * Rows + r);
      out += "  ";
      out += address < memory.size() ? ToHexText(memory[address]) : std::string(14, ' ');
    }
    out += '\n';
  }
}

nlohmann::ordered_json ToJson(const TFileResult& r, const TRunOptions& options) {
  nlohmann::ordered_json j;
  j["file"] = r.File;
  j["outcome"] = OutcomeKey(r.Outcome);
  j["status"] = r.Status;
  if (!r.Message.empty()) j["message"] = r.Message;
  if (r.Error != NoError) j["error"] = ErrorName(r.Error);
  if (r.Outcome == TOutcome::Finished && r.Ran) {
    j["ended_by"] = {{"cell", CellText(r.EndPC, r.EndRight)},
                     {"instruction", WrittenForm(r.EndOpcode, r.EndAddress)}};
  }
  if (r.Repeat) {
    j["repeat"] = {{"first_step", r.Repeat->FirstStep},
                   {"period", r.Repeat->Period},
                   {"lowest_cell", CellText(r.Repeat->LowestPC, r.Repeat->LowestRight)},
                   {"highest_cell", CellText(r.Repeat->HighestPC, r.Repeat->HighestRight)}};
  }
  if (r.Ran) {
    j["steps"] = r.Steps;
    j["ac"] = WordJson(r.AC);
    j["mq"] = WordJson(r.MQ);
    j["cell"] = CellText(r.PC, r.RightHalf);
    nlohmann::ordered_json changed = nlohmann::ordered_json::array();
    for (const TChangedWord& c : r.Changed) changed.push_back(ChangeJson(c.Address, c.Before, c.After));
    j["changed"] = std::move(changed);
  }
  nlohmann::ordered_json expectations = nlohmann::ordered_json::array();
  for (const TExpectationResult& e : r.Expectations) {
    nlohmann::ordered_json item{{"expect", e.Given}, {"result", CheckKey(e.Result)}};
    if (e.Result == TCheckResult::Invalid) {
      item["problem"] = e.Found;
    } else if (e.Result != TCheckResult::NotChecked) {
      item["found"] = e.Found;
    }
    expectations.push_back(std::move(item));
  }
  j["expectations"] = std::move(expectations);
  if (options.Trace && r.Ran) {
    nlohmann::ordered_json trace = nlohmann::ordered_json::array();
    for (const TTraceStep& s : r.Trace) {
      nlohmann::ordered_json step{{"step", s.Number},
                          {"cell", CellText(s.PC, s.RightHalf)},
                          {"instruction", WrittenForm(s.Opcode, s.Address)},
                          {"ac", ToHexText(s.AC)},
                          {"mq", ToHexText(s.MQ)}};
      if (s.Stored) step["changed"] = ChangeJson(s.CellIndex, s.Before, s.After);
      if (s.Error != NoError) step["error"] = ErrorName(s.Error);
      trace.push_back(std::move(step));
    }
    j["trace"] = std::move(trace);
  }
  if (options.Memory && r.Ran) {
    nlohmann::ordered_json memory = nlohmann::ordered_json::array();
    for (const TWord& w : r.Memory) memory.push_back(ToHexText(w));
    j["memory"] = std::move(memory);
  }
  return j;
}

}  // namespace kestrin
