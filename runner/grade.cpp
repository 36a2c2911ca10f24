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

// Collects the trace from the steps of a run without history.
class TTracer : public TStepObserver {
 public:
  explicit TTracer(std::vector<TTraceStep>& trace) : Trace_(trace) {}

  void Stepped(const TIAS& machine, const THistoryItem& record, ErrorCode error) override {
    TTraceStep& step = Trace_.emplace_back();
    step.Number = Trace_.size();
    step.PC = record.PC;
    step.RightHalf = record.RightHalf;
    ExecutedHalf(machine, record, step.Opcode, step.Address);
    step.AC = machine.AC;
    step.MQ = machine.MQ;
    step.Error = error;
    if (record.CellIndex < MemorySize) {
      step.Stored = true;
      step.CellIndex = record.CellIndex;
      step.Before = record.Cell;
      step.After = machine.Memory[record.CellIndex];
    }
  }

 private:
  std::vector<TTraceStep>& Trace_;
};

// Severity of a status, in the order of grade.h.
int Rank(int status) {
  switch (status) {
    case ExitFinished:
      return 0;
    case ExitRanPastMemory:
      return 1;
    case ExitEndless:
      return 2;
    case ExitFaultyText:
      return 3;
    case ExitRuntimeError:
      return 4;
    case ExitStepLimit:
      return 5;
    case ExitExpectationFailed:
      return 6;
    case ExitUsage:
      return 7;
    default:
      break;
  }
  return 8;  // ExitWriteFailed
}

// Where a run that left memory without a HALT went: a jump out of it ends
// the program as the programmer chose, advancing past word $3FF does not.
// Only a jump from 3FF:R to 400:L could be either, and only a JUMP+, taken
// when AC is not negative (a jump changes no register).
bool JumpedOut(const TFileResult& r) {
  if (!IsJump(r.EndOpcode)) return false;
  const bool fromLastHalf = r.EndPC == MemorySize - 1 && r.EndRight;
  const bool conditional = r.EndOpcode == Code(Opcode::JumpPlusLeft) ||
                           r.EndOpcode == Code(Opcode::JumpPlusRight);
  return !(fromLastHalf && conditional && (r.AC.Bytes[0] & SignBit) != 0);
}

void CheckExpectations(TFileResult& result, const TIAS& machine,
                       const std::vector<TExpectation>& expectations) {
  for (const TExpectation& e : expectations) {
    TExpectationResult checked{e.Given, TCheckResult::NotChecked, {}};
    // A run that failed or stopped still has an end state worth comparing;
    // a text that never ran has none.
    if (result.Ran) {
      checked.Result = ExpectationHolds(e, machine) ? TCheckResult::Passed : TCheckResult::Failed;
      checked.Found = FoundText(e, machine);
      if (checked.Result == TCheckResult::Failed) {
        result.Status = MoreSevere(result.Status, ExitExpectationFailed);
      }
    }
    result.Expectations.push_back(std::move(checked));
  }
}

// The caller's expectations, then the file's own, then the file's lines that
// were no expectations.
void CheckAll(TFileResult& result, const TIAS& machine, const TRunOptions& options,
              const std::vector<std::string>& lines) {
  CheckExpectations(result, machine, options.Expectations);
  if (!options.ExpectFromFile) return;
  std::vector<TExpectation> own;
  std::vector<TExpectationResult> invalid;
  FileExpectations(lines, own, invalid);
  CheckExpectations(result, machine, own);
  if (!invalid.empty()) result.Status = MoreSevere(result.Status, ExitExpectationFailed);
  for (TExpectationResult& i : invalid) result.Expectations.push_back(std::move(i));
}

}  // namespace

int MoreSevere(int a, int b) { return Rank(a) >= Rank(b) ? a : b; }

void FileExpectations(const std::vector<std::string>& lines, std::vector<TExpectation>& valid,
                      std::vector<TExpectationResult>& invalid) {
  constexpr std::string_view Keyword = "expect";
  for (const std::string& line : lines) {
    std::string_view rest = line;
    const auto skipBlanks = [&rest] {
      while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
    };
    skipBlanks();
    if (rest.empty() || rest.front() != ';') continue;
    rest.remove_prefix(1);
    skipBlanks();
    if (rest.substr(0, Keyword.size()) != Keyword) continue;
    rest.remove_prefix(Keyword.size());
    if (rest.empty() || (rest.front() != ' ' && rest.front() != '\t')) continue;
    skipBlanks();
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    if (rest.find('=') == std::string_view::npos) continue;
    TExpectation expectation;
    std::string problem;
    if (ParseExpectation(rest, expectation, problem)) {
      valid.push_back(std::move(expectation));
    } else {
      invalid.push_back({std::string(rest), TCheckResult::Invalid, std::move(problem)});
    }
  }
}

namespace {

TFileResult Unreadable(TIAS& machine, const std::string& name, const std::string& cause,
                       const TRunOptions& options) {
  TFileResult result;
  result.File = name;
  result.Outcome = TOutcome::Unreadable;
  result.Status = ExitUsage;
  result.Message = "Cannot read '" + name + "': " + cause;
  CheckExpectations(result, machine, options.Expectations);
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
    CheckAll(result, machine, options, lines);
    return result;
  }

  try {
    LoadProgram(machine, lines);
  } catch (const LoadError& failure) {
    result.Outcome = TOutcome::LoadFailed;
    result.Status = ExitFaultyText;
    result.Message = std::string(failure.what()) + ".";  // as the window shows it
    CheckAll(result, machine, options, lines);
    return result;
  }
  const std::array<TWord, MemorySize> loaded = machine.Memory;

  // Without history records, so that a run of any length keeps to the same
  // memory; the state is watched for a repeat all the way.
  TTracer tracer(result.Trace);
  const TRunEnd end =
      RunWithoutHistory(machine, options.MaxSteps, true, options.Trace ? &tracer : nullptr);
  // The steps taken beyond a repeat to notice it are no part of the run.
  if (result.Trace.size() > end.Steps) result.Trace.resize(end.Steps);

  result.Ran = true;
  result.Steps = end.Steps;
  result.AC = machine.AC;
  result.MQ = machine.MQ;
  result.PC = machine.PC;
  result.RightHalf = machine.RightHalf;
  result.Error = end.Error;
  if (end.Error != NoError) {
    result.Outcome = TOutcome::RuntimeError;
    result.Status = ExitRuntimeError;
    result.Message = RuntimeErrorMessage(end.Error, machine.PC, machine.RightHalf);
  } else if (end.Repeat) {
    result.Outcome = TOutcome::Endless;
    result.Status = ExitEndless;
    result.Repeat = end.Repeat;
    result.Message = RepeatText(*end.Repeat);
  } else if (machine.PC < MemorySize) {
    result.Outcome = TOutcome::StepLimit;
    result.Status = ExitStepLimit;
    result.Message = "The run was stopped after " + std::to_string(end.Steps) +
                     " steps without reaching its end.";
  } else {
    result.EndPC = end.Last.PC;
    result.EndRight = end.Last.RightHalf;
    ExecutedHalf(machine, end.Last, result.EndOpcode, result.EndAddress);
    if (result.EndOpcode != Code(Opcode::Halt) && !JumpedOut(result)) {
      result.Outcome = TOutcome::RanPastMemory;
      result.Status = ExitRanPastMemory;
    }
  }
  for (std::uint16_t a = 0; a < MemorySize; ++a) {
    if (machine.Memory[a] != loaded[a]) result.Changed.push_back({a, loaded[a], machine.Memory[a]});
  }
  if (options.Memory) result.Memory.assign(machine.Memory.begin(), machine.Memory.end());
  CheckAll(result, machine, options, lines);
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
