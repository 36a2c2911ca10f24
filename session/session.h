// What each command of Kestrin does and says, for every front-end: the
// window, and the browser page. A session owns the one machine; a command
// takes the editor's lines, changes the machine and gives back what the
// front-end must show, in order: the messages and the pictures (session/
// view.h) to draw behind them and after them. The front-end only reads the
// editor, draws the pictures and shows the messages.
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
#include "program_text/placement.h"
#include "session/changes.h"
#include "session/checks.h"
#include "session/cycle_view.h"
#include "session/editor_aids.h"
#include "session/history_view.h"
#include "session/tool_bar.h"
#include "session/view.h"

namespace kestrin {

enum class TMessageKind : std::uint8_t { Information, Error };

// A message box: its kind gives the title ("Information" or "Error") and the
// icon; lines inside the text are joined by LF CR.
struct TMessage {
  TMessageKind Kind = TMessageKind::Information;
  std::string Text;
  friend bool operator==(const TMessage&, const TMessage&) = default;
};

// What a command leaves to the front-end, in order: the picture to draw
// behind the messages, the messages one after the other, and the picture to
// draw once they are read. Behind a message the view is the new one, or, after
// a run-time error or a failed load, the one before the command; a picture
// that is none leaves the screen as it is.
struct TReply {
  std::optional<TView> Behind;
  std::vector<TMessage> Messages;
  std::optional<TView> After;
  // After a run-time error: the cycle of the step that failed, what was
  // done before it failed, as it stood before the reload.
  std::optional<TCycleView> FailedCycle{};
};

// The editor's lines for a command that needs them only in some outcomes
// (Run and Step, for the reload after a run-time error): given, or read from
// the editor only then, so that a step costs the same whatever the text's
// length.
class TProgramLines {
 public:
  TProgramLines(std::span<const std::string> lines) : Given(lines) {}
  TProgramLines(const std::vector<std::string>& lines) : Given(lines) {}
  explicit TProgramLines(std::function<std::vector<std::string>()> read) : Reader(std::move(read)) {}

  std::span<const std::string> Get() const {
    if (!Reader) return Given;
    if (!Read) Read = Reader();
    return *Read;
  }

 private:
  std::span<const std::string> Given;
  std::function<std::vector<std::string>()> Reader;
  mutable std::optional<std::vector<std::string>> Read;
};

struct TSession {
  TIAS Machine;
  // Which line placed each half at the last load.
  TLoadOrigins Origins;
  // The faulty lines that the last Check or Load found.
  std::vector<TFaultyLine> Faults;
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
  // A command of the front-end's own (New, Open, Save, a colour scheme): it
  // leaves the machine alone, and what the last step changed is past. The
  // picture to draw, the machine aside.
  TView OtherCommand();
  // The front-end tells each edit of the text. Once the text differs from
  // the one loaded, no aid is drawn from that load: the picture to draw then,
  // at the first edit after a load; none when nothing on screen changes.
  std::optional<TView> TextEdited();
  bool TextChangedSinceLoad() const { return Edited; }
  // What the last command changed.
  const TChanges& Changed() const { return Record.Changed(); }

  // The whole picture as it now stands (the window draws it as it opens);
  // withMachine false leaves the machine's texts out.
  TView View(bool withMachine = true) const;
  // Every reading of a word, for its tooltip (lines joined by LineBreak):
  // memory word 0 to 1023, or AC and MQ as 1024 and 1025; empty for any
  // other. The lines that placed it only while the text is the one loaded;
  // in execution mode, last, the step that last wrote it (LastWriteText),
  // unless withLastWrite is false (for a front-end that shows it apart).
  std::string Reading(int word, bool withLastWrite = true) const;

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
  // The history as a time machine (session/history_view.h). The last step
  // that wrote target, none when no step did since the load.
  std::optional<TValueLink> LastWrite(TPlace target) const;
  // Its one line for a tooltip; "Not written since the load", or nothing in
  // editing mode.
  std::string LastWriteText(TPlace target) const;
  // count links of the chain that made the value of target, from link first.
  TChainPage Chain(TPlace target, std::size_t first, std::size_t count) const;
  // Every place the steps since the load wrote: AC, MQ, then the words.
  std::vector<TWrittenPlace> WrittenPlaces() const;
  // Back to the state before step (from 1), its instruction next, by Undo
  // after Undo; no message, as Undo, unless there is no such step.
  TReply GoBackToStep(std::uint32_t step);
  // To the state before step (from 1), its instruction next, either way: a
  // step the history holds is gone back to as GoBackToStep does; a later
  // one is gone forward to by the steps Run would take from here (the run
  // is deterministic), breakpoints aside, stopping where Run would stop
  // short of it (the end, a run-time error, the step limit) with Run's
  // reply. lines: the editor's, for the reload after a run-time error.
  TReply GoToStep(std::uint32_t step, const TProgramLines& lines);
  // The same for a step number as the user typed it (blanks around it
  // aside); one that is no whole number is no step either.
  TReply GoToTypedStep(std::string_view typed, const TProgramLines& lines);
  // Back to the state before the last step that wrote target.
  TReply GoBackToWrite(TPlace target);
  // Run backwards: Undo until the next instruction is one placed by one of
  // breakpointLines, except the one it starts on, or the history is empty.
  TReply RunBack(std::span<const std::size_t> breakpointLines);
  // What one of the history's keys does (HistoryKeys), for the editor's
  // lines, the cursor's line (from 1) and the breakpoints Run would stop at.
  // In editing mode each says that the history is empty.
  TReply HistoryKey(THistoryAid aid, std::span<const std::string> lines, std::size_t cursorLine,
                    std::span<const std::size_t> breakpointLines);
  // The chain that made target's value, in an Information box of
  // ChainBoxLinks links: asked again for the same place while the history
  // stays as it is, the box goes on with the next links, and after the last
  // starts again. It changes nothing else.
  TReply ChainBox(TPlace target);
  // WrittenPlaces in an Information box; it changes nothing.
  TReply WrittenBox() const;

 private:
  // Whether the tool bar item at position i is available.
  bool EnabledAt(std::size_t i) const;
  // withTexts: with the last step and the changes in words.
  TView ViewOf(bool withMachine, bool withTexts) const;
  // Fills view, a new one: ViewOf in place.
  void ViewInto(TView& view, bool withMachine, bool withTexts) const;
  // The whole picture (View) made in place in a reply: the memory in it is
  // copied once, and not again into the reply.
  void ViewInto(std::optional<TView>& place) const { ViewInto(place.emplace(), true, true); }
  // What the last command changed, in words, in the view's three forms.
  void ChangesInto(TView& view) const;
  // The view before the steps of Run or Step, behind a run-time error's
  // message, which names the failing step as the last step instead; its
  // last step and changes are written only then (the changes are noted
  // only once the steps end without an error).
  TView ViewBeforeSteps() const;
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

  // The machine as the last load left it, history aside: every run since
  // then started from it, so replaying it tells whether the state repeated.
  TIAS Loaded;
  mutable THistoryCache Trace;
  const THistoryIndex& Index() const;
  TValueLink Link(std::uint32_t step) const;
  // How the last run since the load ended, for the checks.
  TChecks RunChecks;
  // Whether the text has been edited since the last load, or nothing has
  // been loaded yet.
  bool Edited = true;
  // What the last command changed.
  TChangeRecord Record;
};

// The text of the Information command, lines joined by LF CR.
std::string InformationText();

}  // namespace kestrin
