#include "session/checks.h"

#include "machine/instructions.h"
#include "machine/loop_finder.h"

namespace kestrin {
namespace {

// Why the checks tell nothing of the last run once the text is edited.
constexpr std::string_view EditedText = "the text was edited since the Load";

}  // namespace

void TChecks::NoteEnd(const TIAS& machine, const TIAS& loaded, ErrorCode error) {
  TRunOutcome outcome = TRunOutcome::Finished;
  bool halted = false;
  if (error != NoError) {
    outcome = TRunOutcome::RuntimeError;
  } else if (machine.PC >= MemorySize && !machine.History.Items.empty()) {
    const THistoryItem& last = machine.History.Items.back();
    std::uint8_t opcode = 0;
    std::uint16_t address = 0;
    ExecutedHalf(machine, last, opcode, address);
    outcome = FinishedOutcome(opcode, last.PC, last.RightHalf, machine.AC);
    halted = opcode == Code(Opcode::Halt);
  } else if (!CanStep(machine)) {
    outcome = FindRepeat(loaded, MaxHistory) ? TRunOutcome::Endless : TRunOutcome::StepLimit;
  } else {
    return;  // the program can go on
  }
  TLastEnd& end = LastEnd.emplace();
  end.Outcome = outcome;
  end.Halted = halted;
  end.Error = error;
  end.Steps = machine.History.Count;
  end.State.Memory = machine.Memory;
  end.State.AC = machine.AC;
  end.State.MQ = machine.MQ;
  end.State.PC = machine.PC;
  end.State.RightHalf = machine.RightHalf;
  end.Loaded = loaded.Memory;
}

std::vector<TCheckVerdict> TChecks::Verdicts(std::span<const std::string> lines, bool edited) const {
  std::vector<TCheckVerdict> verdicts;
  TEndOfRun end;
  if (LastEnd) {
    end = {LastEnd->Outcome, LastEnd->Halted, LastEnd->Error, LastEnd->Steps, &LastEnd->State,
           &LastEnd->Loaded};
  }
  for (const TExpectationLine& line : ExpectationLines(lines)) {
    TCheckVerdict& verdict = verdicts.emplace_back();
    verdict.Line = line.Line;
    verdict.Text = line.Text;
    if (!line.Expectation) {
      verdict.State = TCheckResult::Invalid;
      verdict.Why = line.Problem;
    } else if (LastEnd && !edited) {
      const TVerdict judged = Judge(*line.Expectation, end);
      verdict.State = judged.Holds ? TCheckResult::Passed : TCheckResult::Failed;
      if (!judged.Holds) verdict.Found = judged.Found.Text;
    } else if (LastEnd) {
      verdict.Why = EditedText;
    }
  }
  return verdicts;
}

std::string TChecks::BoxText(std::span<const std::string> lines, bool edited) const {
  const std::vector<TCheckVerdict> verdicts = Verdicts(lines, edited);
  std::string text;
  if (verdicts.empty()) {
    text = "The text has no \"; expect\" lines to check.";
  } else if (edited && LastEnd) {
    text = "The text was edited since the Load: load it and run it again, then the checks of its "
           "\"; expect\" lines are shown here.";
  } else if (!LastEnd || edited) {
    text = "The program has not run to an end yet: load it and run it, then the checks of its "
           "\"; expect\" lines are shown here.";
  } else {
    TEndOfRun end{LastEnd->Outcome, LastEnd->Halted, LastEnd->Error, LastEnd->Steps, nullptr, nullptr};
    text = "The checks of the last run (" + OutcomeWords(end) + " after " +
           std::to_string(LastEnd->Steps) + (LastEnd->Steps == 1 ? " step):" : " steps):");
  }
  for (const TCheckVerdict& v : verdicts)
    ((text += LineBreak) += "line ") += std::to_string(v.Line) + ": " + v.Text + " - " + CheckVerdictText(v);
  return text;
}

std::string_view CheckStateKey(const TCheckVerdict& verdict) { return RowOf(verdict.State).Key; }

std::string CheckVerdictText(const TCheckVerdict& verdict) {
  return CheckResultText(verdict.State, verdict.Found, verdict.Why);
}

std::string CheckSummaryText(std::span<const TCheckVerdict> verdicts) {
  if (verdicts.empty()) return {};
  std::size_t passed = 0;
  bool judged = false;
  const TCheckVerdict* notChecked = nullptr;
  for (const TCheckVerdict& v : verdicts) {
    passed += v.State == TCheckResult::Passed;
    judged = judged || v.State == TCheckResult::Passed || v.State == TCheckResult::Failed;
    if (v.State == TCheckResult::NotChecked && notChecked == nullptr) notChecked = &v;
  }
  const std::string checks = verdicts.size() == 1 ? " check" : " checks";
  if (!judged && notChecked != nullptr) {
    return std::to_string(verdicts.size()) + checks +
           (notChecked->Why.empty() ? ", not checked until the program has run to its end"
                                    : ", not checked: " + notChecked->Why);
  }
  return std::to_string(passed) + " of " + std::to_string(verdicts.size()) + checks + " " +
         std::string(RowOf(TCheckResult::Passed).Words);
}

}  // namespace kestrin
