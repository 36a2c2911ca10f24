/*
 * Records how a run ended and judges the text's expectations on that record; separately, it runs
 * the text's cases, and it words both kinds of result. NoteEnd fills LastEnd, Verdicts judges on
 * it while the text is unedited, and BoxText lists those verdicts. RunTextCases uses none of that
 * state: it loads the text into a local machine, and CasesSummaryText and CasesBoxText word what
 * it returns. Both paths share TCheckVerdict, so CheckVerdictText serves either.
 */
#include "session/checks.h"

#include <algorithm>

#include "machine/instructions.h"
#include "machine/loop_finder.h"
#include "program_text/cases.h"
#include "program_text/checker.h"
#include "program_text/loader.h"

namespace kestrin {
namespace {

// Why the checks tell nothing of the last run once the text is edited.
constexpr std::string_view EditedText = "the text was edited since the Load";

}  // namespace

// The tests go in order: an error decides first, then a program counter past the memory after at
// least one step, then a machine that cannot step. Where none applies the function returns early
// and LastEnd keeps what it held, so the record of an earlier end stays until the next end or
// Forget.
void TChecks::NoteEnd(const TIAS& machine, const TIAS& loaded, ErrorCode error) {
  TRunOutcome outcome = TRunOutcome::Finished;
  bool halted = false;
  if (error != NoError) {
    outcome = TRunOutcome::RuntimeError;
  } else if (machine.PC >= MemorySize && !machine.History.Items.empty()) {
    // The last executed instruction tells how the program left the memory; the test for a
    // non-empty history above keeps back() from being called on nothing.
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
  // emplace starts a fresh record, which matters for Written: the loop below only sets bits, so
  // words from an earlier end would otherwise remain.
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
  for (const THistoryItem& item : machine.History.Items) {
    // An index of MemorySize or more names no word, and bitset::set would throw std::out_of_range
    // on it.
    if (item.CellIndex < MemorySize) end.Written.set(item.CellIndex);
  }
}

std::vector<TCheckVerdict> TChecks::Verdicts(std::span<const std::string> lines, bool edited) const {
  std::vector<TCheckVerdict> verdicts;
  TEndOfRun end;
  if (LastEnd) {
    // end points into LastEnd rather than copying the memories, so it may be used only while
    // LastEnd stays unchanged, as it does in this const method.
    end = {LastEnd->Outcome, LastEnd->Halted, LastEnd->Error, LastEnd->Steps, &LastEnd->State,
           &LastEnd->Loaded, &LastEnd->Written, ProgramWords(lines)};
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
  // The cases' other lines that read as nothing ("; points x"), in order.
  for (const TExpectationLine& line : ReadCases(lines).Unreadable) {
    const auto at = std::lower_bound(verdicts.begin(), verdicts.end(), line.Line,
                                     [](const TCheckVerdict& v, std::size_t n) { return v.Line < n; });
    if (at != verdicts.end() && at->Line == line.Line) continue;
    verdicts.insert(at, {line.Line, line.Text, TCheckResult::Invalid, {}, line.Problem, {}});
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
    TEndOfRun end{LastEnd->Outcome, LastEnd->Halted, LastEnd->Error, LastEnd->Steps, nullptr, nullptr, nullptr, 0};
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

// An invalid line counts in the total but not as judged: one passed, one failed and one invalid
// give "1 of 3 checks passed". The not-checked wording needs at least one unchecked verdict and
// none judged, and the first unchecked one supplies the reason for the whole list.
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

TCaseVerdicts RunTextCases(std::span<const std::string> lines) {
  TCaseVerdicts verdicts;
  const TCases cases = ReadCases(lines);
  for (const TExpectationLine& line : cases.Unreadable)
    verdicts.Unreadable.push_back({line.Line, line.Text, TCheckResult::Invalid, {}, line.Problem, {}});
  // A text without "; case" lines that gives its own input ("; given") is
  // one case, run as kestrin-run runs it: the student's run has none of it.
  const TCase& only = cases.Cases.front();
  // front() above relies on ReadCases giving at least one case even for a text that declares none.
  // Without any input of its own such a text returns here with only Unreadable filled.
  if (!cases.Declared && only.Given.empty() && !only.AC && !only.MQ) return verdicts;
  std::optional<TLoadedText> text;
  TIAS machine;  // of its own
  if (!CheckText(lines).Correct()) {
    verdicts.Why = "the text is faulty: check it and correct it, then its cases are run";
  } else {
    // A text that passes the check may still fail to load; text then stays empty, which is what
    // keeps RunCase from being called below.
    try {
      text = LoadForCases(machine, lines);
    } catch (const LoadError& failure) {
      verdicts.Why = std::string(failure.what());
    }
  }
  // The cases are listed even when nothing was loaded, so each keeps its name, line and checks,
  // and TotalPoints is still the full sum.
  for (const TCase& c : cases.Cases) {
    TCaseVerdict& verdict = verdicts.Cases.emplace_back();
    verdict.Name = c.Name.empty() ? std::string(GivenCaseName) : c.Name;
    verdict.Line = c.Line;
    verdicts.TotalPoints += c.Points;
    TCaseResult result;
    if (text) result = RunCase(machine, *text, c, MaxHistory);
    verdict.State = result.Result;
    verdict.Verdict = CaseResultText(result, c);
    if (result.Result != TCheckResult::Passed) verdict.Hint = c.Hint;
    verdicts.Points += result.Points;
    for (std::size_t i = 0; i < c.Checks.size(); ++i) {
      TCheckVerdict& check = verdict.Checks.emplace_back();
      check.Line = c.Checks[i].Line;
      check.Text = c.Checks[i].Text;
      // Results pair with the case's checks by index and may be fewer; a check without one keeps
      // NotChecked.
      if (i < result.Checks.size()) {
        check.State = result.Checks[i].Result;
        if (check.State == TCheckResult::Failed) check.Found = result.Checks[i].Found.Text;
        check.Where = result.Checks[i].Where;
      }
    }
  }
  return verdicts;
}

std::string_view CaseStateKey(const TCaseVerdict& verdict) { return RowOf(verdict.State).Key; }

std::string CasesSummaryText(const TCaseVerdicts& verdicts) {
  if (verdicts.Cases.empty()) return {};
  if (!verdicts.Why.empty()) {
    return std::to_string(verdicts.Cases.size()) + (verdicts.Cases.size() == 1 ? " case" : " cases") +
           ", not run: " + verdicts.Why;
  }
  std::size_t passed = 0;
  for (const TCaseVerdict& c : verdicts.Cases) passed += c.State == TCheckResult::Passed;
  return PointsText(verdicts.Points, verdicts.TotalPoints) + ", " + std::to_string(passed) + " of " +
         std::to_string(verdicts.Cases.size()) + (verdicts.Cases.size() == 1 ? " case " : " cases ") +
         std::string(RowOf(TCheckResult::Passed).Words);
}

std::string CasesBoxText(const TCaseVerdicts& verdicts) {
  std::string text = "The cases of the text, each run from a fresh Load: " + CasesSummaryText(verdicts) + ".";
  const auto check = [&text](const TCheckVerdict& v) {
    ((text += LineBreak) += "line ") += std::to_string(v.Line) + ": " + v.Text + " - " + CheckVerdictText(v);
    if (!v.Where.empty()) (text += LineBreak) += v.Where;
  };
  for (const TCaseVerdict& c : verdicts.Cases) {
    ((text += LineBreak) += "case ") += c.Name + ": " + c.Verdict;
    for (const TCheckVerdict& v : c.Checks) check(v);
    if (!c.Hint.empty()) ((text += LineBreak) += "hint: ") += c.Hint;
  }
  // Unreadable lines are kept apart from the cases, so they come after the last case whatever
  // their line number.
  for (const TCheckVerdict& v : verdicts.Unreadable) check(v);
  return text;
}

}  // namespace kestrin
