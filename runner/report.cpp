#include "runner/report.h"

#include <algorithm>
#include <cstdio>

#include "machine/cell_text.h"
#include "machine/instructions.h"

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
    case TCheckResult::NotChecked:
      break;
  }
  return "not_checked";
}

void AppendTraceLine(std::string& out, const TTraceStep& step) {
  char number[16];
  std::snprintf(number, sizeof number, "step %5u  ", static_cast<unsigned>(step.Number));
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
  out += r.File;
  out += '\n';
  for (const TTraceStep& step : r.Trace) AppendTraceLine(out, step);

  out += "outcome: ";
  out += OutcomeText(r.Outcome);
  out += '\n';
  if (!r.Message.empty()) {
    out += r.Message;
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
    out += "expect:  " + e.Expectation->Given + "  ";
    out += CheckText(e.Result);
    if (e.Result == TCheckResult::Failed) out += ", found " + e.Found;
    out += '\n';
  }
  if (options.Memory && !r.Memory.empty()) {
    out += "memory:\n";
    AppendMemoryGrid(out, r.Memory);
  }
  out += "status:  " + std::to_string(r.Status) + '\n';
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
    nlohmann::ordered_json item{{"expect", e.Expectation->Given}, {"result", CheckKey(e.Result)}};
    if (e.Result != TCheckResult::NotChecked) item["found"] = e.Found;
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
