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
#include "program_text/placement.h"
#include "session/cycle_view.h"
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
  // Run in parts, for a front-end that shows the run as it goes: each part
  // performs at most steps steps exactly as Run does, from where the part
  // before stopped; first marks the part that starts the run (whose first
  // instruction is executed even under a breakpoint). Once the run stops
  // (the end, a breakpoint, a run-time error, the step limit) it gives Run's
  // reply; while the run can go on, none. What the run changed counts from
  // its first part.
  std::optional<TReply> RunPart(std::span<const std::string> lines,
                                std::span<const std::size_t> breakpointLines, std::size_t steps,
                                bool first);
  TReply Step(std::span<const std::string> lines);
  TReply Undo();
  TReply Reload(std::span<const std::string> lines);
  TReply Information();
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

  // The values when the last run began, for what its parts changed.
  TValues RunStart{};
  // The machine as the last load left it, history aside: every run since
  // then started from it, so replaying it tells whether the state repeated.
  TIAS Loaded;
};

// What the editor's gutter shows beside one line: the cell Load will place
// it in ("000:L", "001", or nothing), and whether a breakpoint may stand on
// it (an instruction line).
struct TGutterLine {
  std::string Cell;
  bool Instruction = false;
};
std::vector<TGutterLine> GutterLines(std::span<const std::string> lines);

// The text of the Information command, lines joined by LF CR.
std::string InformationText();

}  // namespace kestrin
