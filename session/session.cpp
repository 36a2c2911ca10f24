/*
 * Carries out the commands on the session's machine and builds the reply each one gives. After the
 * constructor, the machine changes only through Record.Changing, here or in the time machine.
 * Steps and undoing follow one order: take the values and the picture from before, change the
 * machine, note the changes, then draw, because a picture copies its changes from Record. A
 * run-time error leaves that path: the failing state is described first, and only then is the text
 * loaded afresh. The time machine's commands come back as a TTravel, which Travelled turns into a
 * reply, running any steps forward through RunPart.
 */
#include "session/session.h"

#include <bitset>
#include <exception>
#include <limits>

#include "machine/cell_text.h"
#include "machine/instructions.h"
#include "machine/loop_finder.h"
#include "machine/readings.h"
#include "program_text/loader.h"
#include "program_text/word_names.h"

namespace kestrin {
namespace {

constexpr std::string_view ExecutedText = "Program was successfully executed";

// The step limit's text, and when the state repeated within the steps
// taken since the load, where and how.
std::string StoppedText(const TIAS& loaded) {
  std::string text = "Execution stopped after " + std::to_string(MaxHistory) +
                     " steps without reaching the end of the program." + std::string(LineBreak) +
                     "\"Undo last step\" or \"Reload program\" go on from here.";
  // The search is given the machine as it was loaded, not the one that stopped, and looks through
  // the same number of steps the run was allowed. Without a repeat the text ends after the advice
  // above.
  if (const std::optional<TRepeat> repeat = FindRepeat(loaded, MaxHistory))
    ((text += LineBreak) += "Endless: ") += RepeatText(*repeat) + ".";
  return text;
}

// The breakpoint stops the run before the instruction is executed, so PC and RightHalf still name
// that instruction's cell.
std::string BreakpointText(std::uint32_t line, const TIAS& machine) {
  return "Execution stopped at the breakpoint on the line " + std::to_string(line) +
         ", before the cell $" + CellText(machine.PC, machine.RightHalf) + ".";
}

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
  // Starting from the first line and putting a break before each later one leaves no break at the
  // end of the text.
  std::string text = lines[0];
  for (std::size_t i = 1; i < std::size(lines); ++i) (text += LineBreak) += lines[i];
  return text;
}

// The reset machine is also kept as the loaded one, so the commands that compare with the state at
// the load have a starting state before any text is loaded.
TSession::TSession() {
  Reset(Machine);
  Loaded.Machine = Machine;
}

TView TSession::View(bool withMachine) const { return ViewOf(withMachine, true); }

TView TSession::ViewBeforeSteps() const { return ViewOf(false, false); }

TView TSession::ViewOf(bool withMachine, bool withTexts) const {
  TView view;
  ViewInto(view, withMachine, withTexts);
  return view;
}

// The texts are the part that ViewBeforeSteps leaves out: with withTexts false neither the last
// step's explanation nor the three change lines are worked out. The other fields are read from the
// machine, Loaded and Record as they stand, so call this after the changes have been noted or
// forgotten.
void TSession::ViewInto(TView& view, bool withMachine, bool withTexts) const {
  if (withMachine) {
    view.Machine.emplace(Machine);
    // Generation and ChangedFrom belong to the machine's picture, so they are set only when that
    // picture was made just above.
    view.Machine->Generation = Record.Generation();
    view.Machine->ChangedFrom = Record.ChangedFrom();
  }
  for (std::size_t i = 0; i < ToolBar.size(); ++i) view.Enabled[i] = EnabledAt(i);
  view.ReadOnly = ReadOnly();
  view.NextLine = NextLine();
  view.NextWord = NextWord();
  if (const auto step = withTexts ? LastStep() : std::nullopt) view.LastStep = ExplanationText(*step);
  if (withTexts) ChangesInto(view);
  view.Changed = Record.Changed();
}

void TSession::ChangesInto(TView& view) const {
  const bool executing = ReadOnly();
  view.Changes = Record.Line(executing);
  view.ChangesCounted = Record.Line(executing, TChangesForm::Counted);
  view.ChangesWhole = Record.Line(executing, TChangesForm::Whole);
}

// The picture is taken from the current state, so the machine must already have moved and its
// changes been noted before this is called.
TReply TSession::Redrawn(std::vector<TMessage> messages) const {
  TReply reply{std::nullopt, std::move(messages), std::nullopt};
  ViewInto(reply.Behind);
  return reply;
}

// Forgetting comes first, so that the picture returned no longer carries the last command's
// changes.
TView TSession::OtherCommand() {
  Record.Forget();
  return View(false);
}

// The flag is set before the picture is drawn because NextLine reads it and gives 0 from then on.
// Later edits find it set and return none, until LoadInto clears it again.
std::optional<TView> TSession::TextEdited() {
  if (Loaded.Edited) return std::nullopt;
  Loaded.Edited = true;
  return View(false);
}

// The range is tested while word is still an int, so a negative number is turned away before the
// cast to TPlace. For an edited text, a memory word is read with line numbers 0 and no names,
// since the lines and comments it was loaded from may have moved or gone.
std::string TSession::Reading(int word, bool withLastWrite, bool inFull) const {
  if (word < 0 || word >= static_cast<int>(PlaceCount)) return {};
  const auto place = static_cast<TPlace>(word);
  std::string text;
  if (place == PlaceAC) {
    text = WordReading("AC", Machine.AC, 0, 0, Loaded.ShownNames(), inFull);
  } else if (place == PlaceMQ) {
    text = WordReading("MQ", Machine.MQ, 0, 0, Loaded.ShownNames(), inFull);
  } else if (Loaded.Edited) {
    text = WordReading(WordName(place), Machine.Memory[place], 0, 0, {}, inFull);
  } else {
    text = WordReading(WordName(place), Machine.Memory[place], Loaded.Origins.LineOf(place, false),
                       Loaded.Origins.LineOf(place, true), Loaded.ShownNames(), inFull);
  }
  if (!withLastWrite) return text;
  if (const std::string last = LastWriteText(place); !last.empty()) (text += LineBreak) += last;
  return text;
}

// The text counts as unedited even when the load fails, because the lines before the failing one
// are in the machine and their origins refer to this text.
bool TSession::LoadInto(std::span<const std::string> lines, std::vector<TMessage>& messages) {
  Loaded.Edited = false;
  bool loaded = true;
  try {
    // This comes before LoadProgram, so that a load that throws partway also leaves the time
    // machine without what it kept for the previous run.
    Time.Forget();
    LoadProgram(Record.Changing(Machine), lines, &Loaded.Origins);
    Loaded.Names = WordNames(lines);
  } catch (const LoadError& failure) {
    // The machine holds the lines before the failing one.
    messages.push_back(ErrorBox(WithFullStop(failure.what())));
    loaded = false;
  }
  // Outside the try on purpose: after a failed load the partly filled machine is the starting
  // state that later steps are compared with.
  Loaded.Machine = Machine;
  return loaded;
}

// before must be taken by the caller while the machine is still untouched, as LoadInto overwrites
// it. When the load succeeds, before is dropped and After stays empty; when it fails, both
// pictures are set.
TReply TSession::Loading(std::span<const std::string> lines, TView before) {
  TReply reply;
  if (LoadInto(lines, reply.Messages)) {
    ViewInto(reply.Behind);
  } else {
    // The view shows the machine the failed load left once the message is
    // read.
    reply.Behind = std::move(before);
    ViewInto(reply.After);
  }
  return reply;
}

// The end is noted before the error is handled, because RuntimeError reloads the text and the
// machine the checks have to judge would be gone. On false the reply is complete, and the caller
// must return it without noting changes.
bool TSession::AfterSteps(ErrorCode error, const TProgramLines& lines, TReply& reply,
                          const TView& beforeView) {
  RunChecks.NoteEnd(Machine, Loaded.Machine, error);
  if (error != NoError) {
    RuntimeError(error, lines.Get(), reply, beforeView);
    return false;
  }
  return true;
}

// The end of the program is tested first, because CanStep is false there too. Past that test,
// CanStep can fail only for a full history, so a program that ends on the very last step allowed
// is still reported as executed.
void TSession::EndMessage(TReply& reply) const {
  if (Machine.PC >= MemorySize) {
    reply.Messages.push_back(InformationBox(std::string(ExecutedText)));
  } else if (!kestrin::CanStep(Machine)) {
    reply.Messages.push_back(InformationBox(StoppedText(Loaded.Machine)));
  }
}

void TSession::RuntimeError(ErrorCode error, std::span<const std::string> lines, TReply& reply,
                            TView before) {
  // The message names the failing cell; the text is then loaded afresh, and
  // the view shows the new load only once the message is read. Behind the
  // message the view stays as it was; only the last-step box tells which
  // step failed, and why.
  reply.Messages.push_back(ErrorBox(RuntimeErrorMessage(error, Machine.PC, Machine.RightHalf)));
  reply.FailedCycle = LastCycle();
  before.LastStep = ExplanationText(ExplainFailure(Machine, error, Loaded.ShownNames()));
  ChangesInto(before);
  // All that describes the failure has been read by now: the message, the cycle, the explanation
  // and the change lines use the failing machine and its record, which this line and the load
  // below replace. If the load fails too, its message follows the run-time error's.
  Record.Forget();
  LoadInto(lines, reply.Messages);
  reply.Behind = std::move(before);
  ViewInto(reply.After);
}

TReply TSession::Check(std::span<const std::string> lines) {
  const TTextCheck check = CheckText(lines);
  FaultyLines = check.Faults;
  // A text with faulty lines leaves the earlier intent in place, so stale addresses are still
  // judged against the last text that was accepted.
  if (check.Correct()) Addresses.SetIntent(lines);
  Record.Forget();
  TView view = View(false);
  view.Faults = MarksOf(FaultyLines);
  return {std::move(view), {InformationBox(CheckReport(check))}, std::nullopt};
}

TReply TSession::Load(std::span<const std::string> lines) {
  RunChecks.Forget();
  Addresses.SetIntent(lines);
  // Taken before Record.Forget, so that if the load fails, the picture behind the message still
  // shows the last command's changes.
  TView before = View(false);
  FaultyLines = FindFaultyLines(lines);
  Record.Forget();
  // Loading fills Behind on both of its paths, and the marking of the faulty lines below relies on
  // that when it dereferences it.
  TReply reply = Loading(lines, std::move(before));
  // The faulty lines are marked at once, whatever the load's outcome.
  reply.Behind->Faults = MarksOf(FaultyLines);
  return reply;
}

std::vector<TAddressEdit> TSession::AddressMend(std::span<const std::string> lines) {
  if (ReadOnly()) return {};
  return Addresses.Mend(lines);
}

// With the largest possible number of steps, the history fills long before the count is spent, so
// RunPart gives a reply here and the dereference holds.
TReply TSession::Run(const TProgramLines& lines, std::span<const std::size_t> breakpointLines) {
  return *RunPart(lines, breakpointLines, std::numeric_limits<std::size_t>::max(), true);
}

std::optional<TReply> TSession::RunPart(const TProgramLines& lines,
                                        std::span<const std::size_t> breakpointLines,
                                        std::size_t steps, bool first) {
  if (first) Record.NoteRunStart(Machine);
  const TView beforeView = ViewBeforeSteps();
  ErrorCode error = NoError;
  std::uint32_t breakpoint = 0;
  bool spent = false;
  if (Loaded.Edited) breakpointLines = {};
  // With no breakpoint to watch for and no limit on the steps, the machine's own Run does the
  // whole work. An edited text comes this way too when steps is unlimited, its breakpoints having
  // just been dropped.
  if (breakpointLines.empty() && steps == std::numeric_limits<std::size_t>::max()) {
    kestrin::Run(Record.Changing(Machine), error);
  } else {
    const std::bitset<2 * MemorySize> stops = BreakpointHalves(Loaded.Origins, breakpointLines);
    // The instruction Run starts on is executed even under a breakpoint, so
    // that Run goes on from a stop.
    for (std::size_t done = 0; error == NoError && kestrin::CanStep(Machine); ++done, first = false) {
      // Each word has two bits in stops, left half first: PC 5 with the right half next gives 2 *
      // 5 + 1 = 11. CanStep in the loop's condition keeps PC below MemorySize, so the index stays
      // in range.
      const std::size_t h = 2u * Machine.PC + (Machine.RightHalf ? 1u : 0u);
      if (!first && stops[h]) {
        breakpoint = Loaded.Origins.Lines[h];
        break;
      }
      // Tested after the breakpoint and before the step: with steps 3, the instructions at done 0,
      // 1 and 2 are executed and the part ends at done 3. If the third step ends the program, the
      // loop's condition stops first, and the run gets its closing reply instead of none.
      if (done == steps) {
        spent = true;
        break;
      }
      kestrin::Step(Record.Changing(Machine), error);
    }
  }
  TReply reply;
  if (!AfterSteps(error, lines, reply, beforeView)) return reply;
  // Noted before the return for a spent part, so that View() between two parts already shows what
  // the run has changed so far.
  Record.NoteRun(Machine);
  if (spent) return std::nullopt;
  if (breakpoint != 0) {
    reply.Messages.push_back(InformationBox(BreakpointText(breakpoint, Machine)));
  } else {
    // Run also returns when the history is full: an endless program.
    EndMessage(reply);
  }
  ViewInto(reply.Behind);
  return reply;
}

TReply TSession::Step(const TProgramLines& lines) {
  const TChangeRecord::TRegisters before = Record.Registers(Machine);
  const TView beforeView = ViewBeforeSteps();
  ErrorCode error = NoError;
  kestrin::Step(Record.Changing(Machine), error);
  TReply reply;
  if (!AfterSteps(error, lines, reply, beforeView)) return reply;
  // An unchanged count means that no step was taken, as when the program has ended or the history
  // is full. MemorySize then stands for no word, and the history's last item, which may not exist,
  // is not read.
  if (Machine.History.Count == before.Steps) {
    Record.Note(Machine, before, MemorySize, {});
  } else {
    const THistoryItem& record = Machine.History.Items.back();
    Record.Note(Machine, before, record.CellIndex, record.Cell);
  }
  // The step that fills the history says why Run and Step end here, as Run
  // does.
  EndMessage(reply);
  ViewInto(reply.Behind);
  return reply;
}

TReply TSession::Undo() {
  const TChangeRecord::TRegisters before = Record.Registers(Machine);
  // The word the undone step wrote, as it is now.
  std::uint16_t word = MemorySize;
  TWord now{};
  if (Machine.History.Count != 0) {
    word = Machine.History.Items.back().CellIndex;
    if (word < MemorySize) now = Machine.Memory[word];
  }
  kestrin::Undo(Record.Changing(Machine));
  Record.Note(Machine, before, word, now);
  return Redrawn();
}

// Unlike Load, this leaves the faulty lines and the intent for the addresses as they were.
TReply TSession::Reload(std::span<const std::string> lines) {
  RunChecks.Forget();
  TView before = View(false);
  Record.Forget();
  return Loading(lines, std::move(before));
}

TReply TSession::Information() {
  Record.Forget();
  return {View(false), {InformationBox(InformationText())}, std::nullopt};
}

bool TSession::Enabled(std::string_view name) const { return EnabledAt(ToolIndex(name)); }

// A position beyond the tool bar gives false, so Enabled can pass on what ToolIndex returns
// without testing it. The modes are read from the history's count alone: undoing the first step
// makes the Editing items available again.
bool TSession::EnabledAt(std::size_t i) const {
  if (i >= ToolBar.size() || IsSeparator(ToolBar[i])) return false;
  const bool editing = Machine.History.Count == 0;
  switch (ToolBar[i].When) {
    case TWhen::Editing: return editing;
    case TWhen::Executing: return !editing;
    case TWhen::CanStep: return kestrin::CanStep(Machine);
    case TWhen::Always: return true;
  }
  return false;
}

bool TSession::ReadOnly() const { return Machine.History.Count != 0; }

std::uint32_t TSession::NextLine() const {
  return Loaded.Edited ? 0 : Loaded.Origins.LineOf(Machine.PC, Machine.RightHalf);
}

// Unlike NextLine, this does not look at Loaded.Edited: after an edit the word is still marked in
// memory while no line is marked in the text. PC at MemorySize means the program has ended and
// gives -1.
int TSession::NextWord() const {
  const bool loadedOrExecuting = Loaded.Origins.LineOf(Machine.PC, Machine.RightHalf) != 0 || Machine.History.Count != 0;
  return loadedOrExecuting && Machine.PC < MemorySize ? Machine.PC : -1;
}

std::optional<TStepExplanation> TSession::LastStep() const {
  if (Machine.History.Items.empty()) return std::nullopt;
  return ExplainStep(Machine.History.Items.back(), Machine, Loaded.ShownNames());
}

std::optional<TCycleView> TSession::LastCycle() const { return kestrin::LastCycle(Machine); }

std::optional<TCycleView> TSession::StepCycle(std::size_t step) const {
  return StepCycleView(Machine, step);
}

TReply TSession::Checks(std::span<const std::string> lines) const {
  // A text with cases runs them all, each on a machine of its own; one
  // without is judged on the last run, as it always was.
  const TCaseVerdicts cases = RunTextCases(lines);
  return {std::nullopt,
          {InformationBox(cases.Cases.empty() ? RunChecks.BoxText(lines, Loaded.Edited) : CasesBoxText(cases))},
          std::nullopt};
}

TReply TSession::KeyList() const { return {std::nullopt, {InformationBox(KeyListText())}, std::nullopt}; }

std::vector<TCheckVerdict> TSession::CheckVerdicts(std::span<const std::string> lines) const {
  return RunChecks.Verdicts(lines, Loaded.Edited);
}

std::optional<TValueLink> TSession::LastWrite(TPlace target) const {
  return Time.LastWrite(Machine, Loaded, target);
}

std::string TSession::LastWriteText(TPlace target) const {
  return Time.LastWriteText(Machine, Loaded, target);
}

TChainPage TSession::Chain(TPlace target, std::size_t first, std::size_t count) const {
  return Time.Chain(Machine, Loaded, target, first, count);
}

std::vector<TWrittenPlace> TSession::WrittenPlaces() const { return Time.WrittenPlaces(Machine, Loaded); }

// Forward steps take precedence: they are run as a new run without breakpoints, so none stops the
// way to the step asked for. RunPart gives none when all of them were executed and the program can
// go on, and the picture is then drawn here; otherwise its reply tells why the run stopped short.
TReply TSession::Travelled(TTravel travel, const TProgramLines& lines) {
  if (travel.Forward != 0) {
    std::optional<TReply> reply = RunPart(lines, {}, travel.Forward, true);
    return reply ? std::move(*reply) : Redrawn();
  }
  if (travel.Redraw) return Redrawn(std::move(travel.Messages));
  return {std::nullopt, std::move(travel.Messages), std::nullopt};
}

// No lines are passed, because going back returns a TTravel with Forward 0 and so cannot reach the
// reload after a run-time error.
TReply TSession::GoBackToStep(std::uint32_t step) { return Travelled(Time.GoBackToStep(Timeline(), step)); }

TReply TSession::GoToStep(std::uint32_t step, const TProgramLines& lines) {
  return Travelled(Time.GoToStep(Timeline(), step), lines);
}

TReply TSession::GoToTypedStep(std::string_view typed, const TProgramLines& lines) {
  return Travelled(Time.GoToTypedStep(Timeline(), typed), lines);
}

TReply TSession::GoBackToWrite(TPlace target) { return Travelled(Time.GoBackToWrite(Timeline(), target)); }

TReply TSession::RunBack(std::span<const std::size_t> breakpointLines) {
  return Travelled(Time.RunBack(Timeline(), breakpointLines));
}

TReply TSession::HistoryKey(THistoryAid aid, std::span<const std::string> lines, std::size_t cursorLine,
                            std::span<const std::size_t> breakpointLines) {
  return Travelled(Time.HistoryKey(Timeline(), aid, lines, cursorLine, breakpointLines));
}

}  // namespace kestrin
