// What each command of Kestrin does and says, for every front-end: the
// window, and the browser page. A session owns the one machine; a command
// takes the editor's lines, changes the machine and gives back what the
// front-end must show, in order: the messages and the pictures (session/
// view.h) to draw behind them and after them. The front-end only reads the
// editor, draws the pictures and shows the messages.
//
// The session keeps the commands and owns the rooms that do the rest, each
// with a header of its own that includes none of the session's: the record
// of what changed (changes.h), the checks and their verdicts (checks.h),
// the time machine (time_machine.h) and the editor's aids (editor_aids.h);
// the replies and pictures they speak in are reply.h and view.h. The
// machine is the session's alone: a front-end asks the session's questions.
//
// The modes follow from the machine alone (the tool bar's table says which
// commands each allows, session/tool_bar.h):
//
//   history empty   editing mode:   New Open Save Check Load; text editable
//   history in use  execution mode: Undo Reload; text read-only
//   CanStep         Run Step (PC below 1024 and room in the history)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ias.h"
#include "machine/readings.h"
#include "program_text/checker.h"
#include "session/address_aids.h"
#include "session/changes.h"
#include "session/checks.h"
#include "session/cycle_view.h"
#include "session/editor_aids.h"
#include "session/history_view.h"
#include "session/reply.h"
#include "session/time_machine.h"
#include "session/tool_bar.h"
#include "session/view.h"
#include "session/window_keys.h"

namespace kestrin {

class TSession {
 public:
  TSession();

  TReply Check(std::span<const std::string> lines);
  TReply Load(std::span<const std::string> lines);
  // Runs until the end, a run-time error or the step limit; stops before an
  // instruction placed by one of breakpointLines (from 1), except the one it
  // starts on. The breakpoints stand on lines of the text as it is now, so
  // they count only while the text is the one loaded.
  TReply Run(const TProgramLines& lines, std::span<const std::size_t> breakpointLines = {});
  // Run in parts, for a front-end that shows the run as it goes: each part
  // performs at most steps steps exactly as Run does, from where the part
  // before stopped; first marks the part that starts the run (whose first
  // instruction is executed even under a breakpoint). Once the run stops
  // (the end, a breakpoint, a run-time error, the step limit) it gives Run's
  // reply; while the run can go on, none (View() is the picture then). What
  // the run changed counts from its first part.
  std::optional<TReply> RunPart(const TProgramLines& lines,
                                std::span<const std::size_t> breakpointLines, std::size_t steps,
                                bool first);
  TReply Step(const TProgramLines& lines);
  TReply Undo();
  TReply Reload(std::span<const std::string> lines);
  TReply Information();
  // The text's "; expect" checks with their verdicts on the last run that
  // came to an end since the load (none once the text differs from the one
  // loaded), in an Information box; it changes
  // nothing. The verdicts alone are CheckVerdicts.
  TReply Checks(std::span<const std::string> lines) const;
  std::vector<TCheckVerdict> CheckVerdicts(std::span<const std::string> lines) const;
  // Every key of the window with what it does (window_keys.h), in an
  // Information box; it changes nothing.
  TReply KeyList() const;
  // A command of the front-end's own (New, Open, Save, a colour scheme): it
  // leaves the machine alone, and what the last step changed is past. The
  // picture to draw, the machine aside.
  TView OtherCommand();
  // The front-end tells each edit of the text. Once the text differs from
  // the one loaded, no aid is drawn from that load: the picture to draw then,
  // at the first edit after a load; none when nothing on screen changes.
  std::optional<TView> TextEdited();
  bool TextChangedSinceLoad() const { return Loaded.Edited; }
  // The addresses that follow their lines (address_aids.h), against the
  // text of the last Load, of the last Check that found no faulty line, of
  // the last mend, or of the text New or Open put in the editor (which the
  // front-end tells by TextOpened). AddressMend gives the edits that
  // rewrite every stale address, in editing mode only, and takes the mended
  // text as the intent; none in execution mode or when it cannot mend.
  void TextOpened(std::span<const std::string> lines) { Addresses.SetIntent(lines); }
  std::vector<TAddressMark> AddressMarks(std::span<const std::string> lines) const {
    return Addresses.Marks(lines);
  }
  std::vector<TAddressEdit> AddressMend(std::span<const std::string> lines);

  // The whole picture as it now stands (the window draws it as it opens);
  // withMachine false leaves the machine's texts out.
  TView View(bool withMachine = true) const;
  // Every reading of a word, for its tooltip (lines joined by LineBreak):
  // memory word 0 to 1023, or AC and MQ as 1024 and 1025; empty for any
  // other. The lines that placed it only while the text is the one loaded;
  // in execution mode, last, the step that last wrote it (LastWriteText),
  // unless withLastWrite is false (for a front-end that shows it apart).
  // In full, with the fraction, the bits and their fields (WordReading).
  std::string Reading(int word, bool withLastWrite = true, bool inFull = false) const;

  // Whether the tool bar item named name is available; no separator is.
  bool Enabled(std::string_view name) const;
  bool ReadOnly() const;
  // The line that placed the next instruction, 0 when none did, the
  // program has ended or the text has changed since the load.
  std::uint32_t NextLine() const;
  // The word that holds the next instruction, for the front-end to mark:
  // after a load and while executing, until the program ends; -1 otherwise.
  int NextWord() const;
  // The last step not undone, explained; none in editing mode.
  std::optional<TStepExplanation> LastStep() const;
  // The cycle of the last step not undone; none in editing mode. And the
  // cycle of step number step (from 0, the first since the load) of the
  // steps not undone; none beyond them.
  std::optional<TCycleView> LastCycle() const;
  std::optional<TCycleView> StepCycle(std::size_t step) const;
  // What the last command changed, and the faulty lines the last Check or
  // Load found.
  const TChanges& Changed() const { return Record.Changed(); }
  const std::vector<TFaultyLine>& Faults() const { return FaultyLines; }

  // The machine's state, as the views show it: a word of memory (0 to
  // 1023), the registers AC and MQ, the next instruction's cell (PC and
  // which half), the steps the history holds, and whether Step can take
  // another.
  const TWord& Word(std::uint16_t address) const { return Machine.Memory.at(address); }
  const TMemory& Memory() const { return Machine.Memory; }
  const TWord& AC() const { return Machine.AC; }
  const TWord& MQ() const { return Machine.MQ; }
  std::uint16_t PC() const { return Machine.PC; }
  bool RightHalf() const { return Machine.RightHalf; }
  std::uint32_t Steps() const { return Machine.History.Count; }
  bool CanStep() const { return kestrin::CanStep(Machine); }
  // The history as a time machine (session/time_machine.h, which says
  // what each does). The last step that wrote target, none when no step
  // did since the load.
  std::optional<TValueLink> LastWrite(TPlace target) const;
  // Its one line for a tooltip; "Not written since the load", or nothing in
  // editing mode.
  std::string LastWriteText(TPlace target) const;
  // count links of the chain that made the value of target, from link first.
  TChainPage Chain(TPlace target, std::size_t first, std::size_t count) const;
  // Every place the steps since the load wrote: AC, MQ, then the words.
  std::vector<TWrittenPlace> WrittenPlaces() const;
  // The time machine's commands on this session (TTimeMachine says what
  // each does): going back gives the picture drawn anew, going forward
  // (GoToStep, GoToTypedStep) Run's reply where the run stops short of the
  // step; lines: the editor's, for the reload after a run-time error on the
  // way, and for the history's keys.
  TReply GoBackToStep(std::uint32_t step);
  TReply GoToStep(std::uint32_t step, const TProgramLines& lines);
  TReply GoToTypedStep(std::string_view typed, const TProgramLines& lines);
  TReply GoBackToWrite(TPlace target);
  TReply RunBack(std::span<const std::size_t> breakpointLines);
  TReply HistoryKey(THistoryAid aid, std::span<const std::string> lines, std::size_t cursorLine,
                    std::span<const std::size_t> breakpointLines);

 private:
  // The time machine's commands done on this session: their messages,
  // behind the picture drawn anew if they moved the machine, or the reply
  // of the steps they went forward. lines: the editor's, for the reload
  // after a run-time error on the way forward.
  TReply Travelled(TTravel travel, const TProgramLines& lines = std::span<const std::string>{});
  TTimeline Timeline() { return {Machine, Record, Loaded}; }
  // Whether the tool bar item at position i is available.
  bool EnabledAt(std::size_t i) const;
  // withTexts: with the last step and the changes in words.
  TView ViewOf(bool withMachine, bool withTexts) const;
  // Fills view, a new one: ViewOf in place.
  void ViewInto(TView& view, bool withMachine, bool withTexts) const;
  // The whole picture (View) made in place in a reply: the memory in it is
  // copied once, and not again into the reply.
  void ViewInto(std::optional<TView>& place) const { ViewInto(place.emplace(), true, true); }
  // The view before the steps of Run or Step, behind a run-time error's
  // message, which names the failing step as the last step instead; its
  // last step and changes are written only then (the changes are noted
  // only once the steps end without an error).
  TView ViewBeforeSteps() const;
  // What the last command changed, in words, in the view's three forms.
  void ChangesInto(TView& view) const;
  // LoadProgram that keeps the origins and turns a failed load into its
  // message; true when the whole text loaded.
  bool LoadInto(std::span<const std::string> lines, std::vector<TMessage>& messages);
  // Load and Reload: the new view behind their messages, or after a failed
  // load before behind the message and the new view after it.
  TReply Loading(std::span<const std::string> lines, TView before);
  void RuntimeError(ErrorCode error, std::span<const std::string> lines, TReply& reply, TView before);
  // After the steps of Run or Step: how they ended the run, if they did,
  // for the checks, then the run-time error and the reload; true when they
  // ended without an error, and their changes are then to be noted.
  bool AfterSteps(ErrorCode error, const TProgramLines& lines, TReply& reply, const TView& beforeView);
  // "Program was successfully executed" at the end, the step limit's text
  // when the history is full, and nothing while the program can go on.
  void EndMessage(TReply& reply) const;
  // The reply of a command that redrew the machine and then shows its
  // messages, if any.
  TReply Redrawn(std::vector<TMessage> messages = {}) const;

  TIAS Machine;
  // The last load, and whether the text has been edited since.
  TLastLoad Loaded;
  // The faulty lines that the last Check or Load found.
  std::vector<TFaultyLine> FaultyLines;
  // The rooms: what the last command changed, the checks of the last run's
  // end, and the history as a time machine.
  TChangeRecord Record;
  TChecks RunChecks;
  TAddressAids Addresses;
  TTimeMachine Time;
};

// The text of the Information command, lines joined by LF CR.
std::string InformationText();

}  // namespace kestrin
