// The history as a time machine: where a value came from, what a run
// wrote (session/history_view.h has the items and their texts), and the
// commands that go to a step, back by Undo after Undo or forward as Run
// would. The session owns one, beside its machine, and lends it for each
// call the machine, its record of changes and the last load; the time
// machine keeps only the history's index and the chain being read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/history_index.h"
#include "machine/ias.h"
#include "program_text/placement.h"
#include "session/changes.h"
#include "session/history_view.h"
#include "session/reply.h"

namespace kestrin {

// The last load: the machine as it left it, history aside (every run since
// then started from it), which line placed each half, and whether the text
// has been edited since, or nothing has been loaded yet (its lines then
// name nothing).
struct TLastLoad {
  TIAS Machine;
  TLoadOrigins Origins;
  // The names its comments give words (program_text/word_names.h).
  std::vector<std::string> Names;
  bool Edited = true;

  // The names, while the text is the one loaded; none once it is edited.
  std::span<const std::string> ShownNames() const {
    return Edited ? std::span<const std::string>{} : std::span<const std::string>{Names};
  }
};

// What the session lends the time machine's commands: the machine they
// move, the record of what they changed, and the last load.
struct TTimeline {
  TIAS& Machine;
  TChangeRecord& Record;
  const TLastLoad& Load;
};

// What a command of the time machine leaves to the session: the messages
// to show; whether the picture is drawn anew behind them (it went back, or
// what the last step changed is past); or a number of steps to go forward
// as Run goes, breakpoints aside, whose reply is then the command's.
struct TTravel {
  std::vector<TMessage> Messages;
  bool Redraw = false;
  std::uint32_t Forward = 0;
};

class TTimeMachine {
 public:
  // A new load: the history's index starts again.
  void Forget() { Index.Clear(); }

  // The last step that wrote target, none when no step did since the load.
  std::optional<TValueLink> LastWrite(const TIAS& machine, const TLastLoad& load, TPlace target) const;
  // Its one line for a tooltip; "Not written since the load", or nothing in
  // editing mode.
  std::string LastWriteText(const TIAS& machine, const TLastLoad& load, TPlace target) const;
  // count links of the chain that made the value of target, from link first.
  TChainPage Chain(const TIAS& machine, const TLastLoad& load, TPlace target, std::size_t first,
                   std::size_t count) const;
  // Every place the steps since the load wrote: AC, MQ, then the words.
  std::vector<TWrittenPlace> WrittenPlaces(const TIAS& machine, const TLastLoad& load) const;

  // Back to the state before step (from 1), its instruction next, by Undo
  // after Undo; no message, as Undo, unless there is no such step.
  TTravel GoBackToStep(const TTimeline& timeline, std::uint32_t step);
  // To the state before step (from 1), its instruction next, either way: a
  // step the history holds is gone back to as GoBackToStep does; a later
  // one is gone forward to by the steps Run would take from here (the run
  // is deterministic), breakpoints aside: the session takes them (Forward),
  // with Run's reply where the run stops short of the step (the end, a
  // run-time error, the step limit).
  TTravel GoToStep(const TTimeline& timeline, std::uint32_t step);
  // The same for a step number as the user typed it (blanks around it
  // aside); one that is no whole number is no step either.
  TTravel GoToTypedStep(const TTimeline& timeline, std::string_view typed);
  // Back to the state before the last step that wrote target.
  TTravel GoBackToWrite(const TTimeline& timeline, TPlace target);
  // Run backwards: Undo until the next instruction is one placed by one of
  // breakpointLines, except the one it starts on, or the history is empty.
  TTravel RunBack(const TTimeline& timeline, std::span<const std::size_t> breakpointLines);
  // What one of the history's keys does (HistoryKeys), for the editor's
  // lines, the cursor's line (from 1) and the breakpoints Run would stop at.
  // In editing mode each says that the history is empty.
  TTravel HistoryKey(const TTimeline& timeline, THistoryAid aid, std::span<const std::string> lines,
                     std::size_t cursorLine, std::span<const std::size_t> breakpointLines);
  // The chain that made target's value, in an Information box of
  // ChainBoxLinks links: asked again for the same place while the history
  // stays as it is, the box goes on with the next links, and after the last
  // starts again. It changes nothing else.
  TTravel ChainBox(const TIAS& machine, const TLastLoad& load, TPlace target);
  // WrittenPlaces in an Information box; it changes nothing.
  TTravel WrittenBox(const TIAS& machine, const TLastLoad& load) const;

 private:
  // The index brought up to date with the machine's history.
  const THistoryIndex& IndexOf(const TIAS& machine) const;
  TValueLink Link(const TIAS& machine, const TLastLoad& load, std::uint32_t step) const;

  mutable THistoryIndex Index;
  // The chain being read, so that reading it page by page costs each page
  // only its own links.
  mutable TChainWalk Walk;
  mutable TPlace WalkTarget = 0;
  mutable std::uint64_t WalkGeneration = ~std::uint64_t{0};
  // The chain the last box showed, and where its next box begins.
  TPlace BoxTarget = 0;
  std::uint64_t BoxGeneration = ~std::uint64_t{0};
  std::size_t BoxNext = 0;
};

}  // namespace kestrin
