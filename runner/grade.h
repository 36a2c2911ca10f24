// One program file through kestrin-run: read, check, load, run, compare.
//
// A text that the checker rejects is reported and not run: the loader would
// place its faulty lines as opcode 0, and a run of that says nothing about
// the program its author meant.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ias.h"
#include "runner/expectation.h"

namespace kestrin {

// Exit statuses. A file's status is the largest that applies to it (a run
// that failed with a run-time error and missed an expectation gives 4), the
// call's the largest of its files'. So 64 says that some file could not be
// graded at all, and 4 that a question the caller asked got a wrong answer.
inline constexpr int ExitFinished = 0;
inline constexpr int ExitFaultyText = 1;  // the checker's report, or a failed load
inline constexpr int ExitRuntimeError = 2;
inline constexpr int ExitStepLimit = 3;
inline constexpr int ExitExpectationFailed = 4;
inline constexpr int ExitUsage = 64;  // bad arguments, or a file that cannot be read

enum class TOutcome { Finished, FaultyText, LoadFailed, RuntimeError, StepLimit, Unreadable };

struct TRunOptions {
  bool Trace = false;
  bool Memory = false;
  std::vector<TExpectation> Expectations;
};

struct TTraceStep {
  std::uint32_t Number = 0;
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

enum class TCheckResult { Passed, Failed, NotChecked };

struct TExpectationResult {
  const TExpectation* Expectation = nullptr;
  TCheckResult Result = TCheckResult::NotChecked;
  std::string Found;  // empty when not checked
};

struct TFileResult {
  std::string File;
  TOutcome Outcome = TOutcome::Finished;
  int Status = ExitFinished;
  // The checker's report (its LF CR breaks as LF), the load failure, the
  // run-time error message, the reason for the stop or why the file could
  // not be read; empty for a run that finished.
  std::string Message;
  ErrorCode Error = NoError;

  bool Ran = false;  // everything below describes a run
  std::uint32_t Steps = 0;  // a failed step counts, as in the history
  TWord AC, MQ;
  std::uint16_t PC = 0;
  bool RightHalf = false;
  std::vector<TChangedWord> Changed;  // against the freshly loaded program
  std::vector<TExpectationResult> Expectations;
  std::vector<TTraceStep> Trace;  // with TRunOptions::Trace
  std::vector<TWord> Memory;      // with TRunOptions::Memory: all 1024 words
};

// Grades the bytes of a program file; name is only reported. The machine is
// the caller's so that one can serve many files.
TFileResult GradeText(TIAS& machine, std::string name, std::string_view bytes,
                      const TRunOptions& options);

// Reads the file (binary, as the window's Open does) and grades it; a file
// that cannot be read gives TOutcome::Unreadable with the cause.
TFileResult GradeFile(TIAS& machine, const std::string& path, const TRunOptions& options);

}  // namespace kestrin
