// One program file through kestrin-run: read, check, load, run, compare.
//
// A text that the checker rejects is reported and not run: the loader would
// place its faulty lines as opcode 0, and a run of that says nothing about
// the program its author meant.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ias.h"
#include "machine/loop_finder.h"
#include "program_text/address_warnings.h"
#include "program_text/cases.h"
#include "program_text/checker.h"
#include "program_text/expectations.h"

namespace kestrin {

// Exit statuses, as sysexits.h numbers a wrong command line (64), wrong
// data (65) and input that cannot be read (66). A file's status is the most
// severe that applies to it, the call's the most severe of its files'. From
// the least to the most severe:
//   0 finished at a HALT, 5 ran past the end of memory, 6 endless loop,
//   1 faulty text, 2 run-time error, 3 step limit, 4 expectation failed,
//   65 a "; expect" line that is no expectation, 66 a file not read at all.
// So 66 says that some file could not be graded, 65 that a check could not
// be asked, 4 that a question the caller asked got a wrong answer (however
// the run ended), and 1 to 3 that a run failed or was cut short; 5 and 6 are
// runs whose fate is known, past memory or a proven loop. 64 and 74 are
// the call's alone: 64 its command line is wrong and nothing was run, 74
// its report could not be written.
inline constexpr int ExitFinished = 0;
inline constexpr int ExitFaultyText = 1;  // the checker's report, or a failed load
inline constexpr int ExitRuntimeError = 2;
inline constexpr int ExitStepLimit = 3;
inline constexpr int ExitExpectationFailed = 4;
inline constexpr int ExitRanPastMemory = 5;
inline constexpr int ExitEndless = 6;
inline constexpr int ExitUsage = 64;               // a wrong command line: nothing is run
inline constexpr int ExitInvalidExpectation = 65;  // a file's "; expect" line is none
inline constexpr int ExitUnreadable = 66;          // a file that cannot be read
inline constexpr int ExitWriteFailed = 74;

// The more severe of two statuses, in the order above.
int MoreSevere(int a, int b);

enum class TOutcome {
  Finished,       // at a HALT, or by a jump beyond memory
  RanPastMemory,  // advanced past the right half of word $3FF
  Endless,        // its state repeated: it would run for ever
  FaultyText,
  LoadFailed,
  RuntimeError,
  StepLimit,
  Unreadable
};

// Every outcome once: its status without an outcome expectation, the words
// of the report's "outcome:" line and its JSON and CSV key.
struct TOutcomeRow {
  TOutcome Outcome;
  int Status;
  std::string_view Words;
  std::string_view Key;
};
inline constexpr std::array<TOutcomeRow, 8> Outcomes{{
    {TOutcome::Finished, ExitFinished, "finished", "finished"},
    {TOutcome::RanPastMemory, ExitRanPastMemory, "ran past the end of memory without a HALT",
     "ran_past_memory"},
    {TOutcome::Endless, ExitEndless, "endless", "endless"},
    {TOutcome::FaultyText, ExitFaultyText, "faulty text, not run", "faulty_text"},
    {TOutcome::LoadFailed, ExitFaultyText, "load failed, not run", "load_failed"},
    {TOutcome::RuntimeError, ExitRuntimeError, "run-time error", "runtime_error"},
    {TOutcome::StepLimit, ExitStepLimit, "stopped at the step limit", "step_limit"},
    {TOutcome::Unreadable, ExitUnreadable, "unreadable file", "unreadable"},
}};
constexpr const TOutcomeRow& RowOf(TOutcome outcome) {
  return Outcomes[static_cast<std::size_t>(outcome)];
}

struct TRunOptions {
  bool Trace = false;
  bool Memory = false;
  std::uint64_t MaxSteps = MaxHistory;
  // Also the file's own "; expect" lines and cases.
  bool ExpectFromFile = false;
  std::vector<TExpectation> Expectations;
  // The cases of an exercise file (--exercise), in place of the file's own,
  // which are then neither checked nor counted as checks not asked for.
  const TCases* Exercise = nullptr;
  // A case that failed is run once more to tell where its checks failed.
  bool Explain = true;
  // Note the loaded instructions (TFileResult::Instructions), for --similar.
  bool Similar = false;
};

struct TTraceStep {
  std::uint64_t Number = 0;
  std::uint16_t PC = 0;  // the cell of the instruction executed
  bool RightHalf = false;
  std::uint8_t Opcode = 0;
  std::uint16_t Address = 0;
  TWord AC, MQ;  // after the step
  bool Stored = false;  // the step wrote the word at CellIndex
  std::uint16_t CellIndex = 0;
  TWord Before, After;
  ErrorCode Error = NoError;
};

struct TChangedWord {
  std::uint16_t Address = 0;
  TWord Before, After;
};

// A check and its result: Invalid for a "; expect" line of the file that is
// no expectation.
struct TExpectationResult {
  std::string Given;  // as given
  std::string Written;  // as the guide writes it (ExpectationText); Given for an invalid line
  std::size_t Line = 0;  // of the file's own lines, from 1; 0 for --expect
  TCheckResult Result = TCheckResult::NotChecked;
  TFound Found;  // when checked
  std::string Problem;  // for Invalid, why
  std::string Where;  // for Failed, where the run went wrong (TCheckOutcome)
};

// A case of the text or the exercise and what became of it.
struct TCaseReport {
  std::string Name;
  std::size_t Line = 0;  // its "; case" line
  bool Hidden = false;
  std::string Hint;
  std::uint64_t Points = 0;  // its worth
  std::uint64_t Earned = 0;
  TCheckResult Result = TCheckResult::NotChecked;
  std::string Verdict;  // CaseResultText
  std::string Reason;  // why it did not run
  bool Ran = false;
  TRunOutcome Outcome = TRunOutcome::Finished;
  std::uint64_t Steps = 0;
  std::vector<TExpectationResult> Checks;
};

struct TFileResult {
  std::string File;
  TOutcome Outcome = TOutcome::Finished;
  int Status = ExitFinished;
  // The checker's report (its LF CR breaks as LF), the load failure, the
  // run-time error message, the reason for the stop, the repeat of an
  // endless loop (RepeatText) or why the file could not be read; empty for a
  // run that finished or ran past memory.
  std::string Message;
  std::vector<TFaultyLine> Faults;  // for TOutcome::FaultyText
  // The addresses that are almost surely slips, of any text read; they
  // change no status.
  std::vector<TAddressWarning> Warnings;
  ErrorCode Error = NoError;

  bool Ran = false;  // everything below describes a run
  std::uint64_t Steps = 0;  // a failed step counts, as in the history
  // For TOutcome::Finished: the half that ended the run, its HALT or jump.
  std::uint16_t EndPC = 0;
  bool EndRight = false;
  std::uint8_t EndOpcode = 0;
  std::uint16_t EndAddress = 0;
  // For TOutcome::Endless. The run is judged at the step limit, as the
  // window shows it: Steps is the limit and the state the one at that step,
  // worked out from the repeat.
  std::optional<TRepeat> Repeat;
  TWord AC, MQ;
  std::uint16_t PC = 0;
  bool RightHalf = false;
  std::vector<TChangedWord> Changed;  // against the freshly loaded program
  // The checks of a text without cases, and every unreadable line.
  std::vector<TExpectationResult> Expectations;
  // With cases ("; case" lines, of the file or the exercise): each case;
  // the run above is then the first case's (or, when that one could not
  // run, the text's as loaded). The grade is the points of the cases that
  // passed out of their total.
  std::vector<TCaseReport> Cases;
  std::uint64_t Points = 0, TotalPoints = 0;
  // Without --expect-from-file: the file has "; expect" lines, not checked.
  bool UnaskedChecks = false;
  std::vector<TWord> Memory;  // with TRunOptions::Memory: all 1024 words
  // The memory as the run started (loaded, given words over it), and its
  // given registers, for TraceRun.
  std::array<TWord, MemorySize> Loaded{};
  std::optional<TWord> StartAC, StartMQ;
  // With TRunOptions::Similar, for a text that loaded: its instructions as
  // loaded (LoadedInstructions).
  bool LoadedText = false;
  std::vector<std::uint32_t> Instructions;
};

// Whether any expectation of the result failed, was mistyped or could not
// be checked, or the file was not run at all: a result a grader must not
// count as a pass.
bool Missed(const TFileResult& result);

// Grades the bytes of a program file; name is only reported. The machine is
// the caller's so that one can serve many files. An observer is told of
// every step of the graded run (it may end the run by throwing).
TFileResult GradeText(TIAS& machine, std::string name, std::string_view bytes,
                      const TRunOptions& options, TStepObserver* observer = nullptr);

// Reads the file (binary, as the window's Open does) and grades it; a file
// that cannot be read gives TOutcome::Unreadable with the cause.
TFileResult GradeFile(TIAS& machine, const std::string& path, const TRunOptions& options,
                      TStepObserver* observer = nullptr);

// Runs the graded program again from its load and hands each of its steps to
// step as it is taken, so that a trace of any length is written out as it
// goes rather than kept. Nothing for a result that did not run; of an
// endless run the steps up to the end of its first round, which prove it.
void TraceRun(TIAS& machine, const TFileResult& result,
              const std::function<void(const TTraceStep&)>& step);

}  // namespace kestrin
