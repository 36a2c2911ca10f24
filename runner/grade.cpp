#include "runner/grade.h"

#include <algorithm>
#include <array>

#include "machine/cell_text.h"
#include "machine/instructions.h"
#include "program_text/checker.h"
#include "program_text/loader.h"
#include "program_text/similarity.h"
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

// The cases the file is graded on: the exercise's, or with
// --expect-from-file its own, or none; the checks of --expect hold for every
// case, before its own.
TCases CasesFor(TFileResult& result, const TRunOptions& options, const std::vector<std::string>& lines) {
  TCases cases;
  if (options.Exercise != nullptr) {
    cases = *options.Exercise;
  } else if (options.ExpectFromFile) {
    cases = ReadCases(lines);
  } else {
    cases.Cases.emplace_back();
    result.UnaskedChecks = std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return IsCaseLine(l); });
  }
  std::vector<TExpectationLine> asked;
  for (const TExpectation& e : options.Expectations) asked.push_back({0, e.Given, e, {}});
  for (TCase& c : cases.Cases) c.Checks.insert(c.Checks.begin(), asked.begin(), asked.end());
  return cases;
}

// The checks and cases as reported, from their runs (none when the text did
// not run). Without an outcome expectation a file's status is its outcome's;
// with one that holds, the run ended as it should, and only a failed check
// or case (4) or an unreadable line (65) changes that.
void Conclude(TFileResult& result, const TCases& cases, const std::vector<TCaseResult>& runs) {
  bool failed = false;
  bool outcomeExpected = false;
  for (std::size_t i = 0; i < cases.Cases.size(); ++i) {
    const TCase& c = cases.Cases[i];
    const TCaseResult* run = i < runs.size() ? &runs[i] : nullptr;
    std::vector<TExpectationResult> checks;
    for (std::size_t k = 0; k < c.Checks.size(); ++k) {
      const TExpectation& e = *c.Checks[k].Expectation;
      TExpectationResult& checked = checks.emplace_back();
      checked.Given = e.Given;
      checked.Written = ExpectationText(e);
      checked.Line = c.Checks[k].Line;
      outcomeExpected = outcomeExpected || e.Kind == TExpectationKind::Outcome;
      if (run != nullptr) {
        checked.Result = run->Checks[k].Result;
        checked.Found = run->Checks[k].Found;
        checked.Where = run->Checks[k].Where;
      }
    }
    if (run != nullptr) failed = failed || run->Result == TCheckResult::Failed;
    if (!cases.Declared) {
      result.Expectations = std::move(checks);
      continue;
    }
    TCaseReport& report = result.Cases.emplace_back();
    report.Name = c.Name;
    report.Line = c.Line;
    report.Hidden = c.Hidden;
    report.Hint = c.Hint;
    report.Points = c.Points;
    report.Checks = std::move(checks);
    if (run != nullptr) {
      report.Result = run->Result;
      report.Earned = run->Points;
      report.Verdict = CaseResultText(*run, c);
      report.Reason = run->Reason;
      report.Ran = run->Ran;
      report.Outcome = run->End.Outcome;
      report.Steps = run->End.Steps;
    } else {
      report.Verdict = CaseResultText(TCaseResult{}, c);
    }
    result.TotalPoints += report.Points;
    result.Points += report.Earned;
  }
  for (const TExpectationLine& line : cases.Unreadable) {
    TExpectationResult& invalidLine = result.Expectations.emplace_back();
    invalidLine.Given = line.Text;
    invalidLine.Written = line.Text;
    invalidLine.Line = line.Line;
    invalidLine.Result = TCheckResult::Invalid;
    invalidLine.Problem = line.Problem;
  }
  if (result.Ran && outcomeExpected) result.Status = ExitFinished;
  if (failed) result.Status = MoreSevere(result.Status, ExitExpectationFailed);
  if (!cases.Unreadable.empty()) result.Status = MoreSevere(result.Status, ExitInvalidExpectation);
}

}  // namespace

int MoreSevere(int a, int b) { return Rank(a) >= Rank(b) ? a : b; }

bool Missed(const TFileResult& r) {
  if (r.Outcome == TOutcome::FaultyText || r.Outcome == TOutcome::LoadFailed ||
      r.Outcome == TOutcome::Unreadable)
    return true;
  return std::any_of(r.Expectations.begin(), r.Expectations.end(),
                     [](const TExpectationResult& e) { return e.Result != TCheckResult::Passed; }) ||
         std::any_of(r.Cases.begin(), r.Cases.end(),
                     [](const TCaseReport& c) { return c.Result != TCheckResult::Passed; });
}

namespace {

TFileResult Unreadable(const std::string& name, const std::string& cause,
                       const TRunOptions& options) {
  TFileResult result;
  result.File = name;
  result.Outcome = TOutcome::Unreadable;
  result.Status = RowOf(result.Outcome).Status;
  result.Message = "Cannot read '" + name + "': " + cause;
  Conclude(result, CasesFor(result, options, {}), {});
  return result;
}

void SetOutcome(TFileResult& result, TOutcome outcome) {
  result.Outcome = outcome;
  result.Status = RowOf(outcome).Status;
}

// The run shown for the file, from its record and the machine at its end.
void NoteRun(TFileResult& result, const TRunRecord& run, const TIAS& machine, const TRunOptions& options) {
  result.Ran = true;
  result.Steps = run.Steps;
  result.Error = run.Error;
  switch (run.Outcome) {
    case TRunOutcome::RuntimeError:
      SetOutcome(result, TOutcome::RuntimeError);
      result.Message = RuntimeErrorMessage(run.Error, machine.PC, machine.RightHalf);
      break;
    case TRunOutcome::Endless:
      SetOutcome(result, TOutcome::Endless);
      result.Repeat = run.Repeat;
      result.Message = RepeatText(*run.Repeat);
      break;
    case TRunOutcome::StepLimit:
      SetOutcome(result, TOutcome::StepLimit);
      result.Message = "The run was stopped after " + std::to_string(run.Steps) +
                       " steps without reaching its end.";
      break;
    case TRunOutcome::Finished:
    case TRunOutcome::RanPastMemory:
      SetOutcome(result, run.Outcome == TRunOutcome::Finished ? TOutcome::Finished : TOutcome::RanPastMemory);
      result.EndPC = run.EndPC;
      result.EndRight = run.EndRight;
      result.EndOpcode = run.EndOpcode;
      result.EndAddress = run.EndAddress;
      break;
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
}

TFileResult GradeLines(TIAS& machine, std::string name, const std::vector<std::string>& lines,
                       const TRunOptions& options, TStepObserver* observer) {
  TFileResult result;
  result.File = std::move(name);
  result.Warnings = FindAddressWarnings(lines);
  const TCases cases = CasesFor(result, options, lines);

  const TTextCheck check = CheckText(lines);
  if (!check.Correct()) {
    SetOutcome(result, TOutcome::FaultyText);
    result.Message = WithLineBreaks(CheckReport(check));
    result.Faults = check.Faults;
    Conclude(result, cases, {});
    return result;
  }

  TLoadedText text;
  try {
    text = LoadForCases(machine, lines);
  } catch (const LoadError& failure) {
    SetOutcome(result, TOutcome::LoadFailed);
    result.Message = std::string(failure.what()) + ".";  // as the window shows it
    Conclude(result, cases, {});
    return result;
  }
  result.LoadedText = true;
  if (options.Similar) result.Instructions = LoadedInstructions(text, lines);

  // Without history records, so that a run of any length keeps to the same
  // memory; the state is watched for a repeat all the way. The first case's
  // run is the file's; when it cannot run, the text's as loaded is.
  std::vector<TCaseResult> runs;
  for (std::size_t i = 0; i < cases.Cases.size(); ++i) {
    const TCase& c = cases.Cases[i];
    runs.push_back(RunCase(machine, text, c, options.MaxSteps, options.Explain, i == 0 ? observer : nullptr));
    if (i != 0) continue;
    result.Loaded = text.Loaded;
    if (runs[0].Ran) {
      for (const TGivenWords& given : c.Given)
        std::copy(given.Words.begin(), given.Words.end(), result.Loaded.begin() + given.Address);
      result.StartAC = c.AC;
      result.StartMQ = c.MQ;
      NoteRun(result, runs[0].End, machine, options);
    } else {
      StartCase(machine, text, TCase{});
      NoteRun(result, RunToEnd(machine, options.MaxSteps, observer), machine, options);
    }
  }
  Conclude(result, cases, runs);
  return result;
}

}  // namespace

void TraceRun(TIAS& machine, const TFileResult& result,
              const std::function<void(const TTraceStep&)>& step) {
  if (!result.Ran) return;
  Reset(machine);
  machine.Memory = result.Loaded;
  if (result.StartAC) machine.AC = *result.StartAC;
  if (result.StartMQ) machine.MQ = *result.StartMQ;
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
  if (!file.Error.empty()) return Unreadable(name, file.Error, options);
  return GradeLines(machine, std::move(name), file.Lines, options, observer);
}

TFileResult GradeFile(TIAS& machine, const std::string& path, const TRunOptions& options,
                      TStepObserver* observer) {
  const TProgramFile file = ReadProgramFile(path);
  if (!file.Error.empty()) return Unreadable(path, file.Error, options);
  return GradeLines(machine, path, file.Lines, options, observer);
}

}  // namespace kestrin
