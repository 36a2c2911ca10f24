#include "runner/grade.h"

#include <algorithm>
#include <array>

#include "machine/cell_text.h"
#include "machine/instructions.h"
#include "program_text/checker.h"
#include "program_text/loader.h"
#include "program_text/text_file.h"

namespace kestrin {
namespace {

constexpr std::string_view CorrectReport = "The text of program is correct";

// The checker's report breaks its lines with LF CR, as the window's message
// box wants them; a console shows that as LF.
std::string WithLineBreaks(std::string_view report) {
  std::string text;
  text.reserve(report.size());
  for (std::size_t i = 0; i < report.size(); ++i) {
    text += report[i];
    if (report[i] == '\n' && i + 1 < report.size() && report[i + 1] == '\r') ++i;
  }
  return text;
}

void RunTraced(TIAS& machine, ErrorCode& error, std::vector<TTraceStep>& trace) {
  // The same loop as Run, one Step at a time, so that the trace sees every
  // step exactly as Run would execute it.
  while (error == NoError && CanStep(machine)) {
    TTraceStep step;
    step.PC = machine.PC;
    step.RightHalf = machine.RightHalf;
    DecodeHalf(machine.Memory[machine.PC], machine.RightHalf, step.Opcode, step.Address);
    Step(machine, error);
    step.Number = machine.History.Count;
    step.AC = machine.AC;
    step.MQ = machine.MQ;
    step.Error = error;
    const THistoryItem& record = machine.History.Items.back();
    if (record.CellIndex < MemorySize) {
      step.Stored = true;
      step.CellIndex = record.CellIndex;
      step.Before = record.Cell;
      step.After = machine.Memory[record.CellIndex];
    }
    trace.push_back(step);
  }
}

void CheckExpectations(TFileResult& result, const TIAS& machine, const TRunOptions& options) {
  for (const TExpectation& e : options.Expectations) {
    TExpectationResult checked{&e, TCheckResult::NotChecked, {}};
    // A run that failed or stopped still has an end state worth comparing;
    // a text that never ran has none.
    if (result.Ran) {
      checked.Result = ExpectationHolds(e, machine) ? TCheckResult::Passed : TCheckResult::Failed;
      checked.Found = FoundText(e, machine);
      if (checked.Result == TCheckResult::Failed) {
        result.Status = std::max(result.Status, ExitExpectationFailed);
      }
    }
    result.Expectations.push_back(std::move(checked));
  }
}

TFileResult Unreadable(TIAS& machine, const std::string& name, const std::string& cause,
                       const TRunOptions& options) {
  TFileResult result;
  result.File = name;
  result.Outcome = TOutcome::Unreadable;
  result.Status = ExitUsage;
  result.Message = "Cannot read '" + name + "': " + cause;
  CheckExpectations(result, machine, options);
  return result;
}

TFileResult GradeLines(TIAS& machine, std::string name, const std::vector<std::string>& lines,
                       const TRunOptions& options) {
  TFileResult result;
  result.File = std::move(name);

  const std::string report = CheckProgram(lines);
  if (report != CorrectReport) {
    result.Outcome = TOutcome::FaultyText;
    result.Status = ExitFaultyText;
    result.Message = WithLineBreaks(report);
    CheckExpectations(result, machine, options);
    return result;
  }

  try {
    LoadProgram(machine, lines);
  } catch (const LoadError& failure) {
    result.Outcome = TOutcome::LoadFailed;
    result.Status = ExitFaultyText;
    result.Message = std::string(failure.what()) + ".";  // as the window shows it
    CheckExpectations(result, machine, options);
    return result;
  }
  const std::array<TWord, MemorySize> loaded = machine.Memory;

  ErrorCode error = NoError;
  if (options.Trace) {
    RunTraced(machine, error, result.Trace);
  } else {
    Run(machine, error);
  }

  result.Ran = true;
  result.Steps = machine.History.Count;
  result.AC = machine.AC;
  result.MQ = machine.MQ;
  result.PC = machine.PC;
  result.RightHalf = machine.RightHalf;
  result.Error = error;
  if (error != NoError) {
    result.Outcome = TOutcome::RuntimeError;
    result.Status = ExitRuntimeError;
    result.Message = RuntimeErrorMessage(error, machine.PC, machine.RightHalf);
  } else if (machine.PC < MemorySize) {
    // Run returns with no error and PC still in memory only when the
    // history is full.
    result.Outcome = TOutcome::StepLimit;
    result.Status = ExitStepLimit;
    result.Message = "The run was stopped after " + std::to_string(machine.History.Count) +
                     " steps without reaching its end.";
  }
  for (std::uint16_t a = 0; a < MemorySize; ++a) {
    if (machine.Memory[a] != loaded[a]) result.Changed.push_back({a, loaded[a], machine.Memory[a]});
  }
  if (options.Memory) result.Memory.assign(machine.Memory.begin(), machine.Memory.end());
  CheckExpectations(result, machine, options);
  return result;
}

}  // namespace

TFileResult GradeText(TIAS& machine, std::string name, std::string_view bytes,
                      const TRunOptions& options) {
  const TProgramFile file = ReadProgramBytes(bytes);
  if (!file.Error.empty()) return Unreadable(machine, name, file.Error, options);
  return GradeLines(machine, std::move(name), file.Lines, options);
}

TFileResult GradeFile(TIAS& machine, const std::string& path, const TRunOptions& options) {
  const TProgramFile file = ReadProgramFile(path);
  if (!file.Error.empty()) return Unreadable(machine, path, file.Error, options);
  return GradeLines(machine, path, file.Lines, options);
}

}  // namespace kestrin
