// What the history tells a front-end beyond Undo, as texts ready to show and
// the items they are made of: where a value came from (the last step that
// wrote a word or a register, and the chain of steps back to the load that
// made it), and which places a run wrote, how often and when last. The
// time machine (session/time_machine.h) makes them, and its commands go
// back to a step (GoBackToStep, GoBackToWrite, RunBack) by repeated Undo.
//
//   LastWriteText(M($004)): "Last written at step 3 by STOR M($004) at 001:L
//                            (line 4): 0 → 12"
//   Chain(M($004)):  Step 3: STOR M($004) at 001:L (line 4): M($004) 0 → 12,
//                      from AC 12 (step 2)
//                    Step 2: ADD M($003) at 000:R (line 3): AC 5 → 12,
//                      from AC 5 (step 1) and M($003) 7 (as loaded by line 7)
//                    Step 1: LOAD M($002) at 000:L (line 2): AC 0 → 5,
//                      from M($002) 5 (as loaded by line 6)
//
// The front-ends offer these by keys that no tool bar command uses, the same
// keys in each (HistoryKeys); TTimeMachine::HistoryKey does what each says.
//
// Steps are numbered from 1, the first step after the load. Values read as
// signed decimal numbers, except words that the load placed as
// instructions and the words of the address-field stores, which read as
// both halves in written form.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/history_index.h"

namespace kestrin {

// The place of a cell as the front-ends number the grids' cells (view.h's
// MemoryWords, ACCell, MQCell): 0 to 1023 the memory's words, 1024 AC and
// 1025 MQ; none for any other number.
inline std::optional<TPlace> PlaceOfCell(std::size_t cell) {
  if (cell >= PlaceCount) return std::nullopt;
  return static_cast<TPlace>(cell);
}

// A place a step wrote: "AC 5 → 12".
struct TWriteItem {
  TPlace Target = 0;
  std::string Name;  // "AC", "MQ", "M($004)"
  TWord Before, After;
  std::string BeforeText, AfterText;  // "5", "12"
  std::string Text;
};

// A place a step read: "AC 5 (step 1)", "M($003) 7 (as loaded by line 7)".
struct TReadItem {
  TPlace Target = 0;
  std::string Name;
  TWord Value;
  std::string ValueText;
  // The step that wrote the value read; 0 when it is the load's.
  std::uint32_t Writer = 0;
  // For a word the load placed and no step wrote since: the line that
  // placed it (0 for none).
  std::uint32_t Line = 0;
  std::string Text;
};

// One step that wrote a value: a link of a chain, or a last write.
struct TValueLink {
  std::uint32_t Step = 0;
  std::string Cell;         // the instruction's cell: "000:R"
  std::string Instruction;  // as executed, in written form: "ADD M($003)"
  std::uint32_t Line = 0;   // the line that placed the instruction, 0 for none
  std::vector<TWriteItem> Wrote;
  std::vector<TReadItem> Read;
  std::string Text;  // the whole link on one line
};

// Links First to First + Links.size() - 1 (from 0) of a chain.
struct TChainPage {
  std::size_t First = 0;
  std::vector<TValueLink> Links;
  bool More = false;  // the chain goes on after this page
};

// A place the run wrote, with how often, when last, and its value as the
// load left it and now.
struct TWrittenPlace {
  TPlace Target = 0;
  std::string Name;
  std::uint32_t Writes = 0;
  std::uint32_t LastStep = 0;
  TWord Loaded, Current;
  // A word the load placed as instructions: the program rewrote itself.
  bool Instructions = false;
  // "M($000), instructions: written 5 times, last at step 31:
  //  LOAD M($00A) | ADD M($006) → LOAD M($00F) | ADD M($006)"
  std::string Text;
};

// What the history's keys ask for. The editor's line is the cursor's, and
// its word the one the line places (an instruction line names the word of
// its half, a data line its word).
enum class THistoryAid : std::uint8_t {
  LineOrigin,  // where the value of the line's word came from: its chain
  ACOrigin,
  MQOrigin,
  BackToLineWrite,  // back to the step that last wrote the line's word
  BackToACWrite,
  BackToMQWrite,
  RunBack,  // back to the previous stop at a breakpoint, or to the load
  Written,  // every place the run wrote
};

// One key of the history: the aid, the name of the window's action, the
// key, as "Alt+W", and what it does as the window's key list tells it. With
// Shift, the keys of a place go back to its write, as Shift+F10 undoes F10
// and Shift+F9 runs back what F9 runs.
struct THistoryKey {
  THistoryAid Aid;
  std::string_view Name;
  std::string_view Key;
  std::string_view What;
};

inline constexpr std::array<THistoryKey, 8> HistoryKeys{{
    {THistoryAid::LineOrigin, "LineOriginAction", "Alt+W",
     "Show where the value of the cursor line's word came from (again: the next steps)"},
    {THistoryAid::ACOrigin, "ACOriginAction", "Alt+A", "Show where the value of AC came from"},
    {THistoryAid::MQOrigin, "MQOriginAction", "Alt+M", "Show where the value of MQ came from"},
    {THistoryAid::BackToLineWrite, "BackToLineWriteAction", "Alt+Shift+W",
     "Go back to the step that last wrote the cursor line's word"},
    {THistoryAid::BackToACWrite, "BackToACWriteAction", "Alt+Shift+A",
     "Go back to the step that last wrote AC"},
    {THistoryAid::BackToMQWrite, "BackToMQWriteAction", "Alt+Shift+M",
     "Go back to the step that last wrote MQ"},
    {THistoryAid::RunBack, "RunBackAction", "Shift+F9",
     "Run backwards to the previous stop at a breakpoint, or to the load"},
    {THistoryAid::Written, "WrittenAction", "Alt+C",
     "Show every register and word the run wrote, how often and when last"},
}};

// The links of a chain that one Information box shows.
inline constexpr std::size_t ChainBoxLinks = 10;

}  // namespace kestrin
