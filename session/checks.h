// The checks and their verdicts: how the last run since the load came to
// an end, and the text's "; expect" lines judged on it, in kestrin-run's
// words (TCheckResult). The session owns one record of them, tells it each
// end of a run and each load, and asks it for the verdicts.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/errors.h"
#include "machine/ias.h"
#include "program_text/expectations.h"

namespace kestrin {

// One "; expect" line of the text and its verdict on the last run that came
// to an end since the load: what the window's checks box and the page's
// checks show, line by line, in kestrin-run's words (TCheckResult).
struct TCheckVerdict {
  std::size_t Line = 0;  // from 1
  std::string Text;      // the expectation as written
  TCheckResult State = TCheckResult::NotChecked;
  std::string Found;  // for Failed: what the run left there
  // For Invalid: why it is no expectation. For NotChecked: why the run
  // that ended tells nothing, once the text was edited since the load.
  std::string Why;
  // For Failed, in a case: where the run went wrong, as kestrin-run says it.
  std::string Where;
};

// A case of the text ("; case" lines), run from a fresh Load of the text as
// it stands on a machine of its own: the session's machine, history and
// view stay as they are.
struct TCaseVerdict {
  std::string Name;
  std::size_t Line = 0;  // its "; case" line
  TCheckResult State = TCheckResult::NotChecked;
  std::string Verdict;  // kestrin-run's: "FAILED, 0 of 2 points"
  std::string Hint;     // when it did not pass
  std::vector<TCheckVerdict> Checks;
};

struct TCaseVerdicts {
  std::vector<TCaseVerdict> Cases;  // none for a text without cases
  std::vector<TCheckVerdict> Unreadable;  // its lines that read as nothing
  std::uint64_t Points = 0, TotalPoints = 0;
  // Why the cases were not run: the text is faulty or does not load.
  std::string Why;
};

// Its state as a key, as CheckStateKey: "passed", "failed", "invalid", ...
std::string_view CaseStateKey(const TCaseVerdict& verdict);

// The name the checks give the one case of a text that has "; given" lines
// and no "; case" line.
inline constexpr std::string_view GivenCaseName = "with the given words";

// Runs every case of the text; nothing for a text without "; case" lines,
// unless it gives its own input ("; given"): then it is one case.
TCaseVerdicts RunTextCases(std::span<const std::string> lines);
// What the cases came to: "2 of 3 points, 1 of 2 cases passed", or why
// they were not run.
std::string CasesSummaryText(const TCaseVerdicts& verdicts);
// The same in the words of an Information box (lines joined by LineBreak):
// a line a case ("case NAME: passed, 1 of 1 point"), its checks, where a
// failed one went wrong and its hint, as kestrin-run's report shows them.
std::string CasesBoxText(const TCaseVerdicts& verdicts);

// A check's verdict in words, as the checks box and the page show it:
// "passed", "FAILED, found 12", "not checked", "INVALID, <why>".
std::string CheckVerdictText(const TCheckVerdict& verdict);
// Its state as a key, kestrin-run's JSON key and the page's:
// "passed", "failed", "not_checked", "invalid".
std::string_view CheckStateKey(const TCheckVerdict& verdict);
// What the checks came to: "3 of 4 checks passed", or, before a run has
// come to an end, "4 checks, not checked until the program has run to its
// end", and once the text is edited "4 checks, not checked: the text was
// edited since the Load"; empty for none.
std::string CheckSummaryText(std::span<const TCheckVerdict> verdicts);

class TChecks {
 public:
  // A new load: no run has come to an end since.
  void Forget() { LastEnd.reset(); }
  // After the steps of a Run or a Step, with the error they ended with:
  // how the run ended, if it did (at its end, with a run-time error before
  // the reload, or at the full history), and the state it left. loaded:
  // the machine as the load left it, which replaying tells whether the
  // state repeated.
  void NoteEnd(const TIAS& machine, const TIAS& loaded, ErrorCode error);
  // The text's checks with their verdicts on the last run that came to an
  // end since the load; none once the text was edited since the load.
  std::vector<TCheckVerdict> Verdicts(std::span<const std::string> lines, bool edited) const;
  // The same in the words of an Information box (lines joined by
  // LineBreak).
  std::string BoxText(std::span<const std::string> lines, bool edited) const;

 private:
  struct TLastEnd {
    TRunOutcome Outcome = TRunOutcome::Finished;
    bool Halted = false;
    ErrorCode Error = NoError;
    std::uint64_t Steps = 0;
    TIAS State;  // its history left empty
    std::array<TWord, MemorySize> Loaded{};
    std::bitset<MemorySize> Written;  // the words its steps stored into
  };
  std::optional<TLastEnd> LastEnd;
};

}  // namespace kestrin
