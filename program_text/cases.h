// Running a text's cases (ReadCases): each from a fresh Load of the text,
// with its given words and registers written over the loaded ones, to its
// end by the one rule of every front-end (RunToEnd), its checks judged. For
// a case that failed, a second run watches every step and tells where each
// failed check went wrong: "M($015) was written at step 37 by STOR M($015)
// (line 6) with 12; expected 15". kestrin-run, the window's checks box and
// the page's checks all run cases here.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "machine/ias.h"
#include "machine/loop_finder.h"
#include "program_text/expectations.h"
#include "program_text/placement.h"

namespace kestrin {

// How a run from a load ended.
struct TRunRecord {
  TRunOutcome Outcome = TRunOutcome::Finished;
  bool Halted = false;  // finished at a HALT
  ErrorCode Error = NoError;
  // A failed step counts; of a run that did not end by itself the limit.
  std::uint64_t Steps = 0;
  std::optional<TRepeat> Repeat;  // for TRunOutcome::Endless
  // For TRunOutcome::Finished and RanPastMemory: the half that ended it.
  std::uint16_t EndPC = 0;
  bool EndRight = false;
  std::uint8_t EndOpcode = 0;
  std::uint16_t EndAddress = 0;
};

// Runs the machine from where it stands, without history records, to a
// HALT or a jump beyond memory, past memory, a run-time error, a repeat of
// its state or limit steps. A run that did not end by itself is judged at
// the limit, as the window shows it: on a repeat from step m + 1 with
// period p the machine is stepped on by (limit - m) mod p steps, to the
// state at the limit, and Steps is the limit. The observer sees the steps
// of the run up to the repeat's notice.
TRunRecord RunToEnd(TIAS& machine, std::uint64_t limit, TStepObserver* observer = nullptr);

// A text as its Load leaves it, for its cases to start from.
struct TLoadedText {
  std::array<TWord, MemorySize> Loaded{};
  TLoadOrigins Origins;
  std::bitset<MemorySize> Instructions;  // the words that hold an instruction line
  std::size_t Words = 0;  // the words that hold a line's instruction or data
};

// Loads the lines into the machine (LoadProgram; it throws LoadError) and
// notes what the cases need.
TLoadedText LoadForCases(TIAS& machine, std::span<const std::string> lines);

// The words the Load of the lines fills with an instruction or data, as
// "words <= N" counts them, worked out from the text alone.
std::size_t ProgramWords(std::span<const std::string> lines);

// A check of a case and its verdict.
struct TCheckOutcome {
  std::size_t Index = 0;  // in the case's Checks
  TCheckResult Result = TCheckResult::NotChecked;
  TFound Found;
  // For a failed check on a word or a register, where it went wrong.
  std::string Where;
};

struct TCaseResult {
  TCheckResult Result = TCheckResult::NotChecked;  // Passed, Failed or Invalid
  // Why it failed without a run: a given word over an instruction.
  std::string Reason;
  bool Ran = false;
  TRunRecord End;
  std::vector<TCheckOutcome> Checks;
  std::uint64_t Points = 0;  // earned: the case's when it passed
};

// Sets the machine as the case starts: reset, the loaded text, and the
// case's given words and registers over it.
void StartCase(TIAS& machine, const TLoadedText& text, const TCase& c);

// Runs the case from the loaded text (the machine is left at its end). A
// case with an unreadable line is Invalid, its checks judged all the same.
// When explain is true, a case that failed is run once more on a machine of
// its own, watching every step, for Where. The observer sees the case's
// run.
TCaseResult RunCase(TIAS& machine, const TLoadedText& text, const TCase& c, std::uint64_t limit,
                    bool explain = true, TStepObserver* observer = nullptr);

// The case's verdict in the grader's words, with its points and, when it
// could not run, why: "passed, 2 of 2 points", "FAILED, 0 of 1 point",
// "FAILED, 0 of 1 point: M($003), given by line 9, holds the instruction
// of line 3", "INVALID, 0 of 1 point".
std::string CaseResultText(const TCaseResult& result, const TCase& c);
// The grade: "3 of 5 points".
std::string PointsText(std::uint64_t earned, std::uint64_t total);

}  // namespace kestrin
