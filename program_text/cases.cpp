/*
 * Puts a machine into a case's starting state, runs it to an end, judges the checks against that
 * end and words the verdict. RunCase leads: it turns down given words that lie over instructions,
 * then calls StartCase, RunToEnd and Judge in that order. The TLoadedText that LoadForCases makes
 * is only read by the cases, so one load serves many of them. When a check fails and an
 * explanation is wanted, a second machine repeats the steps under a TStoreWatch, and WhereText
 * turns its notes into sentences.
 */
#include "program_text/cases.h"

#include <algorithm>

#include "machine/instructions.h"
#include "machine/readings.h"
#include "machine/word.h"
#include "program_text/loader.h"

namespace kestrin {
namespace {

// A step that wrote a word or changed a register.
struct TWrite {
  std::uint64_t Step = 0;  // 0: none
  std::uint16_t PC = 0;
  bool Right = false;
  std::uint8_t Opcode = 0;
  std::uint16_t Address = 0;
  // The value just after the step: of the stored word, or of AC or MQ for a register note.
  TWord After;
};

// Notes the words a run stores into; with explain also the first and the
// last step that wrote each word, and the last that changed AC and MQ.
class TStoreWatch : public TStepObserver {
 public:
  // Takes AC and MQ from the start state to compare the first step against, so the machine must
  // already stand at the case's start.
  TStoreWatch(bool explain, const TIAS& start) : Explain(explain), AC(start.AC), MQ(start.MQ) {
    if (explain) {
      First.resize(MemorySize);
      Last.resize(MemorySize);
    }
  }

  // What the explanation looks at: the words and the registers of the
  // checks that failed, and nothing else, so that a long run stays cheap.
  std::bitset<MemorySize> Words;
  // One flag for both AC and MQ; like Words, it must be set before the run begins.
  bool Registers = false;

  void Stepped(const TIAS& machine, const THistoryItem& record, ErrorCode) override {
    // Counted before any early return, so step numbers stay true when most steps are skipped, and
    // the first is 1, which leaves 0 free to mean "none".
    ++Count;
    if (record.CellIndex < MemorySize) Written.set(record.CellIndex);
    if (!Explain) return;
    if (!Registers && (record.CellIndex >= MemorySize || !Words[record.CellIndex])) return;
    // Fills a note from the step at hand.
    const auto noted = [&](TWrite& w, const TWord& after) {
      w.Step = Count;
      w.PC = record.PC;
      w.Right = record.RightHalf;
      ExecutedHalf(machine, record, w.Opcode, w.Address);
      w.After = after;
    };
    if (record.CellIndex < MemorySize && Words[record.CellIndex]) {
      if (First[record.CellIndex].Step == 0) noted(First[record.CellIndex], machine.Memory[record.CellIndex]);
      noted(Last[record.CellIndex], machine.Memory[record.CellIndex]);
    }
    if (!Registers) return;
    // A change is found by comparing with the value after the step before, so an instruction that
    // puts the same value back is not noted.
    if (machine.AC != AC) noted(LastAC, machine.AC);
    if (machine.MQ != MQ) noted(LastMQ, machine.MQ);
    AC = machine.AC;
    MQ = machine.MQ;
  }

  bool Explain;
  std::uint64_t Count = 0;
  std::bitset<MemorySize> Written;
  std::vector<TWrite> First, Last;  // with explain, a word each
  TWrite LastAC, LastMQ;
  TWord AC, MQ;
};

// "by STOR M($015) (line 6)"
std::string ByText(const TWrite& w, const TLoadedText& text) {
  std::string by = "by " + WrittenForm(w.Opcode, w.Address);
  if (const std::uint32_t line = text.Origins.LineOf(w.PC, w.Right); line != 0)
    by += " (line " + std::to_string(line) + ")";
  return by;
}

// Follows the way the check was written: as a number, or as a hexadecimal word. The value found is
// shown in decimal either way.
std::string ExpectedValue(const TExpectation& e) {
  return e.ByValue ? std::to_string(e.Value) : ToHexText(e.Word);
}

// Where a failed check went wrong, from the watched run; empty when the
// check is of a kind the steps tell nothing more of.
std::string WhereText(const TExpectation& e, const TStoreWatch& watch, const TLoadedText& text) {
  // The first store is what breaks "never written", while a check on a final value needs the last.
  // With stores of 3 at step 5 and 12 at step 9, the former names step 5, the latter step 9.
  if (e.Kind == TExpectationKind::NeverWritten) {
    const TWrite& w = watch.First[e.Address];
    if (w.Step == 0) return {};
    return "M(" + AddressText(e.Address) + ") was written at step " + std::to_string(w.Step) + " " +
           ByText(w, text) + " with " + DecimalText(w.After) + "; expected never written";
  }
  if (e.Kind != TExpectationKind::Word || e.Target == TTarget::PC) return {};
  if (e.Target == TTarget::Memory) {
    const std::string name = "M(" + AddressText(e.Address) + ")";
    const TWrite& w = watch.Last[e.Address];
    if (w.Step == 0) return name + " was not written by the run; expected " + ExpectedValue(e);
    return name + " was written at step " + std::to_string(w.Step) + " " + ByText(w, text) + " with " +
           DecimalText(w.After) + "; expected " + ExpectedValue(e);
  }
  const std::string name = e.Target == TTarget::AC ? "AC" : "MQ";
  const TWrite& w = e.Target == TTarget::AC ? watch.LastAC : watch.LastMQ;
  if (w.Step == 0) return name + " was not changed by the run; expected " + ExpectedValue(e);
  return name + " was set at step " + std::to_string(w.Step) + " " + ByText(w, text) + " to " +
         DecimalText(w.After) + "; expected " + ExpectedValue(e);
}

// Every check must hold an expectation, as it is read here without a test; RunCase relies on the
// same.
bool WatchesStores(const TCase& c) {
  return std::any_of(c.Checks.begin(), c.Checks.end(), [](const TExpectationLine& l) {
    return l.Expectation->Kind == TExpectationKind::NeverWritten;
  });
}

// Hands each step to two observers.
class TBoth : public TStepObserver {
 public:
  TBoth(TStepObserver& a, TStepObserver& b) : A(a), B(b) {}
  void Stepped(const TIAS& machine, const THistoryItem& record, ErrorCode error) override {
    A.Stepped(machine, record, error);
    B.Stepped(machine, record, error);
  }

 private:
  // Borrowed, not owned: both observers must outlive this object.
  TStepObserver& A;
  TStepObserver& B;
};

}  // namespace

// The order matters: the given words go over the loaded ones, and a later given wins where two
// overlap. Each range must end within memory, as the copy does not test it. A register that the
// case does not give keeps its value from Reset.
void StartCase(TIAS& machine, const TLoadedText& text, const TCase& c) {
  Reset(machine);
  machine.Memory = text.Loaded;
  for (const TGivenWords& given : c.Given)
    std::copy(given.Words.begin(), given.Words.end(), machine.Memory.begin() + given.Address);
  if (c.AC) machine.AC = *c.AC;
  if (c.MQ) machine.MQ = *c.MQ;
}

TRunRecord RunToEnd(TIAS& machine, std::uint64_t limit, TStepObserver* observer) {
  TRunRecord record;
  // True asks for the watch on repeated states; without it an endless run would go all the way to
  // the limit.
  const TRunEnd end = RunWithoutHistory(machine, limit, true, observer);
  record.Steps = end.Steps;
  record.Error = end.Error;
  if (end.Error != NoError) {
    record.Outcome = TRunOutcome::RuntimeError;
  } else if (end.Repeat) {
    record.Outcome = TRunOutcome::Endless;
    record.Repeat = end.Repeat;
    // The machine stands at S(m + p) = S(m), and S(n) = S(m + (n - m) mod p)
    // for every n >= m: fewer than p steps more reach the state at the
    // limit, which the window would show.
    const std::uint64_t m = end.Repeat->FirstStep - 1;
    // With limit 100, FirstStep 11 and period 7, m is 10 and (100 - 10) mod 7 = 6, so the machine
    // goes on to S(16), which equals S(100). No observer is passed, so these steps go unseen.
    RunWithoutHistory(machine, (limit - m) % end.Repeat->Period, false);
    record.Steps = limit;
  } else if (machine.PC < MemorySize) {
    // With no error and no repeat, a PC still inside memory means that the steps ran out.
    record.Outcome = TRunOutcome::StepLimit;
  } else {
    record.EndPC = end.Last.PC;
    record.EndRight = end.Last.RightHalf;
    ExecutedHalf(machine, end.Last, record.EndOpcode, record.EndAddress);
    record.Outcome = FinishedOutcome(record.EndOpcode, record.EndPC, record.EndRight, machine.AC);
    record.Halted = record.EndOpcode == Code(Opcode::Halt);
  }
  return record;
}

TLoadedText LoadForCases(TIAS& machine, std::span<const std::string> lines) {
  TLoadedText text;
  LoadProgram(machine, lines, &text.Origins);
  // Copied before any case runs, since the cases change the machine's memory.
  text.Loaded = machine.Memory;
  for (std::uint16_t a = 0; a < MemorySize; ++a) {
    bool filled = false;
    for (const bool right : {false, true}) {
      const std::uint32_t line = text.Origins.LineOf(a, right);
      if (line == 0 || line > lines.size()) continue;
      filled = true;
      // One half from an instruction line is enough to mark the whole word.
      if (KindOfLine(lines[line - 1]) == TLineKind::Instruction) text.Instructions.set(a);
    }
    // Adds 0 or 1, so a word filled by two instructions counts once.
    text.Words += filled;
  }
  return text;
}

std::size_t ProgramWords(std::span<const std::string> lines) {
  // A set rather than a counter, since two lines may place the halves of one word.
  std::bitset<MemorySize> filled;
  for (const TLinePlace& place : PlaceLines(lines)) {
    if (place.Kind != TPlaceKind::None && place.Word < MemorySize) filled.set(place.Word);
  }
  return filled.count();
}

TCaseResult RunCase(TIAS& machine, const TLoadedText& text, const TCase& c, std::uint64_t limit,
                    bool explain, TStepObserver* observer) {
  TCaseResult result;
  for (const TGivenWords& given : c.Given) {
    // Stops at the first clash; the reason, once set, also keeps the later given ranges from being
    // searched.
    for (std::size_t i = 0; i < given.Words.size() && result.Reason.empty(); ++i) {
      const auto a = static_cast<std::uint16_t>(given.Address + i);
      if (!text.Instructions[a]) continue;
      const std::uint32_t left = text.Origins.LineOf(a, false);
      // Names the left half's line, or the right's when no line placed the left.
      const std::uint32_t line = left != 0 ? left : text.Origins.LineOf(a, true);
      result.Reason = "M(" + AddressText(a) + "), given by line " + std::to_string(given.Line) +
                      ", holds the instruction of line " + std::to_string(line);
    }
  }
  if (!result.Reason.empty()) {
    result.Result = TCheckResult::Failed;
    // Each check still gets its entry, so the result lists them all though nothing ran.
    for (std::size_t i = 0; i < c.Checks.size(); ++i) result.Checks.push_back({i, TCheckResult::NotChecked, {}, {}});
    return result;
  }

  StartCase(machine, text, c);
  // Taken after StartCase, so the checks compare with the given words in place, not with the bare
  // load.
  const std::array<TWord, MemorySize> start = machine.Memory;
  TStoreWatch watch(false, machine);
  const bool watched = WatchesStores(c);
  // The second argument only gives the reference something to bind to when there is no observer;
  // the pair is not used then.
  TBoth both(watch, observer != nullptr ? *observer : watch);
  // The store watch joins in only for a "never written" check; otherwise its Written set stays
  // empty and the run bears no extra cost.
  result.End = RunToEnd(machine, limit,
                        watched ? (observer != nullptr ? static_cast<TStepObserver*>(&both) : &watch)
                                : observer);
  result.Ran = true;
  TEndOfRun end;
  end.Outcome = result.End.Outcome;
  end.Halted = result.End.Halted;
  end.Error = result.End.Error;
  end.Steps = result.End.Steps;
  end.Machine = &machine;
  end.Loaded = &start;
  end.Written = &watch.Written;
  end.ProgramWords = text.Words;
  bool failed = false;
  for (std::size_t i = 0; i < c.Checks.size(); ++i) {
    TVerdict verdict = Judge(*c.Checks[i].Expectation, end);
    result.Checks.push_back({i, verdict.Holds ? TCheckResult::Passed : TCheckResult::Failed,
                             std::move(verdict.Found), {}});
    failed = failed || !verdict.Holds;
  }
  // An unreadable line outweighs the checks: the case is Invalid even if they all hold. Points are
  // all or nothing, so one failed check out of three earns 0.
  result.Result = c.Unreadable ? TCheckResult::Invalid : failed ? TCheckResult::Failed : TCheckResult::Passed;
  if (result.Result == TCheckResult::Passed) result.Points = c.Points;
  if (failed && explain) {
    // The run once more, every step watched: only for a case that failed,
    // so that a class's passing runs cost no more than a run.
    TIAS again;
    StartCase(again, text, c);
    // Built after StartCase, or given registers would look as if the first step had changed them.
    TStoreWatch explained(true, again);
    // Only what failed checks ask about is marked, and it must be marked before the run.
    for (const TCheckOutcome& check : result.Checks) {
      const TExpectation& e = *c.Checks[check.Index].Expectation;
      if (check.Result != TCheckResult::Failed) continue;
      if (e.Kind == TExpectationKind::NeverWritten || (e.Kind == TExpectationKind::Word && e.Target == TTarget::Memory))
        explained.Words.set(e.Address);
      if (e.Kind == TExpectationKind::Word && (e.Target == TTarget::AC || e.Target == TTarget::MQ))
        explained.Registers = true;
    }
    // The same steps again, to where the first run ended or was judged;
    // its end is known, so no repeat is watched for.
    const bool ended = result.End.Outcome != TRunOutcome::Endless && result.End.Outcome != TRunOutcome::StepLimit;
    // An endless run is repeated for the full limit, so the last writes noted are those before the
    // judged state, including the steps RunToEnd took unobserved.
    RunWithoutHistory(again, ended ? result.End.Steps : limit, false, &explained);
    for (TCheckOutcome& check : result.Checks) {
      if (check.Result == TCheckResult::Failed)
        check.Where = WhereText(*c.Checks[check.Index].Expectation, explained, text);
    }
  }
  return result;
}

// The noun follows the total, not the points earned: "0 of 1 point", but "1 of 2 points".
std::string PointsText(std::uint64_t earned, std::uint64_t total) {
  return std::to_string(earned) + " of " + std::to_string(total) + (total == 1 ? " point" : " points");
}

std::string CaseResultText(const TCaseResult& result, const TCase& c) {
  std::string text(RowOf(result.Result).Words);
  text += ", " + PointsText(result.Points, c.Points);
  if (!result.Reason.empty()) text += ": " + result.Reason;
  return text;
}

}  // namespace kestrin
