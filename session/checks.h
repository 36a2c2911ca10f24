// The checks and their verdicts: how the last run since the load came to
// an end, and the text's "; expect" lines judged on it, in kestrin-run's
// words (TCheckResult). The session owns one record of them, tells it each
// end of a run and each load, and asks it for the verdicts.
#pragma once

#include <array>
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
};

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
  };
  std::optional<TLastEnd> LastEnd;
};

}  // namespace kestrin
