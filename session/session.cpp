#include "session/session.h"

#include <algorithm>
#include <exception>

#include "machine/cell_text.h"
#include "machine/instructions.h"
#include "machine/loop_finder.h"
#include "program_text/loader.h"

namespace kestrin {
namespace {

constexpr std::string_view ExecutedText = "Program was successfully executed";

std::string WithFullStop(std::string message) {
  if (!message.ends_with('.')) message += '.';
  return message;
}

// The step limit's text, and when the state repeated within the steps
// taken since the load, where and how.
std::string StoppedText(const TIAS& loaded) {
  std::string text = "Execution stopped after " + std::to_string(MaxHistory) +
                     " steps without reaching the end of the program." + std::string(LineBreak) +
                     "\"Undo last step\" or \"Reload program\" go on from here.";
  if (const std::optional<TRepeat> repeat = FindRepeat(loaded, MaxHistory))
    ((text += LineBreak) += "Endless: ") += RepeatText(*repeat) + ".";
  return text;
}

std::string BreakpointText(std::uint32_t line, const TIAS& machine) {
  return "Execution stopped at the breakpoint on the line " + std::to_string(line) +
         ", before the cell $" + CellText(machine.PC, machine.RightHalf) + ".";
}

TMessage InformationBox(std::string text) { return {TMessageKind::Information, std::move(text)}; }
TMessage ErrorBox(std::string text) { return {TMessageKind::Error, std::move(text)}; }

}  // namespace

std::string InformationText() {
  const char* lines[] = {
      "Kestrin - teaching emulator of the IAS computer, version " KESTRIN_VERSION,
      "",
      "How to work:",
      "1. Type the text of program or load it from file;",
      "2. Click the button \"Check text of program\" to check the text of program;",
      "3. Click the button \"Load text of program to memory\" to load the text of "
      "program to memory;",
      "4. Use the buttons \"Execute program till the end\", \"Make next step\" and "
      "\"Undo last step\" to execute or debug the program;",
      "5. Click the button \"Reload program\" to exit from the mode of execution and "
      "debugging and to reload the text of program to memory.",
  };
  std::string text = lines[0];
  for (std::size_t i = 1; i < std::size(lines); ++i) (text += LineBreak) += lines[i];
  return text;
}

TSession::TSession() {
  Reset(Machine);
  Loaded = Machine;
}

TSession::TValues TSession::Values() const { return {Machine.AC, Machine.MQ, Machine.Memory}; }

void TSession::NoteChanges(const TValues& before) {
  Changed.AC = Machine.AC != before.AC;
  Changed.MQ = Machine.MQ != before.MQ;
  for (std::size_t a = 0; a < MemorySize; ++a) Changed.Words[a] = Machine.Memory[a] != before.Memory[a];
}

void TSession::OtherCommand() { Changed = {}; }

void TSession::LoadInto(std::span<const std::string> lines, TReply& reply) {
  try {
    Trace.Index.Clear();
    LoadProgram(Machine, lines, &Origins);
  } catch (const LoadError& failure) {
    // The machine holds the lines before the failing one; the view shows
    // that machine once the message is read.
    reply.Messages.push_back(ErrorBox(WithFullStop(failure.what())));
    reply.RedrawFirst = false;
  }
  Loaded = Machine;
}

void TSession::NoteEnd(ErrorCode error) {
  TLastEnd end;
  if (error != NoError) {
    end.Outcome = TRunOutcome::RuntimeError;
    end.Error = error;
  } else if (Machine.PC >= MemorySize && !Machine.History.Items.empty()) {
    const THistoryItem& last = Machine.History.Items.back();
    std::uint8_t opcode = 0;
    std::uint16_t address = 0;
    ExecutedHalf(Machine, last, opcode, address);
    end.Outcome = FinishedOutcome(opcode, last.PC, last.RightHalf, Machine.AC);
    end.Halted = opcode == Code(Opcode::Halt);
  } else if (!CanStep(Machine)) {
    end.Outcome = FindRepeat(Loaded, MaxHistory) ? TRunOutcome::Endless : TRunOutcome::StepLimit;
  } else {
    return;  // the program can go on
  }
  end.Steps = Machine.History.Count;
  end.State.Memory = Machine.Memory;
  end.State.AC = Machine.AC;
  end.State.MQ = Machine.MQ;
  end.State.PC = Machine.PC;
  end.State.RightHalf = Machine.RightHalf;
  end.Loaded = Loaded.Memory;
  LastEnd = std::move(end);
}

bool TSession::AfterSteps(ErrorCode error, const TValues& before,
                          std::span<const std::string> lines, TReply& reply) {
  NoteEnd(error);
  if (error != NoError) {
    RuntimeError(error, lines, reply);
    return false;
  }
  NoteChanges(before);
  return true;
}

void TSession::EndMessage(TReply& reply) const {
  if (Machine.PC >= MemorySize) {
    reply.Messages.push_back(InformationBox(std::string(ExecutedText)));
  } else if (!CanStep(Machine)) {
    reply.Messages.push_back(InformationBox(StoppedText(Loaded)));
  }
}

void TSession::RuntimeError(ErrorCode error, std::span<const std::string> lines, TReply& reply) {
  // The message names the failing cell; the text is then loaded afresh, and
  // the view shows the new load only once the message is read.
  reply.Messages.push_back(ErrorBox(RuntimeErrorMessage(error, Machine.PC, Machine.RightHalf)));
  reply.RedrawFirst = false;
  reply.FailedStep = ExplainFailure(Machine, error);
  reply.FailedCycle = LastCycle(*this);
  Changed = {};
  LoadInto(lines, reply);
}

TReply TSession::Check(std::span<const std::string> lines) {
  const TTextCheck check = CheckText(lines);
  TReply reply{{InformationBox(CheckReport(check))}, false};
  Faults = check.Faults;
  Changed = {};
  return reply;
}

TReply TSession::Load(std::span<const std::string> lines) {
  TReply reply;
  LastEnd.reset();
  Faults = FindFaultyLines(lines);
  Changed = {};
  LoadInto(lines, reply);
  return reply;
}

TReply TSession::Run(std::span<const std::string> lines,
                     std::span<const std::size_t> breakpointLines) {
  const TValues before = Values();
  ErrorCode error = NoError;
  std::uint32_t breakpoint = 0;
  if (breakpointLines.empty()) {
    kestrin::Run(Machine, error);
  } else {
    const std::bitset<2 * MemorySize> stops = BreakpointHalves(breakpointLines);
    // The instruction Run starts on is executed even under a breakpoint, so
    // that Run goes on from a stop.
    for (bool first = true; error == NoError && CanStep(Machine); first = false) {
      const std::size_t h = 2u * Machine.PC + (Machine.RightHalf ? 1u : 0u);
      if (!first && stops[h]) {
        breakpoint = Origins.Lines[h];
        break;
      }
      kestrin::Step(Machine, error);
    }
  }
  TReply reply;
  if (!AfterSteps(error, before, lines, reply)) return reply;
  if (breakpoint != 0) {
    reply.Messages.push_back(InformationBox(BreakpointText(breakpoint, Machine)));
  } else {
    // Run also returns when the history is full: an endless program.
    EndMessage(reply);
  }
  return reply;
}

std::bitset<2 * MemorySize> TSession::BreakpointHalves(
    std::span<const std::size_t> breakpointLines) const {
  std::bitset<2 * MemorySize> stops;
  for (std::size_t h = 0; h < stops.size(); ++h)
    for (const std::size_t line : breakpointLines)
      if (Origins.Lines[h] != 0 && Origins.Lines[h] == line) stops[h] = true;
  return stops;
}

TReply TSession::Step(std::span<const std::string> lines) {
  const TValues before = Values();
  ErrorCode error = NoError;
  kestrin::Step(Machine, error);
  TReply reply;
  // The step that fills the history says why Run and Step end here, as Run
  // does.
  if (AfterSteps(error, before, lines, reply)) EndMessage(reply);
  return reply;
}

TReply TSession::Undo() {
  const TValues before = Values();
  kestrin::Undo(Machine);
  NoteChanges(before);
  return {};
}

TReply TSession::Reload(std::span<const std::string> lines) {
  TReply reply;
  LastEnd.reset();
  Changed = {};
  LoadInto(lines, reply);
  return reply;
}

TReply TSession::Information() {
  Changed = {};
  return {{InformationBox(InformationText())}, false};
}

std::vector<TCheckVerdict> TSession::CheckVerdicts(std::span<const std::string> lines) const {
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
      verdict.State = TCheckState::Unreadable;
      verdict.Why = line.Problem;
    } else if (LastEnd) {
      const TVerdict judged = Judge(*line.Expectation, end);
      verdict.State = judged.Holds ? TCheckState::Held : TCheckState::Failed;
      if (!judged.Holds) verdict.Found = judged.Found.Text;
    }
  }
  return verdicts;
}

TReply TSession::Checks(std::span<const std::string> lines) const {
  const std::vector<TCheckVerdict> verdicts = CheckVerdicts(lines);
  std::string text;
  if (verdicts.empty()) {
    text = "The text has no \"; expect\" lines to check.";
  } else if (!LastEnd) {
    text = "The program has not run to an end yet: load it and run it, then the checks of its "
           "\"; expect\" lines are shown here.";
  } else {
    TEndOfRun end{LastEnd->Outcome, LastEnd->Halted, LastEnd->Error, LastEnd->Steps, nullptr, nullptr};
    text = "The checks of the last run (" + OutcomeWords(end) + " after " +
           std::to_string(LastEnd->Steps) + (LastEnd->Steps == 1 ? " step):" : " steps):");
  }
  for (const TCheckVerdict& v : verdicts) {
    ((text += LineBreak) += "line ") += std::to_string(v.Line) + ": " + v.Text + " - ";
    switch (v.State) {
      case TCheckState::Held:
        text += "held";
        break;
      case TCheckState::Failed:
        text += "FAILED, found " + v.Found;
        break;
      case TCheckState::NotRun:
        text += "not checked";
        break;
      case TCheckState::Unreadable:
        text += "not readable: " + v.Why;
        break;
    }
  }
  return {{InformationBox(std::move(text))}, false};
}

bool TSession::Enabled(TCommand command) const {
  const bool editing = Machine.History.Count == 0;
  switch (command) {
    case TCommand::New:
    case TCommand::Open:
    case TCommand::Save:
    case TCommand::Check:
    case TCommand::Load:
      return editing;
    case TCommand::Undo:
    case TCommand::Reload:
      return !editing;
    case TCommand::Run:
    case TCommand::Step:
      return CanStep(Machine);
    case TCommand::Colours:
    case TCommand::Information:
      return true;
    case TCommand::None:
      return false;
  }
  return false;
}

bool TSession::ReadOnly() const { return Machine.History.Count != 0; }

std::uint32_t TSession::NextLine() const {
  return Origins.LineOf(Machine.PC, Machine.RightHalf);
}

int TSession::NextWord() const {
  const bool loadedOrExecuting = NextLine() != 0 || Machine.History.Count != 0;
  return loadedOrExecuting && Machine.PC < MemorySize ? Machine.PC : -1;
}

std::optional<TStepExplanation> TSession::LastStep() const {
  if (Machine.History.Items.empty()) return std::nullopt;
  return ExplainStep(Machine.History.Items.back(), Machine);
}

std::vector<TGutterLine> GutterLines(std::span<const std::string> lines) {
  std::vector<TGutterLine> gutter;
  gutter.reserve(lines.size());
  for (const TLinePlace& place : PlaceLines(lines))
    gutter.push_back({PlaceText(place), place.Kind == TPlaceKind::Left || place.Kind == TPlaceKind::Right});
  return gutter;
}

std::vector<std::size_t> BreakpointsAfterEdit(std::span<const std::size_t> breakpoints,
                                              const TTextEdit& edit) {
  const std::size_t from = edit.FromLine, to = std::max(edit.ToLine, edit.FromLine);
  std::vector<std::size_t> after;
  for (const std::size_t line : breakpoints) {
    if (line < from || (line == from && !edit.FromLineStart)) {
      after.push_back(line);  // before the edit, or its start kept
    } else if (line == from) {
      // The edit began at the line's start: the line stays where the rest
      // of it now stands, unless the edit went on past its end.
      if (to == from) after.push_back(line + edit.InsertedBreaks);
    } else if (line > to) {
      after.push_back(line - (to - from) + edit.InsertedBreaks);
    } else if (line == to && edit.ToLineStart && edit.FromLineStart && edit.InsertedEndsLine) {
      // Whole lines before it replaced: it still begins a line.
      after.push_back(from + edit.InsertedBreaks);
    }
    // else: its start went with the line break before it
  }
  std::sort(after.begin(), after.end());
  after.erase(std::unique(after.begin(), after.end()), after.end());
  return after;
}

bool TSession::CanHoldBreakpoint(std::span<const std::string> lines, std::size_t line) {
  return line >= 1 && line <= lines.size() && KindOfLine(lines[line - 1]) == TLineKind::Instruction;
}

}  // namespace kestrin
