/*
 * Turns the result of a graded file into the forms the runner can give: a text report, a student's
 * report, a summary line, rows of a CSV table, JSON, and a trace step by step. The functions that
 * write text append to a string the caller owns and flushes, so pieces come out in the order of
 * the calls: head, trace lines, then the body. JSON objects hold the raw strings and are escaped
 * later, in JsonText, whereas the text forms pass names and messages through EscapedText as they
 * are written. Nothing is kept here between calls: totals, CSV rows and the report names already
 * used live with the caller.
 */
#include "runner/report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "machine/cell_text.h"
#include "machine/readings.h"
#include "machine/instructions.h"
#include "program_text/text_file.h"

namespace kestrin {
namespace {

constexpr std::size_t InstructionWidth = 23;  // "opcode $11 address $005"

// AppendTraceJson puts this text between quotes without escaping, so it must stay free of quotes,
// backslashes and control characters.
std::string CellName(std::uint16_t address) { return "M(" + AddressText(address) + ")"; }

std::string ChangeText(std::uint16_t address, const TWord& before, const TWord& after) {
  return CellName(address) + " " + ToHexText(before) + " -> " + ToHexText(after);
}

// An expectation that reads as nothing counts as failed. NotChecked is neither failed nor passed
// here; the summaries list it apart.
bool Failed(const TExpectationResult& e) {
  return e.Result == TCheckResult::Failed || e.Result == TCheckResult::Invalid;
}

// The JSON type of "found" depends on what was compared: an object for a word, a bare number for
// steps, otherwise a string. The word is asked for first, the text is the fallback.
nlohmann::ordered_json FoundJson(const TFound& found) {
  if (found.Word) return {{"word", ToHexText(*found.Word)}, {"value", ToInt64(*found.Word)}};
  if (found.Steps) return *found.Steps;
  return found.Text;
}

// "; expect" lines of the file say where they stand: "line 7: ".
std::string LinePrefix(const TExpectationResult& e) {
  return e.Line == 0 ? std::string() : "line " + std::to_string(e.Line) + ": ";
}

// The outcome line's words: for a finished run also the half that ended it,
// for an endless one the repeat.
std::string OutcomeLine(const TFileResult& r) {
  std::string line(RowOf(r.Outcome).Words);
  if (r.Outcome == TOutcome::Finished && r.Ran) {
    // Any opcode other than HALT is worded as a jump here, so a further way of finishing would
    // need its own branch.
    line += r.EndOpcode == Code(Opcode::Halt) ? " at the HALT in " : " by the jump beyond memory in ";
    line += CellText(r.EndPC, r.EndRight);
  } else if (r.Outcome == TOutcome::Endless) {
    line += ": ";
    line += r.Message;
  }
  return line;
}

// The message below the outcome line; the endless loop's is on that line.
std::string_view MessageBelow(const TFileResult& r) {
  // The view points into r.Message and is valid only as long as r is.
  return r.Outcome == TOutcome::Endless ? std::string_view() : std::string_view(r.Message);
}

// A line a check, and below a failed one where the run went wrong.
void AppendChecks(std::string& out, const std::vector<TExpectationResult>& checks) {
  for (const TExpectationResult& e : checks) {
    out += "expect:  " + EscapedText(e.Given) + "  ";
    out += EscapedText(CheckResultText(e.Result, e.Found.Text, LinePrefix(e) + e.Problem));
    out += '\n';
    if (!e.Where.empty()) out += "where:   " + EscapedText(e.Where) + '\n';
  }
}

// A hidden case shows only its verdict and points, never why it did not run.
std::string HiddenVerdict(const TCaseReport& c) {
  return std::string(RowOf(c.Result).Words) + ", " + PointsText(c.Earned, c.Points);
}

// Each case, its checks and, when it did not pass, its hint; then the
// grade. For a student a hidden case is "hidden case" with its verdict and
// hint alone.
void AppendCases(std::string& out, const TFileResult& r, bool forStudent) {
  for (const TCaseReport& c : r.Cases) {
    if (forStudent && c.Hidden) {
      out += "case:    hidden case: " + HiddenVerdict(c) + '\n';
    } else {
      // The checks stay inside this branch: their given text, found values and "where" lines would
      // tell a student what a hidden case asks.
      out += "case:    " + EscapedText(c.Name) + ": " + EscapedText(c.Verdict) + '\n';
      AppendChecks(out, c.Checks);
    }
    if (c.Result != TCheckResult::Passed && !c.Hint.empty()) out += "hint:    " + EscapedText(c.Hint) + '\n';
  }
}

// The points of the cases passed, out of all, where the file has cases.
void AppendGrade(std::string& out, const TFileResult& r) {
  if (!r.Cases.empty()) out += "grade:   " + PointsText(r.Points, r.TotalPoints) + '\n';
}

}  // namespace

void AppendTraceLine(std::string& out, const TTraceStep& step) {
  char number[32];
  // Five places keep the columns level up to step 99999; a longer number shifts its line to the
  // right. The buffer holds the longest 64-bit number: 5 characters, 20 digits, 2 blanks and the
  // final zero make 28 of 32.
  std::snprintf(number, sizeof number, "step %5llu  ", static_cast<unsigned long long>(step.Number));
  out += number;
  out += CellText(step.PC, step.RightHalf);
  out += "  ";
  std::string instruction = WrittenForm(step.Opcode, step.Address);
  // resize pads with blanks but would also cut; the max leaves an instruction longer than the
  // column whole.
  instruction.resize(std::max(instruction.size(), InstructionWidth), ' ');
  out += instruction;
  out += "  AC ";
  out += ToHexText(step.AC);
  out += "  MQ ";
  out += ToHexText(step.MQ);
  if (step.Stored) {
    out += "  ";
    out += ChangeText(step.CellIndex, step.Before, step.After);
  }
  if (step.Error != NoError) {
    out += "  error ";
    out += ErrorName(step.Error);
  }
  out += '\n';
}

namespace {

// Both forms are given because the value alone loses a difference: the two zeros are equal as
// numbers and differ in their bits.
nlohmann::ordered_json WordJson(const TWord& word) {
  return {{"word", ToHexText(word)}, {"value", ToInt64(word)}};
}

// AppendTraceJson writes the same four keys in the same order by hand; a change here has to be
// made there too.
nlohmann::ordered_json ChangeJson(std::uint16_t address, const TWord& before, const TWord& after) {
  return {{"address", address},
          {"cell", CellName(address)},
          {"before", ToHexText(before)},
          {"after", ToHexText(after)}};
}

nlohmann::ordered_json ChecksJson(const std::vector<TExpectationResult>& checks) {
  // Made an array explicitly: a default JSON value is null, and a file without checks would give
  // null instead of [].
  nlohmann::ordered_json expectations = nlohmann::ordered_json::array();
  for (const TExpectationResult& e : checks) {
    nlohmann::ordered_json item{{"expect", e.Given}};
    if (e.Line != 0) item["line"] = e.Line;
    item["result"] = RowOf(e.Result).Key;
    // An invalid expectation has a problem and no finding, an unchecked one has neither; the key
    // is left out rather than written empty.
    if (e.Result == TCheckResult::Invalid) {
      item["problem"] = e.Problem;
    } else if (e.Result != TCheckResult::NotChecked) {
      item["found"] = FoundJson(e.Found);
    }
    if (!e.Where.empty()) item["where"] = e.Where;
    expectations.push_back(std::move(item));
  }
  return expectations;
}

}  // namespace

// Separate from AppendTextReport because a traced run writes the head before it starts, and its
// trace lines come between head and body.
void AppendReportHead(std::string& out, std::string_view file) {
  out += "== ";
  out += EscapedText(file);
  out += '\n';
}

// Writes the body below a head the caller has already written. Parts that do not apply are left
// out, so a text that did not run goes from its message and faults straight to the checks.
void AppendTextReport(std::string& out, const TFileResult& r, const TRunOptions& options) {
  out += "outcome: ";
  out += OutcomeLine(r);
  out += '\n';
  if (const std::string_view message = MessageBelow(r); !message.empty()) {
    // Only the checker's report has lines of its own; every other message is
    // one line, whatever a file name in it holds.
    out += EscapedText(message, r.Outcome == TOutcome::FaultyText);
    out += '\n';
  }
  for (const TFaultyLine& f : r.Faults) {
    out += "fault:   line " + std::to_string(f.Number) + ": " + EscapedText(f.Reason) + '\n';
  }
  if (r.Ran) {
    out += "steps:   " + std::to_string(r.Steps) + '\n';
    out += "AC:      " + ToHexText(r.AC) + "  " + DecimalText(r.AC) + '\n';
    out += "MQ:      " + ToHexText(r.MQ) + "  " + DecimalText(r.MQ) + '\n';
    out += "cell:    " + CellText(r.PC, r.RightHalf) + '\n';
    if (r.Changed.empty()) out += "changed: none\n";
    for (std::size_t i = 0; i < r.Changed.size(); ++i) {
      const TChangedWord& c = r.Changed[i];
      // The nine blanks are as wide as "changed: ", so further words line up below the first.
      out += i == 0 ? "changed: " : "         ";
      out += ChangeText(c.Address, c.Before, c.After);
      out += '\n';
    }
  }
  AppendChecks(out, r.Expectations);
  // false shows hidden cases in full, with their names and checks; AppendStudentReport passes
  // true.
  AppendCases(out, r, false);
  for (const TAddressWarning& w : r.Warnings)
    out += "warning: line " + std::to_string(w.Line) + ": " + EscapedText(w.Reason) + '\n';
  AppendGrade(out, r);
  if (options.Memory && !r.Memory.empty()) {
    out += "memory:\n";
    AppendMemoryGrid(out, r.Memory);
  }
  out += "status:  " + std::to_string(r.Status) + '\n';
}

// Writes its own head, unlike AppendTextReport. Registers, changed words, warnings, memory and the
// status are left out.
void AppendStudentReport(std::string& out, const TFileResult& r) {
  AppendReportHead(out, r.File);
  // The run itself is shown only where no case is: it may be a hidden one's.
  if (!r.Ran || r.Cases.empty()) {
    // A text that did not run comes here even when it has cases, since there is no run to give
    // away: the student still sees the message and the faulty lines. A file that ran with cases
    // shows just checks, cases and grade.
    out += "outcome: " + OutcomeLine(r) + '\n';
    if (const std::string_view message = MessageBelow(r); !message.empty())
      out += EscapedText(message, r.Outcome == TOutcome::FaultyText) + '\n';
    for (const TFaultyLine& f : r.Faults)
      out += "fault:   line " + std::to_string(f.Number) + ": " + EscapedText(f.Reason) + '\n';
  }
  AppendChecks(out, r.Expectations);
  AppendCases(out, r, true);
  AppendGrade(out, r);
}

void AppendSummaryLine(std::string& out, const TFileResult& r) {
  out += EscapedText(r.File);
  out += ": ";
  out += RowOf(r.Outcome).Key;
  out += r.Ran ? ", " + std::to_string(r.Steps) + " steps" : std::string(", not run");
  out += ", status " + std::to_string(r.Status);
  if (!r.Cases.empty()) out += ", grade " + PointsText(r.Points, r.TotalPoints);
  bool firstCase = true;
  for (const TCaseReport& c : r.Cases) {
    // Hidden cases are named like the others, so this line is not one to hand to students.
    if (c.Result == TCheckResult::Passed) continue;
    out += firstCase ? ", cases not passed: " : ", ";
    out += EscapedText(c.Name);
    firstCase = false;
  }
  // Two passes over the same checks, the failed ones first. With A failed, B not checked and C
  // failed the line gets ", failed A, C, not checked B"; a passed check is skipped by both passes.
  for (const bool failed : {true, false}) {
    bool first = true;
    for (const TExpectationResult& e : r.Expectations) {
      if (failed ? !Failed(e) : e.Result != TCheckResult::NotChecked) continue;
      out += first ? (failed ? ", failed " : ", not checked ") : ", ";
      out += EscapedText(e.Given);
      first = false;
    }
  }
  out += '\n';
}

void TSummary::Add(const TFileResult& r) {
  ++Files;
  // The outcome's numeric value is the index, so the array needs a slot for each TOutcome value,
  // and the loops that cast the index back rely on the same numbering.
  ++Outcomes[static_cast<std::size_t>(r.Outcome)];
  // Counts files, not checks: a file with three failed checks adds one.
  if (Missed(r)) ++Failed;
}

void AppendSummaryEnd(std::string& out, const TSummary& summary, int status) {
  out += "== " + std::to_string(summary.Files) + (summary.Files == 1 ? " file:" : " files:");
  // The first outcome follows the colon after a blank, later ones after a comma. It changes only
  // once something is written, so leading outcomes with a count of zero leave no stray comma.
  const char* separator = " ";
  for (std::size_t i = 0; i < summary.Outcomes.size(); ++i) {
    if (summary.Outcomes[i] == 0) continue;
    out += separator + std::to_string(summary.Outcomes[i]) + " ";
    out += RowOf(static_cast<TOutcome>(i)).Key;
    separator = ", ";
  }
  out += "; " + std::to_string(summary.Failed) + " failed (an expectation failed or was not checked)";
  out += "; status " + std::to_string(status) + '\n';
}

nlohmann::ordered_json SummaryJson(const TFileResult& r) {
  nlohmann::ordered_json j;
  j["file"] = r.File;
  j["outcome"] = RowOf(r.Outcome).Key;
  if (r.Ran) j["steps"] = r.Steps;
  j["status"] = r.Status;
  // A pass: the text ran to an end of its own (a HALT, a jump beyond
  // memory, past memory, a repeat, or the end it was expected to have), and
  // every expectation held.
  j["passed"] = !Missed(r) && MoreSevere(r.Status, ExitEndless) == ExitEndless;
  nlohmann::ordered_json failed = nlohmann::ordered_json::array();
  nlohmann::ordered_json notChecked = nlohmann::ordered_json::array();
  for (const TExpectationResult& e : r.Expectations) {
    if (Failed(e)) failed.push_back(e.Given);
    if (e.Result == TCheckResult::NotChecked) notChecked.push_back(e.Given);
  }
  j["failed"] = std::move(failed);
  j["not_checked"] = std::move(notChecked);
  // A file without cases has none of these keys, which tells it from one that earned 0 points.
  if (!r.Cases.empty()) {
    nlohmann::ordered_json notPassed = nlohmann::ordered_json::array();
    for (const TCaseReport& c : r.Cases) {
      if (c.Result != TCheckResult::Passed) notPassed.push_back(c.Name);
    }
    j["cases_not_passed"] = std::move(notPassed);
    j["points"] = r.Points;
    j["total_points"] = r.TotalPoints;
  }
  return j;
}

nlohmann::ordered_json SummaryCountsJson(const TSummary& summary) {
  nlohmann::ordered_json j;
  j["files"] = summary.Files;
  for (std::size_t i = 0; i < summary.Outcomes.size(); ++i) {
    // Outcomes no file had are absent, so a reader takes a missing key as 0. The keys share one
    // object with "files" and "failed", and an outcome whose Key was one of those would overwrite
    // or be overwritten.
    if (summary.Outcomes[i] != 0) j[std::string(RowOf(static_cast<TOutcome>(i)).Key)] = summary.Outcomes[i];
  }
  j["failed"] = summary.Failed;
  // The count's earlier name, kept for the scripts that read it.
  j["with_failed_expectations"] = summary.Failed;
  return j;
}

// Flattens a path into one file name for the report folder. Different paths can flatten alike,
// a/b.txt and a_b.txt both to a_b.txt, so the caller passes the same taken list for all files of a
// call; the second then becomes a_b.txt-2.report.txt.
std::string ReportFileName(std::string_view path, std::vector<std::string>& taken) {
  while (path.starts_with("./")) path.remove_prefix(2);
  std::string name;
  for (char c : path) {
    // Tested byte by byte against ASCII ranges, independent of the locale: a slash becomes an
    // underscore, and a letter of two UTF-8 bytes becomes two.
    const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '-' || c == '_';
    name += kept ? c : '_';
  }
  // A leading dot would hide the file and a leading dash would read as an option. ../a.txt is
  // .._a.txt by now and becomes _.._a.txt; an empty name becomes a single underscore. The empty
  // test must come first, as front() needs a character.
  if (name.empty() || name.front() == '.' || name.front() == '-') name.insert(0, 1, '_');
  // Leaves room below the usual limit of 255 bytes for the number, the suffix and the affixes of
  // the temporary file that main writes first. The cut cannot split a character, since only ASCII
  // is left, and names that become equal by it are told apart below.
  name.resize(std::min<std::size_t>(name.size(), 150));
  // Windows reserves device names in either case and with any extension, so the part before the
  // first dot is compared in capitals: con.txt gives CON and becomes _con.txt.
  std::string base = name.substr(0, name.find('.'));
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static constexpr std::string_view Devices[] = {"CON", "PRN", "AUX", "NUL"};
  // The size is tested first, so that base[3] exists. COM and LPT count only with a single digit
  // after them: com1.txt is changed, com10.txt is not.
  const bool numbered = base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
                        base[3] >= '0' && base[3] <= '9';
  if (numbered || std::find(std::begin(Devices), std::end(Devices), base) != std::end(Devices))
    name.insert(0, 1, '_');
  // Names are compared in lower case, because A.txt and a.txt would be one file where the file
  // system ignores case, and the second report would replace the first.
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::string chosen = name + ".report.txt";
  // Each try starts again from name, so a third clash ends in -3 and not in -2-3.
  for (int n = 2; std::find(taken.begin(), taken.end(), lower(chosen)) != taken.end(); ++n)
    chosen = name + "-" + std::to_string(n) + ".report.txt";
  taken.push_back(lower(chosen));
  return chosen;
}

// Groups and pairs hold positions in files, so files must have the order in which the programs
// were given to FindSimilar.
void AppendSimilar(std::string& out, std::span<const std::string> files, const TSimilarity& similarity) {
  out += "== similar: " + std::to_string(similarity.Same.size()) +
         (similarity.Same.size() == 1 ? " group" : " groups") + " with the same instructions, " +
         std::to_string(similarity.Near.size()) + (similarity.Near.size() == 1 ? " pair" : " pairs") +
         " nearly the same\n";
  for (const std::vector<std::size_t>& group : similarity.Same) {
    out += "same:    ";
    for (std::size_t i = 0; i < group.size(); ++i) {
      if (i != 0) out += ", ";
      out += EscapedText(files[group[i]]);
    }
    out += '\n';
  }
  for (const TSimilarPair& pair : similarity.Near) {
    out += "near:    " + EscapedText(files[pair.First]) + ", " + EscapedText(files[pair.Second]) + ": " +
           std::to_string(pair.Distance) + (pair.Distance == 1 ? " instruction" : " instructions") + " apart\n";
  }
}

// The names go in as they are; JsonText escapes them when the object is written. Escaping them
// here as well would double their backslashes.
nlohmann::ordered_json SimilarJson(std::span<const std::string> files, const TSimilarity& similarity) {
  nlohmann::ordered_json same = nlohmann::ordered_json::array();
  for (const std::vector<std::size_t>& group : similarity.Same) {
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    for (std::size_t i : group) names.push_back(files[i]);
    same.push_back(std::move(names));
  }
  nlohmann::ordered_json near = nlohmann::ordered_json::array();
  // The two names form an array and not a key with its value: the library makes an object only of
  // a braced list whose elements are themselves pairs that begin with a string.
  for (const TSimilarPair& pair : similarity.Near)
    near.push_back({{"files", {files[pair.First], files[pair.Second]}}, {"instructions_apart", pair.Distance}});
  return {{"same", std::move(same)}, {"near", std::move(near)}};
}

// Makes control characters visible, TAB excepted, in one pass over the bytes. A line break becomes
// \n, while a backslash followed by the letter n in the text becomes \\n, so the two stay
// distinct. A backslash before an ordinary character, as in a\b, is left single.
std::string EscapedText(std::string_view text, bool keepLineBreaks) {
  std::string out;
  out.reserve(text.size());
  // A backslash is doubled only where what follows it would read as an
  // escape: before n, r, x, a backslash, or an escaped byte.
  bool pendingBackslash = false;
  // All output but a run of backslashes goes through here, because a held backslash can be written
  // only once the next piece is known. That piece is looked at after escaping: before a real line
  // break written as \n it begins with a backslash, so the held one is doubled.
  const auto emit = [&](std::string_view piece) {
    if (pendingBackslash) {
      // An empty piece stands for the end of the text; front() on it would be undefined.
      const char next = piece.empty() ? '\0' : piece.front();
      out += (next == 'n' || next == 'r' || next == 'x' || next == '\\') ? "\\\\" : "\\";
      pendingBackslash = false;
    }
    out.append(piece);
  };
  const auto hex = [&](unsigned char byte) {
    const char digits[] = {'\\', 'x', HexDigit(byte / 16), HexDigit(byte % 16)};
    emit(std::string_view(digits, sizeof digits));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\') {
      if (pendingBackslash) out += "\\\\";  // the one before, followed by this one
      // Stays set for the new backslash, whose own successor is not known yet.
      pendingBackslash = true;
      ++i;
    } else if (byte == '\n') {
      emit(keepLineBreaks ? "\n" : "\\n");
      ++i;
    } else if (byte == '\r') {
      // Escaped even when line breaks are kept: a carriage return would let the rest of the text
      // overwrite the line on a terminal.
      emit("\\r");
      ++i;
    } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      hex(byte);
      ++i;
    } else if (byte < 0x80) {
      emit(text.substr(i, 1));
      ++i;
    } else {
      const std::size_t length = Utf8CharLength(text.substr(i));
      // A C1 control (U+0080 to U+009F) acts on a terminal as its ESC pair
      // does; it and every byte of no valid character are shown as bytes.
      if (length == 0 || (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)) {
        const std::size_t n = length == 0 ? 1 : 2;
        for (std::size_t k = 0; k < n; ++k) hex(static_cast<unsigned char>(text[i + k]));
        i += n;
      } else {
        emit(text.substr(i, length));
        i += length;
      }
    }
  }
  // Writes a backslash still held at the end; without this a text ending in one would lose it.
  emit({});
  return out;
}

void AppendMemoryGrid(std::string& out, const std::vector<TWord>& memory) {
  constexpr int Rows = 256;
  // Each column is two blanks and a 14-character word wide.
  std::string heading = "  ";
  // Two blanks, the digit and 13 blanks make 16, the same as two blanks and a word such as "00 00
  // 00 00 0C" with its 14 characters. The two blanks heading begins with stand above the row
  // numbers.
  for (int c = 0; c < 4; ++c) heading += "  " + std::to_string(c) + std::string(13, ' ');
  heading.erase(heading.find_last_not_of(' ') + 1);
  out += heading;
  out += '\n';
  for (int r = 0; r < Rows; ++r) {
    out += ByteToHex(static_cast<std::uint8_t>(r));
    for (int c = 0; c < 4; ++c) {
      // Addresses run down the columns: row 05 in column 2 is 2 * 256 + 5 = 517, which is $205.
      // The column is thus the first hexadecimal digit and the row the other two.
      const auto address = static_cast<std::size_t>(c * Rows + r);
      out += "  ";
      // Cells beyond a shorter memory are blank but keep their width.
      out += address < memory.size() ? ToHexText(memory[address]) : std::string(14, ' ');
    }
    out += '\n';
  }
}

// Builds the full result, hidden cases included. With --trace, main cuts off the closing brace of
// the written object and adds "trace" as a last member, so this must remain a non-empty object
// without a key of that name.
nlohmann::ordered_json ToJson(const TFileResult& r, const TRunOptions& options) {
  nlohmann::ordered_json j;
  j["file"] = r.File;
  j["outcome"] = RowOf(r.Outcome).Key;
  j["status"] = r.Status;
  if (!r.Message.empty()) j["message"] = r.Message;
  if (r.Outcome == TOutcome::FaultyText) {
    nlohmann::ordered_json faults = nlohmann::ordered_json::array();
    for (const TFaultyLine& f : r.Faults) {
      faults.push_back({{"line", f.Number},
                        {"code", f.Code},
                        {"name", ErrorName(f.Code)},
                        {"text", f.Text},
                        {"reason", f.Reason}});
    }
    j["faults"] = std::move(faults);
  }
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const TAddressWarning& w : r.Warnings) warnings.push_back({{"line", w.Line}, {"reason", w.Reason}});
  j["warnings"] = std::move(warnings);
  if (r.Error != NoError) j["error"] = ErrorName(r.Error);
  if (r.Outcome == TOutcome::Finished && r.Ran) {
    j["ended_by"] = {{"cell", CellText(r.EndPC, r.EndRight)},
                     {"instruction", WrittenForm(r.EndOpcode, r.EndAddress)}};
  }
  if (r.Repeat) {
    j["repeat"] = {{"first_step", r.Repeat->FirstStep},
                   {"period", r.Repeat->Period},
                   {"lowest_cell", CellText(r.Repeat->LowestPC, r.Repeat->LowestRight)},
                   {"highest_cell", CellText(r.Repeat->HighestPC, r.Repeat->HighestRight)}};
  }
  // Without a run these keys are missing rather than zero, so a script can tell "not run" from
  // "ended with zeros".
  if (r.Ran) {
    j["steps"] = r.Steps;
    j["ac"] = WordJson(r.AC);
    j["mq"] = WordJson(r.MQ);
    j["cell"] = CellText(r.PC, r.RightHalf);
    nlohmann::ordered_json changed = nlohmann::ordered_json::array();
    for (const TChangedWord& c : r.Changed) changed.push_back(ChangeJson(c.Address, c.Before, c.After));
    j["changed"] = std::move(changed);
  }
  j["expectations"] = ChecksJson(r.Expectations);
  if (!r.Cases.empty()) {
    nlohmann::ordered_json cases = nlohmann::ordered_json::array();
    for (const TCaseReport& c : r.Cases) {
      // Inside a case "points" is what was earned and "worth" what it can give; for the whole file
      // the pair is "points" and "total_points".
      nlohmann::ordered_json item{{"case", c.Name}, {"line", c.Line}, {"hidden", c.Hidden},
                                  {"result", RowOf(c.Result).Key}, {"verdict", c.Verdict},
                                  {"points", c.Earned}, {"worth", c.Points}};
      if (!c.Reason.empty()) item["reason"] = c.Reason;
      if (!c.Hint.empty()) item["hint"] = c.Hint;
      if (c.Ran) item["steps"] = c.Steps;
      item["expectations"] = ChecksJson(c.Checks);
      cases.push_back(std::move(item));
    }
    j["cases"] = std::move(cases);
    j["points"] = r.Points;
    j["total_points"] = r.TotalPoints;
  }
  if (options.Memory && r.Ran) {
    // A flat list in address order, so the index is the address, unlike the grid of the text
    // report.
    nlohmann::ordered_json memory = nlohmann::ordered_json::array();
    for (const TWord& w : r.Memory) memory.push_back(ToHexText(w));
    j["memory"] = std::move(memory);
  }
  return j;
}

// Writes the object without a comma or line break around it; the caller sets those between steps.
// A field that could hold free text would have to be escaped first, as this does not pass through
// JsonText.
void AppendTraceJson(std::string& out, const TTraceStep& s) {
  // Written by hand, one object a line: a trace of a billion steps goes
  // through here, and nothing in it needs escaping.
  out += "{\"step\": ";
  out += std::to_string(s.Number);
  out += ", \"cell\": \"";
  out += CellText(s.PC, s.RightHalf);
  out += "\", \"instruction\": \"";
  out += WrittenForm(s.Opcode, s.Address);
  out += "\", \"ac\": \"";
  out += ToHexText(s.AC);
  out += "\", \"mq\": \"";
  out += ToHexText(s.MQ);
  out += '"';
  if (s.Stored) {
    out += ", \"changed\": {\"address\": ";
    out += std::to_string(s.CellIndex);
    out += ", \"cell\": \"";
    out += CellName(s.CellIndex);
    out += "\", \"before\": \"";
    out += ToHexText(s.Before);
    out += "\", \"after\": \"";
    out += ToHexText(s.After);
    out += "\"}";
  }
  if (s.Error != NoError) {
    out += ", \"error\": \"";
    out += ErrorName(s.Error);
    out += '"';
  }
  out += '}';
}

std::string JsonText(const nlohmann::ordered_json& object, int indent) {
  // Valid UTF-8 stays readable, as the third argument turns off ASCII-only output. The replace
  // handler puts U+FFFD for bytes that are not UTF-8, as a file name may hold; the default handler
  // would throw.
  const std::string dumped =
      object.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  // The dump escapes the C0 controls; DEL and the C1 controls (U+0080 to
  // U+009F) act on a terminal too and are escaped alike. They can only
  // stand inside strings: the document's own characters are ASCII.
  std::string text;
  text.reserve(dumped.size());
  for (std::size_t i = 0; i < dumped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(dumped[i]);
    const auto next = i + 1 < dumped.size() ? static_cast<unsigned char>(dumped[i + 1]) : 0;
    if (byte == 0x7F || (byte == 0xC2 && next >= 0x80 && next < 0xA0)) {
      const unsigned code = byte == 0x7F ? 0x7Fu : next;
      constexpr std::string_view Digits = "0123456789abcdef";  // as the dump writes them
      const char escape[] = {'\\', 'u', '0', '0', Digits[code / 16], Digits[code % 16]};
      text.append(escape, sizeof escape);
      if (byte == 0xC2) ++i;
    } else {
      text += dumped[i];
    }
  }
  return text;
}

namespace {

// A CSV field: quoted when it holds a comma, a quote or a line break, its
// quotes doubled; and one that a spreadsheet would take for a formula (=,
// +, -, @ first, or a TAB or CR before one) starts with an apostrophe, so
// that it stays text.
std::string CsvField(std::string_view text) {
  // The apostrophe goes in before the quoting, so that it lands inside the quotes: =A1,B1 becomes
  // '=A1,B1 and then "'=A1,B1".
  std::string field(text);
  if (!field.empty() && std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos)
    field.insert(0, 1, '\'');
  if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

}  // namespace

// Takes all rows at once, because the header needs each check and case that occurs in any file.
// Columns stand in the order of first appearance, and a row without a given check or case leaves
// that cell empty, so the rows keep the header's number of fields.
void AppendCsv(std::string& out, const std::vector<TCsvRow>& rows) {
  std::vector<std::string> columns;
  for (const TCsvRow& row : rows) {
    for (const auto& [given, result] : row.Checks) {
      if (std::find(columns.begin(), columns.end(), given) == columns.end()) columns.push_back(given);
    }
  }
  std::vector<std::string> cases;
  for (const TCsvRow& row : rows) {
    for (const auto& [name, points] : row.Cases) {
      if (std::find(cases.begin(), cases.end(), name) == cases.end()) cases.push_back(name);
    }
  }
  out += "file,outcome,status,steps";
  for (const std::string& c : columns) out += "," + CsvField(EscapedText(c));
  for (const std::string& c : cases) out += "," + CsvField(EscapedText("case " + c));
  if (!cases.empty()) out += ",points,total";
  out += "\r\n";
  for (const TCsvRow& row : rows) {
    // The name as it is, a line break too (the field is quoted then); only
    // what could act on a terminal is escaped.
    out += CsvField(EscapedText(row.File, true)) + ',' + std::string(RowOf(row.Outcome).Key) + ',' +
           std::to_string(row.Status) + ',' + (row.Ran ? std::to_string(row.Steps) : std::string());
    for (const std::string& c : columns) {
      out += ',';
      for (const auto& [given, result] : row.Checks) {
        // Matched by the exact text, as when the columns were gathered; a check that stands twice
        // in a file shows its first result.
        if (given == c) {
          out += RowOf(result).Cell;
          break;
        }
      }
    }
    for (const std::string& c : cases) {
      out += ',';
      for (const auto& [name, points] : row.Cases) {
        // A file that did not run has empty case cells rather than zeros.
        if (name == c && row.Ran) {
          out += std::to_string(points);
          break;
        }
      }
    }
    if (!cases.empty()) out += ',' + std::to_string(row.Points) + ',' + std::to_string(row.TotalPoints);
    out += "\r\n";
  }
}

// Keeps just what the table needs, so that memory and changed words of each file need not be held
// until the last one is graded. Checks go in by Written, not by Given as in the other reports, and
// that text decides which files share a column. The braces fill the fields by position and depend
// on their order in TCsvRow.
TCsvRow CsvRow(const TFileResult& r) {
  TCsvRow row{r.File, r.Outcome, r.Status, r.Ran, r.Steps, {}, {}, 0, 0};
  for (const TExpectationResult& e : r.Expectations) row.Checks.emplace_back(e.Written, e.Result);
  for (const TCaseReport& c : r.Cases) row.Cases.emplace_back(c.Name, c.Earned);
  row.Points = r.Points;
  row.TotalPoints = r.TotalPoints;
  return row;
}

}  // namespace kestrin
