#include "session/session.h"

#include <exception>
#include <limits>

#include "machine/cell_text.h"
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
    LoadProgram(Machine, lines, &Origins);
  } catch (const LoadError& failure) {
    // The machine holds the lines before the failing one; the view shows
    // that machine once the message is read.
    reply.Messages.push_back(ErrorBox(WithFullStop(failure.what())));
    reply.RedrawFirst = false;
  }
  Loaded = Machine;
}

bool TSession::AfterSteps(ErrorCode error, const TValues& before,
                          std::span<const std::string> lines, TReply& reply) {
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
  Faults = FindFaultyLines(lines);
  Changed = {};
  LoadInto(lines, reply);
  return reply;
}

TReply TSession::Run(std::span<const std::string> lines,
                     std::span<const std::size_t> breakpointLines) {
  return *RunPart(lines, breakpointLines, std::numeric_limits<std::size_t>::max(), true);
}

std::optional<TReply> TSession::RunPart(std::span<const std::string> lines,
                                        std::span<const std::size_t> breakpointLines,
                                        std::size_t steps, bool first) {
  if (first) RunStart = Values();
  ErrorCode error = NoError;
  std::uint32_t breakpoint = 0;
  bool spent = false;
  if (breakpointLines.empty() && steps == std::numeric_limits<std::size_t>::max()) {
    kestrin::Run(Machine, error);
  } else {
    std::bitset<2 * MemorySize> stops;
    for (std::size_t h = 0; h < stops.size() && !breakpointLines.empty(); ++h)
      for (const std::size_t line : breakpointLines)
        if (Origins.Lines[h] != 0 && Origins.Lines[h] == line) stops[h] = true;
    // The instruction Run starts on is executed even under a breakpoint, so
    // that Run goes on from a stop.
    for (std::size_t done = 0; error == NoError && CanStep(Machine); ++done, first = false) {
      const std::size_t h = 2u * Machine.PC + (Machine.RightHalf ? 1u : 0u);
      if (!first && stops[h]) {
        breakpoint = Origins.Lines[h];
        break;
      }
      if (done == steps) {
        spent = true;
        break;
      }
      kestrin::Step(Machine, error);
    }
  }
  TReply reply;
  if (!AfterSteps(error, RunStart, lines, reply)) return reply;
  if (spent) return std::nullopt;
  if (breakpoint != 0) {
    reply.Messages.push_back(InformationBox(BreakpointText(breakpoint, Machine)));
  } else {
    // Run also returns when the history is full: an endless program.
    EndMessage(reply);
  }
  return reply;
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
  Changed = {};
  LoadInto(lines, reply);
  return reply;
}

TReply TSession::Information() {
  Changed = {};
  return {{InformationBox(InformationText())}, false};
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

bool TSession::CanHoldBreakpoint(std::span<const std::string> lines, std::size_t line) {
  return line >= 1 && line <= lines.size() && KindOfLine(lines[line - 1]) == TLineKind::Instruction;
}

}  // namespace kestrin
