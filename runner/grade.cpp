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

// Hands each step of a run without history to the trace's writer.
class TTracer : public TStepObserver {
 public:
  explicit TTracer(const std::function<void(const TTraceStep&)>& write) : Write_(write) {}

  void Stepped(const TIAS& machine, const THistoryItem& record, ErrorCode error) override {
    TTraceStep step;
    step.Number = ++Count_;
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
    Write_(step);
  }

 private:
  const std::function<void(const TTraceStep&)>& Write_;
  std::uint64_t Count_ = 0;
};

// The statuses from the least to the most severe (see grade.h).
constexpr std::array<int, 11> BySeverity{ExitFinished,          ExitRanPastMemory,
                                         ExitEndless,           ExitFaultyText,
                                         ExitRuntimeError,      ExitStepLimit,
                                         ExitExpectationFailed, ExitInvalidExpectation,
                                         ExitUnreadable,        ExitUsage,
                                         ExitWriteFailed};

std::size_t Rank(int status) {
  return static_cast<std::size_t>(std::find(BySeverity.begin(), BySeverity.end(), status) -
                                  BySeverity.begin());
}

// The end of the run for the expectations to be judged on.
TEndOfRun EndOf(const TFileResult& r, const TIAS& machine) {
  TEndOfRun end;
  switch (r.Outcome) {
    case TOutcome::RanPastMemory:
      end.Outcome = TRunOutcome::RanPastMemory;
      break;
    case TOutcome::Endless:
      end.Outcome = TRunOutcome::Endless;
      break;
    case TOutcome::RuntimeError:
      end.Outcome = TRunOutcome::RuntimeError;
      break;
    case TOutcome::StepLimit:
      end.Outcome = TRunOutcome::StepLimit;
      break;
    default:
      end.Outcome = TRunOutcome::Finished;
      break;
  }
  end.Halted = r.EndOpcode == Code(Opcode::Halt);
  end.Error = r.Error;
  end.Steps = r.Steps;
  end.Machine = &machine;
  end.Loaded = &r.Loaded;
  return end;
}

// The caller's expectations, then, with --expect-from-file, the file's own
// lines. Without an outcome expectation a file's status is its outcome's; with
// one that holds, the run ended as it should, and only a failed expectation
// (4) or a mistyped line (65) changes that.
void CheckAll(TFileResult& result, const TIAS& machine, const TRunOptions& options,
              const std::vector<std::string>& lines) {
  std::vector<std::pair<const TExpectation*, std::size_t>> expectations;
  for (const TExpectation& e : options.Expectations) expectations.emplace_back(&e, 0);
  std::vector<TExpectationLine> own;
  if (options.ExpectFromFile) {
    own = ExpectationLines(lines);
  } else {
    result.UnaskedChecks =
        std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return IsExpectationLine(l); });
  }
  bool invalid = false;
  for (const TExpectationLine& line : own) {
    if (line.Expectation) {
      expectations.emplace_back(&*line.Expectation, line.Line);
    } else {
      invalid = true;
    }
  }
  const TEndOfRun end = EndOf(result, machine);
  bool failed = false;
  bool outcomeExpected = false;
  for (const auto& [e, line] : expectations) {
    TExpectationResult& checked = result.Expectations.emplace_back();
    checked.Given = e->Given;
    checked.Written = ExpectationText(*e);
    checked.Line = line;
    outcomeExpected = outcomeExpected || e->Kind == TExpectationKind::Outcome;
    // A run that failed or stopped still has an end state worth comparing;
    // a text that never ran has none.
    if (result.Ran) {
      TVerdict verdict = Judge(*e, end);
      checked.Result = verdict.Holds ? TCheckResult::Passed : TCheckResult::Failed;
      checked.Found = std::move(verdict.Found);
      failed = failed || !verdict.Holds;
    }
  }
  for (const TExpectationLine& line : own) {
    if (line.Expectation) continue;
    TExpectationResult& invalidLine = result.Expectations.emplace_back();
    invalidLine.Given = line.Text;
    invalidLine.Written = line.Text;
    invalidLine.Line = line.Line;
    invalidLine.Result = TCheckResult::Invalid;
    invalidLine.Problem = line.Problem;
  }
  if (result.Ran && outcomeExpected) result.Status = ExitFinished;
  if (failed) result.Status = MoreSevere(result.Status, ExitExpectationFailed);
  if (invalid) result.Status = MoreSevere(result.Status, ExitInvalidExpectation);
}

}  // namespace

int MoreSevere(int a, int b) { return Rank(a) >= Rank(b) ? a : b; }

bool Missed(const TFileResult& r) {
  if (r.Outcome == TOutcome::FaultyText || r.Outcome == TOutcome::LoadFailed ||
      r.Outcome == TOutcome::Unreadable)
    return true;
  return std::any_of(r.Expectations.begin(), r.Expectations.end(),
                     [](const TExpectationResult& e) { return e.Result != TCheckResult::Passed; });
}

namespace {

TFileResult Unreadable(TIAS& machine, const std::string& name, const std::string& cause,
                       const TRunOptions& options) {
  TFileResult result;
  result.File = name;
  result.Outcome = TOutcome::Unreadable;
  result.Status = RowOf(result.Outcome).Status;
  result.Message = "Cannot read '" + name + "': " + cause;
  CheckAll(result, machine, options, {});
  return result;
}

void SetOutcome(TFileResult& result, TOutcome outcome) {
  result.Outcome = outcome;
  result.Status = RowOf(outcome).Status;
}

TFileResult GradeLines(TIAS& machine, std::string name, const std::vector<std::string>& lines,
                       const TRunOptions& options, TStepObserver* observer) {
  TFileResult result;
  result.File = std::move(name);
  result.Warnings = FindAddressWarnings(lines);

  const TTextCheck check = CheckText(lines);
  if (!check.Correct()) {
    SetOutcome(result, TOutcome::FaultyText);
    result.Message = WithLineBreaks(CheckReport(check));
    result.Faults = check.Faults;
    CheckAll(result, machine, options, lines);
    return result;
  }

  try {
    LoadProgram(machine, lines);
  } catch (const LoadError& failure) {
    SetOutcome(result, TOutcome::LoadFailed);
    result.Message = std::string(failure.what()) + ".";  // as the window shows it
    CheckAll(result, machine, options, lines);
    return result;
  }
  result.Loaded = machine.Memory;

  // Without history records, so that a run of any length keeps to the same
  // memory; the state is watched for a repeat all the way.
  const TRunEnd end = RunWithoutHistory(machine, options.MaxSteps, true, observer);

  result.Ran = true;
  result.Steps = end.Steps;
  result.Error = end.Error;
  if (end.Error != NoError) {
    SetOutcome(result, TOutcome::RuntimeError);
    result.Message = RuntimeErrorMessage(end.Error, machine.PC, machine.RightHalf);
  } else if (end.Repeat) {
    SetOutcome(result, TOutcome::Endless);
    result.Repeat = end.Repeat;
    result.Message = RepeatText(*end.Repeat);
    // The machine stands at S(m + p) = S(m), and S(n) = S(m + (n - m) mod p)
    // for every n >= m: fewer than p steps more reach the state at the
    // limit, which the window would show.
    const std::uint64_t m = end.Repeat->FirstStep - 1;
    RunWithoutHistory(machine, (options.MaxSteps - m) % end.Repeat->Period, false);
    result.Steps = options.MaxSteps;
  } else if (machine.PC < MemorySize) {
    SetOutcome(result, TOutcome::StepLimit);
    result.Message = "The run was stopped after " + std::to_string(end.Steps) +
                     " steps without reaching its end.";
  } else {
    result.EndPC = end.Last.PC;
    result.EndRight = end.Last.RightHalf;
    ExecutedHalf(machine, end.Last, result.EndOpcode, result.EndAddress);
    if (FinishedOutcome(result.EndOpcode, result.EndPC, result.EndRight, machine.AC) ==
        TRunOutcome::RanPastMemory)
      SetOutcome(result, TOutcome::RanPastMemory);
  }
  result.AC = machine.AC;
  result.MQ = machine.MQ;
  result.PC = machine.PC;
  result.RightHalf = machine.RightHalf;
  for (std::uint16_t a = 0; a < MemorySize; ++a) {
    if (machine.Memory[a] != result.Loaded[a])
      result.Changed.push_back({a, result.Loaded[a], machine.Memory[a]});
  }
  if (options.Memory) result.Memory.assign(machine.Memory.begin(), machine.Memory.end());
  CheckAll(result, machine, options, lines);
  return result;
}

}  // namespace

void TraceRun(TIAS& machine, const TFileResult& result,
              const std::function<void(const TTraceStep&)>& step) {
  if (!result.Ran) return;
  Reset(machine);
  machine.Memory = result.Loaded;
  // Exactly the steps of the graded run: a repeat was noticed only some
  // steps after it, and those are no part of the run. Of an endless run the
  // steps that prove it: up to the end of its first round.
  TTracer tracer(step);
  const std::uint64_t steps =
      result.Repeat ? result.Repeat->FirstStep - 1 + result.Repeat->Period : result.Steps;
  RunWithoutHistory(machine, steps, false, &tracer);
}

TFileResult GradeText(TIAS& machine, std::string name, std::string_view bytes,
                      const TRunOptions& options, TStepObserver* observer) {
  const TProgramFile file = ReadProgramBytes(bytes);
  if (!file.Error.empty()) return Unreadable(machine, name, file.Error, options);
  return GradeLines(machine, std::move(name), file.Lines, options, observer);
}

TFileResult GradeFile(TIAS& machine, const std::string& path, const TRunOptions& options,
                      TStepObserver* observer) {
  const TProgramFile file = ReadProgramFile(path);
  if (!file.Error.empty()) return Unreadable(machine, path, file.Error, options);
  return GradeLines(machine, path, file.Lines, options, observer);
}

}  // namespace kestrin
