// What each command of Kestrin does and says, for every front-end: the
// window, and the browser page. A session owns the one machine; a command
// takes the editor's lines, changes the machine and gives back what the
// front-end must show, in order. The front-end only reads the editor, shows
// the messages and draws the machine.
//
// The modes follow from the machine alone:
//
//   history empty   editing mode:   New Open Save Check Load; text editable
//   history in use  execution mode: Undo Reload; text read-only
//   CanStep         Run Step (PC below 1024 and room in the history)
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/readings.h"
#include "program_text/checker.h"
#include "program_text/expectations.h"
#include "program_text/placement.h"
#include "session/cycle_view.h"
#include "session/history_view.h"
#include "session/tool_bar.h"

namespace kestrin {

enum class TMessageKind : std::uint8_t { Information, Error };

// A message box: its kind gives the title ("Information" or "Error") and the
// icon; lines inside the text are joined by LF CR.
struct TMessage {
  TMessageKind Kind = TMessageKind::Information;
  std::string Text;
  friend bool operator==(const TMessage&, const TMessage&) = default;
};

// What a command leaves to the front-end.
struct TReply {
  std::vector<TMessage> Messages;
  // Whether the view and the commands are drawn anew; Check and Information
  // leave them as they are.
  bool Redraw = true;
  // Redraw, then show the messages over the new view; or show them over the
  // view as it was before the command and redraw after them, as after a
  // run-time error or a failed load.
  bool RedrawFirst = true;
  // After a run-time error: the step that failed, explained, for the
  // front-end to show while the error's message is up.
  std::optional<TStepExplanation> FailedStep{};
  // And its cycle: what was done before it failed.
  std::optional<TCycleView> FailedCycle{};
};

// What the last Step, Undo or Run changed, so that a front-end can show it.
struct TChanges {
  bool AC = false;
  bool MQ = false;
  std::bitset<MemorySize> Words;
};

// One "; expect" line of the text and its verdict on the last run that came
// to an end since the load: what the window's checks box and the page's
// checks show, line by line.
enum class TCheckState : std::uint8_t { Held, Failed, NotRun, Unreadable };
struct TCheckVerdict {
  std::size_t Line = 0;  // from 1
  std::string Text;      // the expectation as written
  TCheckState State = TCheckState::NotRun;
  std::string Found;  // for Failed: what the run left there
  std::string Why;    // for Unreadable: why it is no expectation
};

struct TSession {
  TIAS Machine;
  // Which line placed each half at the last load.
  TLoadOrigins Origins;
  // The faulty lines that the last Check or Load found.
  std::vector<TFaultyLine> Faults;
  TChanges Changed;

  TSession();

  TReply Check(std::span<const std::string> lines);
  TReply Load(std::span<const std::string> lines);
  // Runs until the end, a run-time error or the step limit; stops before an
  // instruction placed by one of breakpointLines (from 1), except the one it
  // starts on.
  TReply Run(std::span<const std::string> lines, std::span<const std::size_t> breakpointLines = {});
  TReply Step(std::span<const std::string> lines);
  TReply Undo();
  TReply Reload(std::span<const std::string> lines);
  TReply Information();
  // The text's "; expect" checks with their verdicts on the last run that
  // came to an end since the load, in an Information box; it changes
  // nothing. The verdicts alone are CheckVerdicts.
  TReply Checks(std::span<const std::string> lines) const;
  std::vector<TCheckVerdict> CheckVerdicts(std::span<const std::string> lines) const;
  // A command of the front-end's own (New, Open, Save, a colour scheme): it
  // leaves the machine alone, and what the last step changed is past.
  void OtherCommand();

  bool Enabled(TCommand command) const;
  bool ReadOnly() const;
  // The line that placed the next instruction, 0 when none did or the
  // program has ended.
  std::uint32_t NextLine() const;
  // The word that holds the next instruction, for the front-end to mark:
  // after a load and while executing, until the program ends; -1 otherwise.
  int NextWord() const;
  // The last step not undone, explained; none in editing mode.
  std::optional<TStepExplanation> LastStep() const;
  // Whether a breakpoint may stand on the line (from 1): an instruction line.
  static bool CanHoldBreakpoint(std::span<const std::string> lines, std::size_t line);
  // The word that the line (from 1) places, or holds the half it places.
  static std::optional<std::uint16_t> WordOfLine(std::span<const std::string> lines,
                                                 std::size_t line);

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
  // Back to the state before the last step that wrote target.
  TReply GoBackToWrite(TPlace target);
  // Run backwards: Undo until the next instruction is one placed by one of
  // breakpointLines, except the one it starts on, or the history is empty.
  TReply RunBack(std::span<const std::size_t> breakpointLines);

 private:
  // The values a command may change, to tell afterwards which it changed.
  struct TValues {
    TWord AC, MQ;
    std::array<TWord, MemorySize> Memory;
  };
  TValues Values() const;
  void NoteChanges(const TValues& before);
  // LoadProgram that keeps the origins and turns a failed load into its
  // message.
  void LoadInto(std::span<const std::string> lines, TReply& reply);
  void RuntimeError(ErrorCode error, std::span<const std::string> lines, TReply& reply);
  // After the steps of Run or Step: the run-time error and the reload, or
  // else what the steps changed; true when they ended without an error.
  bool AfterSteps(ErrorCode error, const TValues& before, std::span<const std::string> lines,
                  TReply& reply);
  // "Program was successfully executed" at the end, the step limit's text
  // when the history is full, and nothing while the program can go on.
  void EndMessage(TReply& reply) const;

  // Notes how the steps just taken ended the run, if they did: at its end,
  // with a run-time error (before the reload) or at the full history.
  void NoteEnd(ErrorCode error);

  // The machine as the last load left it, history aside: every run since
  // then started from it, so replaying it tells whether the state repeated.
  TIAS Loaded;
  mutable THistoryCache Trace;
  const THistoryIndex& Index() const;
  TValueLink Link(std::uint32_t step) const;
  // The halves of memory that the breakpoint lines placed.
  std::bitset<2 * MemorySize> BreakpointHalves(std::span<const std::size_t> breakpointLines) const;
  // How the last run since the load ended, and the state it left, for the
  // checks; none before a run has come to an end.
  struct TLastEnd {
    TRunOutcome Outcome = TRunOutcome::Finished;
    bool Halted = false;
    ErrorCode Error = NoError;
    std::uint64_t Steps = 0;
    TIAS State;  // its history left empty
    std::array<TWord, MemorySize> Loaded{};
  };
  std::optional<TLastEnd> LastEnd;
};

// What the editor's gutter shows beside one line: the cell Load will place
// it in ("000:L", "001", or nothing), and whether a breakpoint may stand on
// it (an instruction line).
struct TGutterLine {
  std::string Cell;
  bool Instruction = false;
};
std::vector<TGutterLine> GutterLines(std::span<const std::string> lines);

// One edit of the editor's text, told in its lines before the edit (from 1):
// the text from FromLine to ToLine was replaced by one holding
// InsertedBreaks line breaks.
struct TTextEdit {
  std::size_t FromLine = 1;
  bool FromLineStart = false;  // the edit began at the start of FromLine
  std::size_t ToLine = 1;
  bool ToLineStart = false;    // and ended at the start of ToLine
  std::size_t InsertedBreaks = 0;
  // Nothing of the inserted text stands after its last line break (or it
  // is empty), so that the text after the edit begins a line.
  bool InsertedEndsLine = true;
};

// Where breakpoints (lines from 1, in order) stand after an edit: each goes
// with its line, moving down and up as lines are inserted and deleted before
// it, and goes when its line is deleted or joined to the line before it.
// Whether its line can still hold it is the front-end's next question
// (CanHoldBreakpoint, or GutterLines): one that cannot goes for good.
std::vector<std::size_t> BreakpointsAfterEdit(std::span<const std::size_t> breakpoints,
                                              const TTextEdit& edit);

// The text of the Information command, lines joined by LF CR.
std::string InformationText();

}  // namespace kestrin
