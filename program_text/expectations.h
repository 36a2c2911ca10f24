// What a program is expected to do, as a teacher writes it in an exercise
// ("; expect ..." comment lines) or gives it to kestrin-run (--expect), and
// the verdict of each expectation on how a run ended. kestrin-run, the
// window and the page all read and judge expectations here.
//
// An expectation, blanks ignored and letter case not mattering:
//
//   WHAT = WORD      the end state:
//     WHAT   AC, MQ, PC or M($XYZ) (three hexadecimal digits, as in a
//            program, below $400)
//     WORD   for AC, MQ and M($XYZ):
//              word text  ten hexadecimal digits, optionally after a "$"
//                         ("00 00 00 00 0C", "$000000000C"): all 40 bits
//                         must match, so 80 00 00 00 00 is not 00 00 00 00 00;
//              decimal    an optional sign and digits, no blanks among them
//                         ("-12", "+1234567890"): the values must match, so
//                         0 and -0 both match either zero. Ten digits without
//                         a sign read as word text.
//            for PC: the current-cell label, "400:L", "7D0:R".
//   finished         the run ended at a HALT or by a jump beyond memory
//   halt             the run ended at a HALT
//   error NAME       a run-time error ended it (UNKNOWN_COMMAND,
//                    ACCESS_VIOLATION or DIVISION_BY_ZERO)
//   ran past memory  it advanced past the right half of word $3FF
//   endless          its state repeated
//   stop             it reached the step limit
//   steps <= N       it took at most N steps
//   only M($XYZ), M($ABC) change
//                    no other word differs from its loaded value at the end
//   M($XYZ) never written
//                    no step of the run stored into the word, whatever it
//                    stored (even a value put back later)
//   words <= N       the program takes at most N words: those that hold a
//                    line's instruction or data after the Load
//
// Every comment line that begins with "; expect" (any letter case) is an
// expectation line: it either reads as one of the above or is faulty, with
// the reason, so that no check a teacher wrote is ever passed over.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/ias.h"

namespace kestrin {

enum class TTarget { AC, MQ, PC, Memory };

// How a run can end.
enum class TRunOutcome : std::uint8_t {
  Finished,       // at a HALT, or by a jump beyond memory
  RanPastMemory,  // advanced past the right half of word $3FF
  Endless,        // its state repeated: it would run for ever
  RuntimeError,
  StepLimit,
};

// The ends an outcome expectation names.
enum class TExpectedEnd : std::uint8_t { Finished, Halt, Error, RanPastMemory, Endless, Stop };

enum class TExpectationKind : std::uint8_t { Word, Outcome, Steps, OnlyChange, NeverWritten, Words };

struct TExpectation {
  std::string Given;  // as given, for the report
  TExpectationKind Kind = TExpectationKind::Word;
  // Word: what is compared.
  TTarget Target = TTarget::AC;
  std::uint16_t Address = 0;  // the memory word, for TTarget::Memory
  bool ByValue = false;       // a decimal: compare values, not bits
  TWord Word;                 // a word text: compare all 40 bits
  std::int64_t Value = 0;
  std::uint16_t PC = 0;  // for TTarget::PC
  bool RightHalf = false;
  // Outcome: the end, and for TExpectedEnd::Error its code.
  TExpectedEnd End = TExpectedEnd::Finished;
  ErrorCode Error = NoError;
  // Steps: the most steps allowed; Words: the most words.
  std::uint64_t MostSteps = 0;
  // OnlyChange: the words that may change, in order, without repeats.
  std::vector<std::uint16_t> Words;
};

// False, with the reason in problem, when given is no expectation as above.
bool ParseExpectation(std::string_view given, TExpectation& expectation, std::string& problem);

// One "; expect" line of a text: its number from 1, its text after
// "expect", and either the expectation or why it is none.
struct TExpectationLine {
  std::size_t Line = 0;
  std::string Text;
  std::optional<TExpectation> Expectation;
  std::string Problem;
};

// Whether a line is a comment that begins with "; expect", in any case.
bool IsExpectationLine(std::string_view line);
// Every expectation line of a text, in order.
std::vector<TExpectationLine> ExpectationLines(std::span<const std::string> lines);

// An exercise's cases, in comment lines beside the "; expect" lines (any
// letter case):
//
//   ; case NAME         begins a case; its lines run to the next "; case"
//                       line or the end of the text
//   ; given M($XYZ) = V1, V2, ...
//                       after the Load, the words from $XYZ on hold V1, V2,
//                       ...: each a signed decimal ("-12") or, as data words
//                       are written, "$" and ten hexadecimal digits
//   ; given AC = V      the register holds V after the Load (also MQ)
//   ; points N          the case is worth N points (1 when not given)
//   ; hint TEXT         shown to the student when the case fails
//   ; hidden            a student's report never shows the case's name, given
//                       words or checks: only that it failed, and its hint
//
// The lines before the first "; case" hold for every case (a case's own
// points and hint replace theirs); a text without "; case" lines is one case.
// A comment line whose first word is one of these, or that begins with
// "expect", is read: when it reads as nothing it is unreadable, with the
// reason, and never passed over.
struct TGivenWords {
  std::size_t Line = 0;
  std::uint16_t Address = 0;
  std::vector<TWord> Words;  // from Address on
};

struct TCase {
  std::string Name;      // empty for the one case of a text without "; case"
  std::size_t Line = 0;  // its "; case" line, 0 for none
  std::vector<TGivenWords> Given;
  std::optional<TWord> AC, MQ;
  std::uint64_t Points = 1;
  std::string Hint;
  bool Hidden = false;
  // Its expectations: those before the first "; case", then its own.
  std::vector<TExpectationLine> Checks;
  // A line that holds for the case is unreadable: it cannot pass.
  bool Unreadable = false;
};

struct TCases {
  std::vector<TCase> Cases;  // one at least
  bool Declared = false;     // the text has "; case" lines
  bool Any = false;          // the text has lines of the grammar at all
  // Every line that reads as nothing, in order, with Problem set.
  std::vector<TExpectationLine> Unreadable;
};

// Whether a line is one of the grammar's: "; expect ...", "; case ...", ...
bool IsCaseLine(std::string_view line);
// The cases of a text.
TCases ReadCases(std::span<const std::string> lines);

// How a run ended and the state it left: what expectations are judged on.
struct TEndOfRun {
  TRunOutcome Outcome = TRunOutcome::Finished;
  bool Halted = false;  // finished at a HALT
  ErrorCode Error = NoError;
  std::uint64_t Steps = 0;  // a failed step counts
  const TIAS* Machine = nullptr;
  const std::array<TWord, MemorySize>* Loaded = nullptr;  // memory before the run
  // The words some step of the run stored into, for "never written"; null
  // when the run's stores were not watched, which fails that check.
  const std::bitset<MemorySize>* Written = nullptr;
  std::size_t ProgramWords = 0;  // the words the Load filled, for "words <= N"
};

// A run that left memory (PC 1024 or more) ended by the half opcode in cell
// pc:right, with AC as it was then: Finished at a HALT or a jump beyond
// memory, else RanPastMemory. Only a jump from 3FF:R to 400:L could be
// either, and only a JUMP+, taken when AC is not negative.
TRunOutcome FinishedOutcome(std::uint8_t opcode, std::uint16_t pc, bool right, const TWord& ac);

// What an expectation found where it looked.
struct TFound {
  std::optional<TWord> Word;  // for AC, MQ and memory words
  std::optional<std::uint64_t> Steps;  // for steps <= N
  std::string Text;  // in words: "00 00 00 00 2A (42)", "400:L", "halt", "M($005), M($006)"
};

struct TVerdict {
  bool Holds = false;
  TFound Found;
};

// A run that did not end by itself (a proven repeat, or the step limit)
// fails every steps <= N, whatever its count: it would have gone on. Its end
// state is the one at the step limit.
TVerdict Judge(const TExpectation& expectation, const TEndOfRun& end);

// The expectation as the guide writes checks, the same however it was given:
// "M($013) = 6" for "m ( $013 ) = 6", "AC = 00 00 00 00 0C", "PC = 400:L",
// "halt", "error DIVISION_BY_ZERO", "steps <= 10", "only M($004), M($005)
// change" (its words in order of address).
std::string ExpectationText(const TExpectation& expectation);

// What became of a check, in the words every front-end shows (kestrin-run's
// reports, the window's checks box, the page's checks): one table.
enum class TCheckResult : std::uint8_t { Passed, Failed, NotChecked, Invalid };
struct TCheckResultRow {
  TCheckResult Result;
  std::string_view Words;  // in reports and boxes: "passed", "FAILED", ...
  std::string_view Key;    // in JSON and as the page's state: "passed", "failed", ...
  std::string_view Cell;   // in a grade book
};
inline constexpr std::array<TCheckResultRow, 4> CheckResults{{
    {TCheckResult::Passed, "passed", "passed", "passed"},
    {TCheckResult::Failed, "FAILED", "failed", "failed"},
    {TCheckResult::NotChecked, "not checked", "not_checked", "not checked"},
    {TCheckResult::Invalid, "INVALID", "invalid", "invalid"},
}};
constexpr const TCheckResultRow& RowOf(TCheckResult result) {
  return CheckResults[static_cast<std::size_t>(result)];
}
// The result's words, for a failed check with what was found, for an
// invalid line with why it is no expectation: "passed", "FAILED, found
// 00 00 00 00 0C (12)", "not checked", "INVALID, line 4: ...".
std::string CheckResultText(TCheckResult result, std::string_view found, std::string_view problem);

// The words of an outcome: "finished", "ran past memory", "error
// DIVISION_BY_ZERO", as an outcome expectation names them.
std::string OutcomeWords(const TEndOfRun& end);

}  // namespace kestrin
